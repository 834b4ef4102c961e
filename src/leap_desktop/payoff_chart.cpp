/*
 * Draws the profit of an option position over a range of stock prices as line curves, with a
 * legend and a readout under them. show_setup() keeps its input in shown_, computes the curves
 * over one shared list of prices and then fits axes, marks, legend and readout to them, in that
 * order. Pointer and keyboard both end in read_at(), which places the vertical line and writes the
 * text; readout_at() computes that text afresh from shown_ instead of interpolating between drawn
 * points. clear() restores the empty state in which the widget also starts.
 */
#include "leap_desktop/payoff_chart.hpp"

#include <QChart>
#include <QChartView>
#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPen>
#include <QResizeEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <leap_chart/profit_picture.hpp>
#include <limits>
#include <stdexcept>

#include "leap_desktop/figure_text.hpp"

namespace leap_desktop {
namespace {

const QString SEPARATOR = QStringLiteral("  \u2022  ");
const QString IDLE_READOUT =
    QStringLiteral("Point at the chart to read the profit of each line at a stock price.");

const QColor EXPIRY_COLOR(31, 78, 150);
const QColor TODAY_COLOR(22, 140, 90);
const QColor WHAT_IF_COLOR(214, 120, 20);
const QColor SHARES_COLOR(110, 116, 126);
const QColor BREAKEVEN_COLOR(196, 48, 48);
const QColor PRICE_COLOR(30, 30, 30);

// Cursor steps of Page Up and Page Down, in rows of the heat map.
constexpr int CURSOR_PAGE = 5;

// The view hands every pointer move, in chart values, and the cursor's keys to the widget that
// reads them.
class PointingView final : public QChartView {
 public:
  PointingView(QChart* chart, std::function<void(std::optional<double>)> on_point,
               std::function<bool(int)> on_key, std::function<void()> on_focus)
      : QChartView(chart),
        on_point_(std::move(on_point)),
        on_key_(std::move(on_key)),
        on_focus_(std::move(on_focus)) {
    // Without tracking, Qt reports moves only while a button is held down, and the readout would
    // not follow a plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // A key counts as the cursor's only without modifiers; one that on_key_ turns down, or that
    // comes with Ctrl or Shift, goes on to the base class.
    if (event->modifiers() == Qt::NoModifier && on_key_(event->key())) return;
    QChartView::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QChartView::focusInEvent(event);
    on_focus_();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    QChartView::mouseMoveEvent(event);
    const QPointF at = event->position();
    if (!chart()->plotArea().contains(at)) {
      on_point_(std::nullopt);
      return;
    }
    on_point_(chart()->mapToValue(at).x());
  }
  void leaveEvent(QEvent* event) override {
    QChartView::leaveEvent(event);
    on_point_(std::nullopt);
  }

 private:
  std::function<void(std::optional<double>)> on_point_;
  std::function<bool(int)> on_key_;
  std::function<void()> on_focus_;
};

// Makes a series without an owner; chart_->addSeries() takes it over. `name` becomes the object
// name that named() and series() search for, so it must match the strings used in show_setup().
QLineSeries* line(const char* name, const QString& title, const QColor& color, qreal width,
                  Qt::PenStyle style = Qt::SolidLine) {
  auto* series = new QLineSeries;
  series->setObjectName(QString::fromLatin1(name));
  series->setName(title);
  QPen pen(color);
  pen.setWidthF(width);
  pen.setStyle(style);
  series->setPen(pen);
  return series;
}

// A sample of the line's colour and style, then its name, kept on one line.
QString legend_entry(const QPen& pen, const QString& name) {
  const QString sample = pen.style() == Qt::SolidLine  ? QStringLiteral("━━")
                         : pen.style() == Qt::DashLine ? QStringLiteral("╍╍")
                                                       : QStringLiteral("┆");
  // Escaping comes before the spaces are replaced: the other way round, the ampersand of each
  // non-breaking space would itself be escaped and show as text. The colour is read from the pen,
  // so legend and curve cannot differ.
  return "<span style=\"white-space: nowrap\"><b style=\"color: " + pen.color().name() + "\">" +
         sample + "</b>&nbsp;" + name.toHtmlEscaped().replace(' ', "&nbsp;") + "</span>";
}

QString days_text(int days) {
  return QString::number(days) + (days == 1 ? " day" : " days");
}

// The heat map's rows, highest first; none for a setup the heat map cannot draw.
std::vector<double> heat_map_rows(const leap::LeapSetup& setup) {
  try {
    return leap_chart::profit_chart_grid(setup).prices;
  } catch (const std::invalid_argument&) {
    return {};
  }
}

// The heat map's rows, so that both charts cover the same prices and agree at each row.
std::vector<double> prices_over(const leap::LeapSetup& setup, std::vector<double> rows) {
  // Without rows the range runs from half to twice the stock's price. The upper end is then raised
  // where needed to 1.25 times the breakeven, which leaves room to the right of it: at a price of
  // 100 and a breakeven of 180, the range 50 to 200 becomes 50 to 225.
  if (rows.empty()) rows = {0.5 * setup.current_price, 2.0 * setup.current_price};
  const auto [lowest, highest] = std::minmax_element(rows.begin(), rows.end());
  const double low = *lowest;
  const double high = std::max(*highest, 1.25 * setup.breakeven);
  std::vector<double> prices;
  prices.reserve(PAYOFF_CHART_POINTS + rows.size() + 3);
  for (int i = 0; i < PAYOFF_CHART_POINTS; ++i) {
    prices.push_back(low + (high - low) * i / (PAYOFF_CHART_POINTS - 1));
  }
  // The exact rows, and the price, strike and breakeven below, join the evenly spaced points so
  // that the curves have a true point there; the kink of the expiry line at the strike would
  // otherwise be cut off between two neighbours.
  prices.insert(prices.end(), rows.begin(), rows.end());
  for (const double mark : {setup.current_price, setup.strike, setup.breakeven}) {
    if (mark > low && mark < high) prices.push_back(mark);
  }
  // Rows and marks can equal an even step or one another. unique() drops only neighbouring equals,
  // hence the sort first; the result rises strictly, and show_setup() takes its front and back as
  // the ends of the price axis.
  std::sort(prices.begin(), prices.end());
  prices.erase(std::unique(prices.begin(), prices.end()), prices.end());
  return prices;
}

}  // namespace

std::vector<double> payoff_prices(const leap::LeapSetup& setup) {
  return prices_over(setup, heat_map_rows(setup));
}

namespace {

// Round steps for the price axis: 1, 2 or 5 times a power of ten, about five across `span`.
double price_tick_interval(double span) {
  // The lower limit keeps log10() away from zero when the span is nothing. A span of 150 gives a
  // rough step of 30 and a power of 10; 10 and 20 are too small, so ticks come every 50. A span of
  // 450 gives 90, more than 5 times 10, and falls through to 100.
  const double rough = std::max(span, 1e-6) / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double step : {1.0, 2.0, 5.0}) {
    if (step * power >= rough) return step * power;
  }
  return 10.0 * power;
}

}  // namespace

PayoffChart::PayoffChart(QWidget* parent) : QWidget(parent) {
  chart_ = new QChart;
  chart_->setMargins(QMargins(4, 4, 4, 4));
  chart_->setBackgroundRoundness(0);
  // The legend is a wrapped line under the chart: the chart's own cuts names short when narrow.
  chart_->legend()->hide();
  // Grouped thousands on the axes.
  chart_->setLocale(QLocale(QLocale::English));
  chart_->setLocalizeNumbers(true);
  price_axis_ = new QValueAxis;
  price_axis_->setTitleText(QStringLiteral("Stock price ($)"));
  price_axis_->setLabelFormat(QStringLiteral("%.0f"));
  profit_axis_ = new QValueAxis;
  profit_axis_->setTitleText(QStringLiteral("Profit of the position ($)"));
  profit_axis_->setLabelFormat(QStringLiteral("%.0f"));
  chart_->addAxis(price_axis_, Qt::AlignBottom);
  chart_->addAxis(profit_axis_, Qt::AlignLeft);
  // Made once; a new setup or dividend yield replaces their points, far cheaper than new series.
  // Later series draw over earlier ones: the shares line goes under the curves.
  for (QLineSeries* series :
       {line("payoff_shares", QStringLiteral("Same money in shares"), SHARES_COLOR, 1.5,
             Qt::DashLine),
        line("payoff_expiry", QStringLiteral("At expiry"), EXPIRY_COLOR, 2.2),
        line("payoff_today", QStringLiteral("Today"), TODAY_COLOR, 2.2),
        line("payoff_what_if", QString(), WHAT_IF_COLOR, 2.2),
        line("payoff_breakeven", QString(), BREAKEVEN_COLOR, 1.2, Qt::DotLine),
        line("payoff_price", QString(), PRICE_COLOR, 1.2, Qt::DotLine),
        line("payoff_pointer", QString(), QColor(150, 150, 150), 1.0)}) {
    chart_->addSeries(series);
    series->attachAxis(price_axis_);
    series->attachAxis(profit_axis_);
    series_.push_back(series);
  }
  // The pointer's line must stay last in the list above: it is picked by position here, and the
  // legend and series() leave it out by comparing with this member.
  pointer_ = series_.back();

  view_ = new PointingView(
      chart_, [this](std::optional<double> price) { pointed(price); },
      [this](int key) { return cursor_key(key); }, [this] { cursor_shown(); });
  view_->setObjectName(QStringLiteral("payoff_view"));
  view_->setAccessibleName(QStringLiteral("Payoff chart"));
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setMinimumSize(260, 180);

  legend_ = new QLabel;
  legend_->setObjectName(QStringLiteral("payoff_legend"));
  legend_->setWordWrap(true);
  legend_->setTextFormat(Qt::RichText);

  readout_ = new QLabel(IDLE_READOUT);
  readout_->setObjectName(QStringLiteral("payoff_readout"));
  readout_->setWordWrap(true);
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  readout_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(view_, 1);
  layout->addWidget(legend_);
  layout->addWidget(readout_);
  clear();
}

void PayoffChart::clear() {
  // Goes first: reserve_readout_height() at the end then measures just the idle text, and a
  // pointer or key event that comes later finds nothing to read.
  shown_.reset();
  cursor_prices_.clear();
  cursor_.reset();
  view_->setAccessibleDescription(QString());
  for (QLineSeries* series : series_) {
    series->clear();
    series->setVisible(false);
  }
  price_axis_->setRange(0, 1);
  profit_axis_->setRange(-1, 1);
  legend_->clear();
  readout_->setText(IDLE_READOUT);
  reserve_readout_height();
}

void PayoffChart::show_setup(const leap::LeapSetup& setup, const leap::PositionAnalysis& analysis,
                             const leap::AnalysisOptions& options,
                             std::optional<int> what_if_days_left) {
  // The heat map's rows, drawn once: the curves span them and the cursor steps through them.
  std::vector<double> rows = heat_map_rows(setup);
  // The order of the days left fixes the order of the curves, which are picked by index below: 0
  // is expiry, 1 is today and 2, if present, the what-if day.
  Shown shown{setup, options, analysis, {0, setup.dte}, prices_over(setup, rows)};
  // A what-if day counts only strictly between expiry and today: with 400 days to expiry, 1 to 399
  // give a third curve, while 0 and 400 would repeat one of the first two.
  if (what_if_days_left && *what_if_days_left > 0 && *what_if_days_left < setup.dte) {
    shown.days_left.push_back(*what_if_days_left);
  }
  // Stored before anything is drawn, because curve_name() and reserve_readout_height() read
  // shown_. The local object is moved from here on, so the code below uses the stored prices.
  shown_ = std::move(shown);
  // The cursor reads the same prices as the heat map's cells; a setup the heat map cannot draw
  // has no rows to step through.
  cursor_.reset();
  // Reversed to rise with the index, so that Right and Page Up, which add to the index, move to
  // higher prices. The cursor was dropped just before, as its index belonged to the old list.
  cursor_prices_.assign(rows.rbegin(), rows.rend());

  const std::vector<double>& prices = shown_->prices;
  const auto curves = leap::payoff_curves(setup, shown_->days_left, prices, options);
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  // Puts one profit per price into the named series and widens low and high, so the profit axis
  // can be set only after the last curve. `profits` must be as long as `prices`, and the name one
  // of those made in the constructor, since named() answers null for others.
  const auto show_points = [&](const char* name, const std::vector<double>& profits) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(prices.size()));
    for (std::size_t i = 0; i < prices.size(); ++i) {
      points.append(QPointF(prices[i], profits[i]));
      low = std::min(low, profits[i]);
      high = std::max(high, profits[i]);
    }
    QLineSeries* series = named(name);
    series->replace(points);
    series->setVisible(true);
  };

  std::vector<double> shares_profits;
  shares_profits.reserve(prices.size());
  for (const double price : prices) {
    shares_profits.push_back(leap::same_money_profit(shown_->analysis, setup, price));
  }
  show_points("payoff_shares", shares_profits);
  show_points("payoff_expiry", curves[0].profits);
  show_points("payoff_today", curves[1].profits);
  if (curves.size() > 2) {
    QString title = curve_name(curves[2].days_left);
    title[0] = title[0].toUpper();
    named("payoff_what_if")->setName(title);
    show_points("payoff_what_if", curves[2].profits);
  } else {
    named("payoff_what_if")->clear();
    named("payoff_what_if")->setVisible(false);
  }

  // At least one dollar, so that flat curves still get an axis with some height. With profits from
  // -5000 to 15000 the span is 20000 and the margin 1000, which makes -6000 to 16000 before
  // applyNiceNumbers() rounds the ends.
  const double span = std::max(high - low, 1.0);
  // The price axis spans the curves exactly, its ticks on round prices inside them.
  price_axis_->setRange(prices.front(), prices.back());
  price_axis_->setTickType(QValueAxis::TicksDynamic);
  price_axis_->setTickAnchor(0.0);
  price_axis_->setTickInterval(price_tick_interval(prices.back() - prices.front()));
  profit_axis_->setRange(low - 0.05 * span, high + 0.05 * span);
  profit_axis_->applyNiceNumbers();
  // The marks span the whole height, as applyNiceNumbers widened it.
  const auto mark = [&](const char* name, const QString& title, double price) {
    QLineSeries* series = named(name);
    series->setName(title);
    series->replace(QList<QPointF>{{price, profit_axis_->min()}, {price, profit_axis_->max()}});
    series->setVisible(true);
  };
  mark("payoff_breakeven", "Breakeven " + money_text(setup.breakeven), setup.breakeven);
  mark("payoff_price", "Today's price " + money_text(setup.current_price), setup.current_price);

  QStringList legend;
  for (const QLineSeries* series : series_) {
    if (series != pointer_ && series->isVisible()) {
      legend << legend_entry(series->pen(), series->name());
    }
  }
  legend_->setText(legend.join(QStringLiteral("&nbsp;&nbsp;&nbsp; ")));
  pointer_->clear();
  pointer_->setVisible(true);
  // Whatever was read belongs to the curves before.
  read_at(std::nullopt);
  if (view_->hasFocus()) cursor_shown();
  reserve_readout_height();
}

// The readout keeps the height of its longest text at this width (one line where it fits), so
// the plot above it never changes size while the pointer moves.
void PayoffChart::reserve_readout_height() {
  QStringList texts{IDLE_READOUT};
  if (shown_) {
    const std::vector<double>& prices = shown_->prices;
    // The samples are readings at both ends of the price range and at the breakeven, measured next
    // to the idle text; the tallest of them sets the height.
    for (const double price : {prices.front(), shown_->setup.breakeven, prices.back()}) {
      texts << readout_at(price);
    }
  }
  const int width = std::max(1, readout_->contentsRect().width());
  const QFontMetrics metrics = readout_->fontMetrics();
  int height = 0;
  for (const QString& text : texts) {
    height = std::max(
        height,
        metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, text)
            .height());
  }
  const QMargins margins = readout_->contentsMargins();
  readout_->setFixedHeight(height + margins.top() + margins.bottom() + 2 * readout_->margin());
}

void PayoffChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  reserve_readout_height();
}

// Finds hidden series and the pointer's line too; series() is the stricter lookup that answers
// only for curves and marks on show.
QLineSeries* PayoffChart::named(const char* name) const {
  for (QLineSeries* series : series_) {
    if (series->objectName() == QLatin1String(name)) return series;
  }
  return nullptr;
}

QLineSeries* PayoffChart::series(const QString& name) const {
  for (QLineSeries* series : series_) {
    if (series != pointer_ && series->isVisible() && series->objectName() == name) return series;
  }
  return nullptr;
}

QString PayoffChart::curve_name(int days_left) const {
  // Zero is tested first: on the expiry day itself, when today also has zero days left, both
  // curves are called "at expiry".
  if (days_left == 0) return QStringLiteral("at expiry");
  if (!shown_ || days_left == shown_->setup.dte) return QStringLiteral("today");
  // The day is counted back from the expiration: an expiry on the 19th with 5 days left names the
  // 14th. An expiration that is no ISO date falls back to a count of days.
  const QDate expiry =
      QDate::fromString(QString::fromStdString(shown_->setup.expiration), Qt::ISODate);
  if (!expiry.isValid()) return days_text(days_left) + " before expiry";
  return "on " + QLocale(QLocale::English)
                     .toString(expiry.addDays(-days_left), QStringLiteral("MMM d, yyyy"));
}

QString PayoffChart::readout_at(double price) const {
  if (!shown_) return {};
  const auto curves =
      leap::payoff_curves(shown_->setup, shown_->days_left, {price}, shown_->options);
  QStringList parts;
  for (const auto& curve : curves) {
    parts << curve_name(curve.days_left) + " " + money_text(curve.profits.front(), true);
  }
  parts << "same money in shares " +
               money_text(leap::same_money_profit(shown_->analysis, shown_->setup, price), true);
  return "Stock at " + money_text(price) + ": " + parts.join(SEPARATOR);
}

void PayoffChart::pointed(std::optional<double> price) {
  if (!shown_) return;
  // Once the pointer leaves, the keyboard's cursor is read again.
  read_at(price ? price : cursor_price());
}

void PayoffChart::read_at(std::optional<double> price) {
  if (!price) {
    pointer_->clear();
    readout_->setText(IDLE_READOUT);
    view_->setAccessibleDescription(shown_ ? IDLE_READOUT : QString());
    return;
  }
  // The line spans the profit axis as it stands, so the axis range must be final before a price is
  // read; show_setup() therefore reads again only near its end.
  pointer_->replace(QList<QPointF>{{*price, profit_axis_->min()}, {*price, profit_axis_->max()}});
  const QString text = readout_at(*price);
  readout_->setText(text);
  view_->setAccessibleDescription(text);
}

std::optional<double> PayoffChart::cursor_price() const {
  if (!cursor_) return std::nullopt;
  // The index is valid whenever it is set: both places that replace cursor_prices_ also reset it,
  // and cursor_key() clamps it.
  return cursor_prices_[*cursor_];
}

void PayoffChart::cursor_shown() {
  if (!shown_ || cursor_prices_.empty()) return;
  // A cursor that already has a place keeps it, so moving the focus away and back reads the same
  // price again.
  if (!cursor_) {
    // Today's price is one of the rows.
    const double today = shown_->setup.current_price;
    const auto nearest = std::min_element(
        cursor_prices_.begin(), cursor_prices_.end(),
        [today](double a, double b) { return std::abs(a - today) < std::abs(b - today); });
    cursor_ = static_cast<std::size_t>(nearest - cursor_prices_.begin());
  }
  read_at(cursor_price());
}

bool PayoffChart::cursor_key(int key) {
  int step = 0;
  switch (key) {
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Right:
      step = 1;
      break;
    case Qt::Key_PageDown:
      step = -CURSOR_PAGE;
      break;
    case Qt::Key_PageUp:
      step = CURSOR_PAGE;
      break;
    case Qt::Key_Home:
    case Qt::Key_End:
      break;
    default:
      return false;
  }
  // The cursor's keys count as handled even with nothing to read, so they do not fall through to
  // the base class. Past this line the list has at least one price, which is what makes
  // cursor_shown() certain to set the cursor.
  if (!shown_ || cursor_prices_.empty()) return true;
  if (!cursor_) cursor_shown();  // at today's price
  const int last = static_cast<int>(cursor_prices_.size()) - 1;
  int at = static_cast<int>(*cursor_);
  if (key == Qt::Key_Home) {
    at = 0;
  } else if (key == Qt::Key_End) {
    at = last;
  } else {
    // Stops at the ends instead of wrapping: with 40 prices, Page Up from index 37 gives 42,
    // clamped to 39.
    at = std::clamp(at + step, 0, last);
  }
  cursor_ = static_cast<std::size_t>(at);
  read_at(cursor_price());
  return true;
}

}  // namespace leap_desktop

/*
 * Shows how one calculated call position behaves: a payoff chart and rows of figures, with the
 * model's assumptions above and notes below. The constructor builds the widgets once and gives
 * each value label an object name, by which show_figures later finds and fills it. set_setup
 * stores a position and recompute analyses it, then passes the result to the figures and the
 * chart; a changed dividend yield also goes through recompute. set_what_if_date redraws only the
 * chart from the stored analysis, and report_text reads the labels back as plain text.
 */
#include "leap_desktop/analysis_panel.hpp"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>

#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/liquidity.hpp"
#include "leap_desktop/payoff_chart.hpp"
#include "leap_desktop/result_lines.hpp"

namespace leap_desktop {
namespace {

const QString DASH = QStringLiteral("\u2014");
// Marks a figure that makes the call hard to trade, as the call table does.
const QString WARNING_STYLE = QStringLiteral("color: rgb(176, 90, 0); font-weight: bold;");

// The largest dividend yield the field takes, percent a year.
constexpr double MAX_DIVIDEND_YIELD_PCT = 20.0;

// Finds a row's value label by the object name add_row gave it. The name must be spelled the same
// in make_figures and show_figures, because findChild returns null for a name it does not know.
QLabel* value_label(const AnalysisPanel* panel, const QString& name) {
  return panel->findChild<QLabel*>(name);
}

QString shares_text(double shares) {
  return number_text(shares, 1) + " shares";
}

}  // namespace

AnalysisPanel::AnalysisPanel(QWidget* parent) : QWidget(parent) {
  title_ = new QLabel;
  title_->setObjectName(QStringLiteral("analysis_title"));
  title_->setWordWrap(true);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);

  assumptions_ = new QLabel;
  assumptions_->setObjectName(QStringLiteral("analysis_assumptions"));
  assumptions_->setWordWrap(true);
  assumptions_->setToolTip(QStringLiteral(
      "What every figure and curve here takes as given; the report's figures use none of it."));

  dividend_yield_ = new QDoubleSpinBox;
  dividend_yield_->setObjectName(QStringLiteral("analysis_dividend_yield"));
  dividend_yield_->setRange(0.0, MAX_DIVIDEND_YIELD_PCT);
  dividend_yield_->setDecimals(2);
  dividend_yield_->setSingleStep(0.25);
  dividend_yield_->setSuffix(QStringLiteral("\u00a0% a year"));
  dividend_yield_->setToolTip(QStringLiteral(
      "The stock's dividend yield: dividends go to shareholders, not to the call, so a higher "
      "yield lowers the call's value and its delta."));
  // The new value is not passed on, because recompute reads the field itself, both for the
  // assumptions line and through options().
  connect(dividend_yield_, &QDoubleSpinBox::valueChanged, this, [this] { recompute(); });
  auto* dividend_caption = new QLabel(QStringLiteral("Dividend yield"));
  dividend_caption->setToolTip(dividend_yield_->toolTip());
  dividend_caption->setBuddy(dividend_yield_);

  auto* title_row = new QHBoxLayout;
  title_row->addWidget(title_, 1);
  title_row->addSpacing(12);
  title_row->addWidget(dividend_caption);
  title_row->addWidget(dividend_yield_);

  payoff_ = new PayoffChart;
  payoff_->setObjectName(QStringLiteral("analysis_payoff"));

  auto* figures = new QScrollArea;
  figures->setObjectName(QStringLiteral("analysis_figures"));
  figures->setWidgetResizable(true);
  figures->setFrameShape(QFrame::NoFrame);
  figures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  figures->setWidget(make_figures());
  // The horizontal scroll bar is off, so the area has to be as wide as its content plus the
  // vertical bar. If it were narrower, the right edge of the figures would be cut off with no way
  // to reach it.
  figures->setMinimumWidth(figures->widget()->minimumSizeHint().width() +
                           figures->verticalScrollBar()->sizeHint().width());
  figures->setMinimumHeight(120);

  body_ = new QSplitter(Qt::Horizontal);
  body_->setObjectName(QStringLiteral("analysis_body"));
  // Dragging the handle cannot shrink the chart or the figures to nothing.
  body_->setChildrenCollapsible(false);
  body_->addWidget(payoff_);
  body_->addWidget(figures);
  body_->setStretchFactor(0, 3);
  body_->setStretchFactor(1, 2);
  // Side by side only from ANALYSIS_SIDE_BY_SIDE_WIDTH on, so the window's smallest width never
  // depends on the orientation: stacked, the chart is the widest part.
  body_->setMinimumWidth(payoff_->minimumSizeHint().width());

  notes_ = new QLabel;
  notes_->setObjectName(QStringLiteral("analysis_notes"));
  notes_->setWordWrap(true);

  // Scrolled rather than squeezed where the tab is smaller than the chart and figures need.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(title_row);
  column->addWidget(assumptions_);
  column->addWidget(body_, 1);
  column->addWidget(notes_);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("analysis_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  // The tab's own background shows through.
  scroll->viewport()->setAutoFillBackground(false);
  // Has to come after setWidget, which turns background filling on for the widget it is given.
  content->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  // Comes last because it works on rows_, notes_, payoff_ and assumptions_, which must all exist
  // by then.
  clear();
}

// Builds the figure rows group by group. The order of the calls is the order on screen and also
// the order in report_text, since add_row appends to rows_. A start_group call must come before
// the first add_row, as it makes the grid that the rows go into.
QWidget* AnalysisPanel::make_figures() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 8, 0);

  start_group(column, QStringLiteral("Position"));
  add_row("analysis_model_value", "Model value",
          "The model's value of the call per share next to the premium paid; above it, the call "
          "is cheap by the model.");
  add_row("analysis_expected_profit", "Expected profit",
          "The position's average profit at expiry when the stock grows at the rate less the "
          "dividend yield, so a fairly priced call shows a profit from that growth alone.");
  add_row("analysis_breakeven_move", "Breakeven move",
          "How far the stock must rise by expiry for the position to break even.");
  add_row("analysis_leverage", "Leverage",
          "Dollars of stock exposure the position carries for each dollar paid.");

  start_group(column, QStringLiteral("Greeks"));
  add_row("analysis_delta", "Delta",
          "Shares of stock the position moves like: its dollar change for a $1 rise in the stock.");
  add_row("analysis_gamma", "Gamma", "How many shares the delta gains for a $1 rise in the stock.");
  add_row("analysis_theta", "Theta",
          "What the position loses in a calendar day with the stock and volatility unchanged.");
  add_row("analysis_vega", "Vega",
          "What the position gains when implied volatility rises by one point.");
  add_row("analysis_rho", "Rho",
          "What the position gains when the interest rate rises by one point.");

  start_group(column, QStringLiteral("Probabilities"));
  add_row("analysis_probability_of_profit", "Probability of profit",
          "The model's chance that the stock ends above the breakeven at expiry.");
  // One row for each entry of TARGET_GAINS, named by its index. show_figures builds the same names
  // from the same index, here and for the rows against shares below.
  for (std::size_t i = 0; i < leap::TARGET_GAINS.size(); ++i) {
    const QString gain = QString::number(leap::TARGET_GAINS[i]);
    add_row("analysis_target_" + QString::number(i), "Chance of +" + gain + " %",
            "The model's chance that the stock ends at least " + gain +
                " % above today's price at expiry.");
  }

  start_group(column, QStringLiteral("Costs"));
  add_row("analysis_cost_at_mid", "Cost at the midpoint",
          "What the position costs at the midpoint premium, the price the report and the charts "
          "use.");
  add_row("analysis_cost_at_ask", "Cost at the ask",
          "What the position costs when the order fills at the ask, as a market order does.");
  add_row("analysis_breakeven_at_ask", "Breakeven at the ask",
          "The stock price at expiry that pays back a fill at the ask.");
  add_row("analysis_spread", "Spread",
          "The ask less the bid as a share of the premium: what a round trip gives up at once.");
  add_row("analysis_open_interest", "Open interest",
          "Contracts open and traded today; few of them mean stale quotes and poor fills.");
  add_row("analysis_extrinsic_per_month", "Time value per month",
          "The premium above the intrinsic value, spread over the months to expiry.");

  start_group(column, QStringLiteral("Against shares"));
  add_row("analysis_stock_equivalent", "Same exposure in shares",
          "What the shares the position moves like (its delta) would cost at today's price.");
  add_row("analysis_same_money_shares", "Same money in shares",
          "The shares the position's cost would buy at today's price.");
  for (std::size_t i = 0; i < leap::TARGET_GAINS.size(); ++i) {
    const QString gain = QString::number(leap::TARGET_GAINS[i]);
    add_row("analysis_vs_shares_" + QString::number(i), "At +" + gain + " %",
            "The position's profit at expiry with the stock " + gain +
                " % above today's, next to the same money held in shares.");
  }
  // Takes the spare height under the last row, so the rows stay together at the top instead of
  // spreading out.
  column->addStretch(1);
  return page;
}

// Opens a group with a bold heading and a fresh grid under it. grid_ and group_ stay on this group
// until the next call, and add_row reads both.
void AnalysisPanel::start_group(QVBoxLayout* column, const QString& name) {
  auto* heading = new QLabel(name);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  // No row exists yet at the first group, so only the later headings get a gap above them.
  if (!rows_.empty()) column->addSpacing(8);
  column->addWidget(heading);
  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(14);
  grid_->setVerticalSpacing(3);
  grid_->setColumnStretch(1, 1);
  column->addLayout(grid_);
  group_ = name;
}

// Adds a caption and its value label to the current group and records them in rows_, which clear
// and report_text go through. The object name goes on the value label, since that is the one
// show_figures has to find.
QLabel* AnalysisPanel::add_row(const QString& name, const QString& label, const QString& tip) {
  auto* caption = new QLabel(label);
  caption->setToolTip(tip);
  auto* value = new QLabel;
  value->setObjectName(name);
  value->setToolTip(tip);
  value->setWordWrap(true);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // An empty QGridLayout already reports one row, so the first pair lands in row 1 and row 0 stays
  // empty. Each later call gets the row after the last one.
  const int row = grid_->rowCount();
  grid_->addWidget(caption, row, 0, Qt::AlignTop);
  grid_->addWidget(value, row, 1);
  rows_.push_back({caption, value, group_});
  return value;
}

// The field holds percent and the analysis takes a fraction, so 1.50 in the field becomes 0.015.
leap::AnalysisOptions AnalysisPanel::options() const {
  leap::AnalysisOptions options;
  options.dividend_yield = dividend_yield_->value() / 100.0;
  return options;
}

// Returns the panel to its state without a position. As setup_ is empty by the end, the final
// recompute only refreshes the assumptions line. The dividend yield stays as it was entered.
void AnalysisPanel::clear() {
  setup_.reset();
  analysis_.reset();
  what_if_date_.reset();
  title_->setText(QStringLiteral("Calculate a position to see how it behaves."));
  for (const Row& row : rows_) {
    row.value->setText(DASH);
    // Removes the warning style that show_figures may have put on the spread and open interest
    // rows.
    row.value->setStyleSheet(QString());
  }
  // Only hides the label. Its old text does no harm, because report_text returns early while
  // analysis_ is empty and show_figures writes the text anew.
  notes_->hide();
  payoff_->clear();
  recompute();
}

// Stores the position and draws it. The what-if date is dropped first, since it was chosen for the
// previous position and recompute would otherwise apply it to this one.
void AnalysisPanel::set_setup(const leap::LeapSetup& setup) {
  setup_ = setup;
  what_if_date_.reset();
  title_->setText(setup_line(setup));
  recompute();
}

// Changes the day the chart is drawn for, or takes it away when empty. The figures do not depend
// on this day, so the stored analysis is reused. With no position yet, the day is only remembered.
void AnalysisPanel::set_what_if_date(std::optional<int> days_from_today) {
  if (days_from_today == what_if_date_) return;
  what_if_date_ = days_from_today;
  if (setup_ && analysis_) {
    std::optional<int> days_left;
    // Turns days from today into days left to expiry: with a dte of 400 and a day 100 days ahead,
    // the chart gets 300. Without a what-if date it gets an empty value. recompute does the same,
    // so both must stay in step.
    if (what_if_date_) days_left = setup_->dte - *what_if_date_;
    payoff_->show_setup(*setup_, *analysis_, options(), days_left);
  }
}

// Brings everything shown in line with the current position and dividend yield. The assumptions
// line is written before the early return, so it follows the yield field even when there is no
// position.
void AnalysisPanel::recompute() {
  const leap::AnalysisOptions options = this->options();
  // implied_vol is already in percent, while ANALYSIS_RISK_FREE_RATE is a fraction and is
  // multiplied by 100 below.
  const QString iv = setup_ ? percent_text(setup_->implied_vol) : QStringLiteral("as listed");
  assumptions_->setText("Black\u2013Scholes with r " +
                        percent_text(leap::ANALYSIS_RISK_FREE_RATE * 100.0, 0) +
                        " a year, dividend yield " + percent_text(dividend_yield_->value(), 2) +
                        ", IV held at " + iv + " to expiry.");
  if (!setup_) return;
  // Kept as a member because set_what_if_date redraws from it and report_text takes it as the sign
  // that there is something to report.
  analysis_ = leap::analyze_setup(*setup_, options);
  show_figures(*setup_, *analysis_);
  std::optional<int> days_left;
  if (what_if_date_) days_left = setup_->dte - *what_if_date_;
  payoff_->show_setup(*setup_, *analysis_, options, days_left);
}

// Writes every value row from the setup and its analysis. A figure that is missing gets a dash or
// a short phrase rather than being skipped, so no row keeps text from the previous position.
void AnalysisPanel::show_figures(const leap::LeapSetup& setup, const leap::PositionAnalysis& a) {
  const auto set = [this](const QString& name, const QString& text) {
    value_label(this, name)->setText(text);
  };
  set("analysis_model_value", money_text(a.model_value) + " per share vs " +
                                  money_text(setup.premium) + " premium, a difference of " +
                                  money_text(a.model_edge, true));
  set("analysis_expected_profit", money_text(a.expected_profit, true));
  set("analysis_breakeven_move", percent_text(a.breakeven_move_pct, 1, true));
  set("analysis_leverage", number_text(a.leverage, 1) + "\u00d7");

  set("analysis_delta", number_text(a.delta, 1) + " shares");
  set("analysis_gamma", number_text(a.gamma, 2) + " shares per $1");
  set("analysis_theta", money_text(a.theta_per_day, true) + " per day");
  set("analysis_vega", money_text(a.vega_per_point, true) + " per point of volatility");
  set("analysis_rho", money_text(a.rho_per_point, true) + " per point of the rate");

  set("analysis_probability_of_profit", percent_text(a.probability_of_profit * 100.0));
  for (std::size_t i = 0; i < leap::TARGET_GAINS.size(); ++i) {
    const QString name = "analysis_target_" + QString::number(i);
    // The analysis may hold fewer chances than there are rows, and the rows left over show a dash.
    if (i >= a.probability_at_targets.size()) {
      set(name, DASH);
      continue;
    }
    QString text = percent_text(a.probability_at_targets[i] * 100.0);
    // The stock price comes from a separate list in the setup, matched by index. Where that list
    // is shorter, the chance is shown without a price.
    if (i < setup.target_profits.size()) {
      text += " (stock at " + money_text(setup.target_profits[i].target_price) + ")";
    }
    set(name, text);
  }

  // A contract covers 100 shares, so 3 contracts make 300. Used below to turn a per-share spread
  // into dollars on the position.
  const double shares = 100.0 * setup.contracts;
  set("analysis_cost_at_mid",
      money_text(setup.total_cost) + " at " + money_text(setup.premium) + " per share");
  // The second amount is the extra over the midpoint: 5,200 at the ask against a total_cost of
  // 5,000 shows 200.
  if (a.cost_at_ask) {
    set("analysis_cost_at_ask", money_text(*a.cost_at_ask) + ", " +
                                    money_text(*a.cost_at_ask - setup.total_cost, true) +
                                    " over the midpoint");
  } else {
    set("analysis_cost_at_ask", QStringLiteral("no ask quoted"));
  }
  set("analysis_breakeven_at_ask",
      a.breakeven_at_ask ? money_text(*a.breakeven_at_ask) + " per share" : DASH);
  // Each warning is an optional text. When present, it colours the value and replaces the tooltip;
  // when absent, both go back to normal, so a warning from an earlier position does not linger.
  // The fallback texts below repeat the tips in make_figures and should be changed together with
  // them.
  const LiquidityWarnings warnings = liquidity_warnings(setup.open_interest, setup.spread_pct);
  QLabel* spread = value_label(this, "analysis_spread");
  // The bid and ask are read only when spread_pct is set. A bid of 4.80 and an ask of 5.20 on 2
  // contracts give 0.40 x 200 = 80 dollars on the position.
  spread->setText(setup.spread_pct
                      ? percent_text(*setup.spread_pct) + " of the premium (" +
                            money_text((setup.ask - setup.bid) * shares) + " on the position)"
                      : QStringLiteral("no bid and ask quoted"));
  spread->setStyleSheet(warnings.spread ? WARNING_STYLE : QString());
  spread->setToolTip(warnings.spread.value_or(
      "The ask less the bid as a share of the premium: what a round trip gives up at once."));
  QLabel* open_interest = value_label(this, "analysis_open_interest");
  QString open_text = setup.open_interest
                          ? open_interest_cell(setup.open_interest) + " contracts open"
                          : QStringLiteral("not given");
  if (setup.volume) {
    open_text += ", " + open_interest_cell(setup.volume) + " traded today";
  }
  open_interest->setText(open_text);
  open_interest->setStyleSheet(warnings.open_interest ? WARNING_STYLE : QString());
  open_interest->setToolTip(warnings.open_interest.value_or(
      "Contracts open and traded today; few of them mean stale quotes and poor fills."));
  set("analysis_extrinsic_per_month", money_text(a.extrinsic_per_month) + " per month");

  set("analysis_stock_equivalent",
      money_text(a.stock_equivalent_cost) + " for " + shares_text(a.delta));
  set("analysis_same_money_shares",
      shares_text(a.same_money_shares) + " for " + money_text(setup.total_cost));
  for (std::size_t i = 0; i < leap::TARGET_GAINS.size(); ++i) {
    const QString name = "analysis_vs_shares_" + QString::number(i);
    if (i >= setup.target_profits.size()) {
      set(name, DASH);
      continue;
    }
    const leap::PriceTarget& target = setup.target_profits[i];
    // What the same money in shares would gain: 50 shares bought at 100 with a target of 120 make
    // 50 x 20 = 1,000. Dividends received on the shares are not counted.
    const double in_shares = a.same_money_shares * (target.target_price - setup.current_price);
    set(name,
        "call " + money_text(target.profit, true) + ", shares " + money_text(in_shares, true));
  }

  QStringList notes;
  for (const auto& note : a.notes) notes << QString::fromStdString(note);
  notes_->setText(notes.join('\n'));
  // Without notes the label takes no room, and its empty text makes report_text leave it out.
  notes_->setVisible(!notes.isEmpty());
}

// Places the chart and figures side by side when the new width reaches ANALYSIS_SIDE_BY_SIDE_WIDTH
// and stacks them when it is smaller.
void AnalysisPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const Qt::Orientation wanted =
      event->size().width() >= ANALYSIS_SIDE_BY_SIDE_WIDTH ? Qt::Horizontal : Qt::Vertical;
  if (body_->orientation() != wanted) body_->setOrientation(wanted);
}

// Gives the panel's content as plain text, read from the labels so that it matches the screen. It
// is empty until a position has been analysed.
QString AnalysisPanel::report_text() const {
  if (!analysis_) return {};
  QStringList lines{title_->text(), assumptions_->text()};
  QString group;
  for (const Row& row : rows_) {
    // A group's name is written once, when it differs from that of the row before. This relies on
    // rows_ keeping the rows of a group next to each other.
    if (row.group != group) {
      group = row.group;
      lines << group;
    }
    lines << row.caption->text() + ": " + row.value->text();
  }
  if (!notes_->text().isEmpty()) lines << notes_->text();
  return lines.join('\n');
}

}  // namespace leap_desktop

/*
 * Shows the profit of one setup as a heat map picture with zoom, a cell cursor for mouse and keys,
 * and a readout line. A change of setup, what-if, zoom or size ends in request_picture(), which
 * keeps just the newest wish in pending_; start() draws it in a background job, one at a time, and
 * finish() swaps in picture, grid and texts together. Until then the former picture stays, and
 * cells and margins are computed from the grid that came with it. An empty zoom_ means fitted to
 * the view; otherwise it is the scale of the full chart.
 */
#include "leap_desktop/profit_chart_view.hpp"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <leap_chart/leap_chart.hpp>
#include <utility>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/chart_canvas.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/messages.hpp"
#include "leap_desktop/status_line.hpp"

namespace leap_desktop {
namespace {

// The date headings stand in this many chart pixels above the grid.
constexpr double HEADING_BAND = 47.0;
// Page Up and Page Down move the cell cursor by this many prices.
constexpr int PAGE_ROWS = 5;

const QString HINT_ZOOM = QStringLiteral(
    "Point at a cell, or use the arrow keys, to read it. Drag to move; 0 fits the chart.");

// Packed RGB rows in a QImage the painter blits without converting on every paint.
QImage to_qimage(std::vector<std::uint8_t>&& rgb, int width, int height) {
  // QImage does not copy a buffer it is given, so the bytes move to the heap and the cleanup
  // function frees them when `packed` goes. The row length of width * 3 is spelled out because
  // these rows have no padding, while QImage would otherwise assume rows aligned to 32 bits.
  auto* pixels = new std::vector<std::uint8_t>(std::move(rgb));
  const QImage packed(
      pixels->data(), width, height, width * 3, QImage::Format_RGB888,
      [](void* info) { delete static_cast<std::vector<std::uint8_t>*>(info); }, pixels);
  // The formats differ, so this copies the pixels, and the returned image no longer depends on the
  // buffer that is freed on return.
  return packed.convertToFormat(QImage::Format_RGB32);
}

QString zoom_text(double zoom) {
  return QString::number(std::lround(zoom * 100)) + QStringLiteral(" %");
}

QToolButton* tool_button(const char* name, const QString& text, const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(tip);
  button->setFocusPolicy(Qt::NoFocus);  // the keys do the same from the chart itself
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// What a background job hands to finish(). The grid has to come from the same drawing as the
// image, or pointing would hit the wrong cells.
struct ProfitChartView::Shown {
  QImage image;
  leap_chart::ChartGrid grid;
  bool calculated = false;                   // the calculated chart, fitted
  std::vector<leap_chart::DrawnText> texts;  // fitted: what the layout drew
};

ProfitChartView::ProfitChartView(std::string branding, QWidget* parent)
    : QWidget(parent),
      branding_(std::move(branding)),
      mailbox_(std::make_shared<CompletionMailbox>(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Profit / loss chart"));

  canvas_ = new ChartCanvas(this);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("profit_chart_scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setWidget(canvas_);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The tab's own background around the picture.
  scroll_->viewport()->setObjectName(QStringLiteral("profit_chart_viewport"));
  scroll_->setStyleSheet(
      QStringLiteral("#profit_chart_scroll, #profit_chart_viewport, #profit_chart_canvas "
                     "{ background: transparent; }"));
  // The fixed margins and the focus frame follow the part in view.
  for (QScrollBar* bar : {scroll_->horizontalScrollBar(), scroll_->verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, canvas_, qOverload<>(&QWidget::update));
  }

  readout_ = new StatusLine;
  readout_->setObjectName(QStringLiteral("profit_chart_readout"));
  readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  zoom_out_ = tool_button("profit_chart_zoom_out", QStringLiteral("\u2212"),
                          QStringLiteral("Zoom out (-, or Ctrl+wheel)"));
  zoom_level_ = new QLabel;
  zoom_level_->setObjectName(QStringLiteral("profit_chart_zoom_level"));
  zoom_level_->setAlignment(Qt::AlignCenter);
  zoom_level_->setMinimumWidth(
      zoom_level_->fontMetrics().horizontalAdvance(QStringLiteral("200 %")) + 8);
  zoom_in_ = tool_button("profit_chart_zoom_in", QStringLiteral("+"),
                         QStringLiteral("Zoom in (+, or Ctrl+wheel)"));
  zoom_fit_ = tool_button("profit_chart_zoom_fit", QStringLiteral("Fit"),
                          QStringLiteral("Fit the chart to the view (0)"));
  connect(zoom_out_, &QToolButton::clicked, this, &ProfitChartView::zoom_out);
  connect(zoom_in_, &QToolButton::clicked, this, &ProfitChartView::zoom_in);
  connect(zoom_fit_, &QToolButton::clicked, this, [this] { set_zoom(std::nullopt); });

  foot_ = new QGridLayout;
  foot_->setContentsMargins(4, 2, 0, 2);
  foot_->setHorizontalSpacing(2);
  foot_->setVerticalSpacing(0);
  place_foot(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scroll_, 1);
  layout->addLayout(foot_);
  update_readout();
}

ProfitChartView::~ProfitChartView() {
  // The completion handler in start() captures this view, and a job can outlast it; the mailbox is
  // closed before the members go.
  mailbox_->close();
}

void ProfitChartView::set_chart(std::shared_ptr<const std::vector<std::uint8_t>> png,
                                const leap::LeapSetup& setup) {
  // The bytes are kept for png_for_saving() and not put on screen: the picture on show is drawn
  // anew from the setup. set_setup() drops them, so that an earlier setup's file is not saved for
  // a new one.
  png_ = std::move(png);
  new_setup(setup);
}

void ProfitChartView::set_setup(const leap::LeapSetup& setup) {
  png_.reset();
  new_setup(setup);
}

void ProfitChartView::new_setup(const leap::LeapSetup& setup) {
  setup_ = setup;
  // request_picture() compares this number and not the setup's contents, so the same setup set
  // again is still drawn again.
  ++setup_serial_;
  what_if_ = {};
  cell_.reset();
  cell_from_keys_ = false;
  // Returns early when the chart is already fitted, so request_picture() is called below in any
  // case; after a real zoom change the second request equals the first and is dropped.
  set_zoom(std::nullopt);
  update_readout();
  request_picture();
}

void ProfitChartView::clear() {
  setup_.reset();
  png_.reset();
  picture_ = {};
  texts_.clear();
  shown_from_png_ = false;
  grid_.reset();
  cell_.reset();
  error_.clear();
  pending_.reset();
  last_request_.reset();
  // The higher generation makes finish() discard a picture still being drawn, which would
  // otherwise reappear on the emptied chart.
  shown_generation_ = ++generation_;
  update_readout();
  canvas_->update();
}

void ProfitChartView::set_what_if(const leap_chart::WhatIf& what_if) {
  what_if_ = what_if;
  request_picture();
}

const leap_chart::ChartGrid* ProfitChartView::grid() const {
  return grid_ ? &*grid_ : nullptr;
}

void ProfitChartView::set_zoom(std::optional<double> zoom) {
  if (zoom) zoom = std::clamp(*zoom, 0.1, leap_chart::MAX_PICTURE_SCALE);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  canvas_->setCursor(zoom_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
  lay_out_canvas();
  update_readout();
  request_picture();
  canvas_->update();
  emit zoomChanged();
}

std::optional<double> ProfitChartView::step_up() const {
  // Starts from the zoom on show, so a chart fitted at 0.6 goes to the first step above 0.6. Past
  // the last step the result is zoom_ itself, which zoom_keeping() takes as no change. The small
  // tolerance keeps rounding from offering the present step again.
  const double now = display_zoom();
  for (const double step : CHART_ZOOM_STEPS) {
    if (step > now + 1e-9) return step;
  }
  return zoom_;
}

std::optional<double> ProfitChartView::step_down() const {
  // An empty result means fit. Were the zoom 0.75, the next lower step 0.5 and the fitted zoom
  // 0.6, the answer would be to fit and not 0.5.
  if (!zoom_) return std::nullopt;
  std::optional<double> lower;
  for (const double step : CHART_ZOOM_STEPS) {
    if (step < *zoom_ - 1e-9) lower = step;
  }
  // At or below what fits, fitting shows the chart whole and larger than that step.
  if (lower && *lower <= fitted_zoom() + 1e-9) return std::nullopt;
  return lower;
}

void ProfitChartView::zoom_in() {
  zoom_keeping(step_up(), zoom_anchor());
}

void ProfitChartView::zoom_out() {
  zoom_keeping(step_down(), zoom_anchor());
}

void ProfitChartView::wheel_zoom(int steps, QPointF canvas_point) {
  // Only the sign of `steps` counts: a fast turn still moves one step per call, and zero counts as
  // down.
  zoom_keeping(steps > 0 ? step_up() : step_down(), canvas_point);
}

QPointF ProfitChartView::zoom_anchor() const {
  // Buttons and keys bring no position of their own: they hold the cell being read in place, or
  // else the middle of the part in view.
  if (cell_ && grid_) return cell_rect(*cell_).center();
  const QRect visible = canvas_->visible_part();
  return visible.isEmpty() ? QPointF(canvas_->rect().center()) : QPointF(visible.center());
}

void ProfitChartView::toggle_zoom_at(QPointF canvas_point) {
  zoom_keeping(zoom_ ? std::nullopt : std::optional<double>(1.0), canvas_point);
}

// Keeps the chart point under `canvas_point` where it is in the viewport.
void ProfitChartView::zoom_keeping(std::optional<double> zoom, QPointF canvas_point) {
  if (zoom == zoom_) return;
  const QRectF before = picture_rect();
  // Taken before set_zoom() resizes the canvas: this is the spot in the viewport to which the
  // chart point must return.
  const QPointF in_viewport = canvas_->mapTo(scroll_->viewport(), canvas_point);
  double fx = before.width() > 0 ? (canvas_point.x() - before.left()) / before.width() : 0;
  double fy = before.height() > 0 ? (canvas_point.y() - before.top()) / before.height() : 0;
  // The fitted layout places its cells otherwise than the full chart: keep the cell, and the
  // point's place in it.
  if (!zoom_ && zoom && grid_ && setup_) {
    const double per_point = leap_chart::CHART_WIDTH * grid_->scale / before.width();
    const QPointF at = (canvas_point - before.topLeft()) * per_point;
    if (const auto cell = leap_chart::hit_test(*grid_, at.x(), at.y())) {
      const auto from = grid_->cell(cell->row, cell->column);
      // The full chart's grid is computed here because its picture is yet to be drawn. A point 30
      // of 60 pixels into a fitted cell has cx 0.5; if that cell spans 200 to 280 in the full
      // chart, the point goes to 240, and fx is 240 divided by CHART_WIDTH. Scale 1.0 makes the
      // grid's pixels chart units, which that division needs.
      const auto full = leap_chart::profit_chart_grid(*setup_, what_if_, 1.0, std::nullopt)
                            .cell(cell->row, cell->column);
      const double cx = (at.x() - from.left) / std::max(1, from.right - from.left);
      const double cy = (at.y() - from.top) / std::max(1, from.bottom - from.top);
      fx = (full.left + cx * (full.right - full.left)) / leap_chart::CHART_WIDTH;
      fy = (full.top + cy * (full.bottom - full.top)) / leap_chart::CHART_HEIGHT;
    }
  }
  set_zoom(zoom);
  if (!zoom_) return;
  const QRectF after = picture_rect();
  // Scrolls to the point's new place less its place in the viewport: halfway across a picture 1600
  // wide, with the pointer at 300, gives 800 - 300 = 500. Scroll bars clamp values beyond their
  // range, so near an edge the point can still shift.
  scroll_->horizontalScrollBar()->setValue(
      int(std::lround(after.left() + fx * after.width() - in_viewport.x())));
  scroll_->verticalScrollBar()->setValue(
      int(std::lround(after.top() + fy * after.height() - in_viewport.y())));
}

void ProfitChartView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return zoom_in();
    case Qt::Key_Minus:
      return zoom_out();
    case Qt::Key_0:
      return set_zoom(std::nullopt);
    // Row 0 is the highest price, so Up and Page Up lower the row.
    case Qt::Key_Up:
      return move_cursor(-1, 0, false, false);
    case Qt::Key_Down:
      return move_cursor(1, 0, false, false);
    case Qt::Key_Left:
      return move_cursor(0, -1, false, false);
    case Qt::Key_Right:
      return move_cursor(0, 1, false, false);
    case Qt::Key_PageUp:
      return move_cursor(-PAGE_ROWS, 0, false, false);
    case Qt::Key_PageDown:
      return move_cursor(PAGE_ROWS, 0, false, false);
    case Qt::Key_Home:
      return move_cursor(0, 0, true, false);
    case Qt::Key_End:
      return move_cursor(0, 0, false, true);
    default:
      QWidget::keyPressEvent(event);
  }
}

// The first key press puts the cursor on today's column at the price nearest the stock's.
void ProfitChartView::move_cursor(int rows, int columns, bool to_first_column,
                                  bool to_last_column) {
  if (!grid_ || grid_->prices.empty() || grid_->columns.empty()) return;
  const int last_row = int(grid_->prices.size()) - 1;
  const int last_column = int(grid_->columns.size()) - 1;
  leap_chart::GridCell cell;
  if (cell_) {
    cell = *cell_;
    cell.row = std::clamp(cell.row + rows, 0, last_row);
    cell.column = std::clamp(cell.column + columns, 0, last_column);
  } else {
    // `rows` and `columns` are ignored here: the first press only places the cursor. Home and End
    // still choose their column below.
    const double price = setup_ ? setup_->current_price : 0.0;
    const auto nearest = std::min_element(
        grid_->prices.begin(), grid_->prices.end(),
        [price](double a, double b) { return std::abs(a - price) < std::abs(b - price); });
    cell = {int(nearest - grid_->prices.begin()), 0};
  }
  if (to_first_column) cell.column = 0;
  if (to_last_column) cell.column = last_column;
  cell_ = cell;
  cell_from_keys_ = true;
  if (zoom_) scroll_to_cell(cell);
  update_readout();
  canvas_->update();
}

QRectF ProfitChartView::cell_rect(leap_chart::GridCell cell) const {
  const QRectF target = picture_rect();
  // Turns the grid's own pixels into canvas units: a grid of scale 2 shown CHART_WIDTH wide gives
  // 0.5. The grid must be set, which the callers check before they ask for a cell.
  const double per_pixel = target.width() / (leap_chart::CHART_WIDTH * grid_->scale);
  const auto r = grid_->cell(cell.row, cell.column);
  return {target.left() + r.left * per_pixel, target.top() + r.top * per_pixel,
          (r.right - r.left) * per_pixel, (r.bottom - r.top) * per_pixel};
}

// Scrolls the least that shows the cell whole beside the fixed margins.
void ProfitChartView::scroll_to_cell(leap_chart::GridCell cell) {
  const QRectF rect = cell_rect(cell);
  const QRect visible = canvas_->visible_part();
  const auto [band_top, band_bottom] = heading_band();
  auto* across = scroll_->horizontalScrollBar();
  auto* down = scroll_->verticalScrollBar();
  // The fixed margins cover the left and top of the view, so a cell under them counts as hidden.
  // With the edge at 120.5 and the cell starting at 90, the bar goes back by 31, rounded up so
  // that no sliver stays covered. For a cell wider than the room the left side is served first.
  const double left_edge = visible.left() + price_column_width();
  if (rect.left() < left_edge) {
    across->setValue(across->value() - int(std::ceil(left_edge - rect.left())));
  } else if (rect.right() > visible.right()) {
    across->setValue(across->value() + int(std::ceil(rect.right() - visible.right())));
  }
  const double top_edge = visible.top() + (band_bottom - band_top);
  if (rect.top() < top_edge) {
    down->setValue(down->value() - int(std::ceil(top_edge - rect.top())));
  } else if (rect.bottom() > visible.bottom()) {
    down->setValue(down->value() + int(std::ceil(rect.bottom() - visible.bottom())));
  }
}

double ProfitChartView::price_column_width() const {
  if (!grid_) return 0.0;
  const double per_pixel = picture_rect().width() / (leap_chart::CHART_WIDTH * grid_->scale);
  return grid_->outer().left * per_pixel;
}

std::pair<double, double> ProfitChartView::heading_band() const {
  if (!grid_) return {0.0, 0.0};
  const QRectF target = picture_rect();
  const double per_pixel = target.width() / (leap_chart::CHART_WIDTH * grid_->scale);
  const double bottom = target.top() + grid_->outer().top * per_pixel;
  // The grid's scale cancels out, so the band follows the zoom on show: 47 units high at 100 %,
  // 23.5 at 50 %.
  return {bottom - HEADING_BAND * grid_->scale * per_pixel, bottom};
}

// Narrow, the readout takes a line of its own above the zoom buttons, so that a cell's profit
// is never cut.
void ProfitChartView::place_foot(bool readout_above) {
  // Each resize comes through here, and the layout is left alone unless the arrangement changes.
  // The layout is empty on the constructor's call, which must go through whatever readout_above_
  // holds.
  if (foot_->count() > 0 && readout_above == readout_above_) return;
  readout_above_ = readout_above;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{readout_, zoom_out_, zoom_level_, zoom_in_, zoom_fit_}) {
    foot_->removeWidget(widget);
  }
  const int zoom_row = readout_above ? 1 : 0;
  foot_->addWidget(readout_, 0, 0, 1, readout_above ? 5 : 1);
  foot_->addWidget(zoom_out_, zoom_row, 1);
  foot_->addWidget(zoom_level_, zoom_row, 2);
  foot_->addWidget(zoom_in_, zoom_row, 3);
  foot_->addWidget(zoom_fit_, zoom_row, 4);
  foot_->setColumnStretch(0, 1);
  foot_->setColumnMinimumWidth(0, readout_above ? 0 : 8);
}

void ProfitChartView::resizeEvent(QResizeEvent* event) {
  // A long readout: a cell of a dollar price of four figures, a profit of five.
  static const QString longest = QStringLiteral(
      "$1,234.56 on 2026-12-31, 999 days left: profit +$12,345.67 (+100.0 % of cost)");
  const int zoom_width = zoom_out_->sizeHint().width() + zoom_level_->sizeHint().width() +
                         zoom_in_->sizeHint().width() + zoom_fit_->sizeHint().width() + 24;
  // Decided by a fixed long sample and not by the present text, so the foot does not jump between
  // one line and two as the cell changes.
  place_foot(readout_->fontMetrics().horizontalAdvance(longest) + zoom_width >
             event->size().width());
  QWidget::resizeEvent(event);
  // Zoomed in, the view's size is no part of the request and this is dropped as a repeat; fitted,
  // a changed box brings a new drawing.
  request_picture();
  update_readout();
}

void ProfitChartView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // request_picture() does nothing while the view is hidden, so a setup that came in then is drawn
  // now.
  request_picture();
}

void ProfitChartView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  canvas_->update();
}

void ProfitChartView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  canvas_->update();
}

double ProfitChartView::device_ratio() const {
  return std::max(1.0, devicePixelRatioF());
}

QSize ProfitChartView::fitted_picture_size() const {
  // Fitted, the canvas never needs scroll bars: the room is the scroll area's whole inside, even
  // while bars from a zoom are still being taken away.
  const QSize room = scroll_->contentsRect().size();
  // The result is in screen pixels, not widget units: a room 600 wide at a ratio of 2 counts as
  // 1200. fitted_zoom() and picture_rect() divide by the ratio again, while the request passes the
  // size on as it is.
  const double ratio = device_ratio();
  const chart_view::PixelSize box = chart_view::chart_box(
      {int(std::lround(room.width() * ratio)), int(std::lround(room.height() * ratio))});
  const chart_view::PixelSize size =
      chart_view::fitted_size({leap_chart::CHART_WIDTH, leap_chart::CHART_HEIGHT}, box);
  return {size.width, size.height};
}

double ProfitChartView::fitted_zoom() const {
  return fitted_picture_size().width() / device_ratio() / leap_chart::CHART_WIDTH;
}

double ProfitChartView::display_zoom() const {
  return zoom_ ? *zoom_ : fitted_zoom();
}

QRectF ProfitChartView::picture_rect() const {
  const double ratio = device_ratio();
  if (zoom_) {
    // Whole screen pixels, so that a picture drawn for this size is blitted one to one.
    return {0, 0, std::round(leap_chart::CHART_WIDTH * *zoom_ * ratio) / ratio,
            std::round(leap_chart::CHART_HEIGHT * *zoom_ * ratio) / ratio};
  }
  const QSize fitted = fitted_picture_size();
  const double width = fitted.width() / ratio;
  const double height = fitted.height() / ratio;
  // Rounded down to a whole screen pixel, so that the centred picture does not fall between two.
  // With 201 units to spare at a ratio of 1.5, half is 100.5 units or 150.75 pixels; 150 pixels
  // make 100 units.
  const double left = std::floor((canvas_->width() - width) / 2 * ratio) / ratio;
  const double top = std::floor((canvas_->height() - height) / 2 * ratio) / ratio;
  return {std::max(0.0, left), std::max(0.0, top), width, height};
}

void ProfitChartView::lay_out_canvas() {
  if (!zoom_) {
    // setFixedSize() below sets both limits, so both have to be lifted before the scroll area can
    // stretch the canvas again.
    canvas_->setMinimumSize(0, 0);
    canvas_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    scroll_->setWidgetResizable(true);
    return;
  }
  scroll_->setWidgetResizable(false);
  canvas_->setFixedSize(int(std::ceil(leap_chart::CHART_WIDTH * *zoom_)),
                        int(std::ceil(leap_chart::CHART_HEIGHT * *zoom_)));
}

void ProfitChartView::request_picture() {
  if (!setup_ || !isVisible()) return;
  // The empty fit marks a zoomed request; start() chooses the renderer by it.
  Request request{setup_serial_, *setup_, what_if_, 1.0, {}, device_ratio()};
  if (zoom_) {
    request.scale = std::min(*zoom_ * device_ratio(), leap_chart::MAX_PICTURE_SCALE);
  } else {
    // Fitted: laid out anew for the box, never the full chart shrunk.
    request.fit = fitted_picture_size();
  }
  // Repeats are common, as resizing, showing and zooming all come here. The comparison is with the
  // last request made and not with the picture on show, so one still being drawn is not started
  // twice.
  if (last_request_ && last_request_->setup_serial == request.setup_serial &&
      last_request_->what_if == request.what_if && last_request_->scale == request.scale &&
      last_request_->fit == request.fit && last_request_->ratio == request.ratio) {
    return;
  }
  last_request_ = request;
  pending_.emplace(std::move(request), ++generation_);
  // Started from the event loop, so that a burst of changes in one turn draws once.
  if (rendering_ || start_queued_) return;
  start_queued_ = true;
  QMetaObject::invokeMethod(this, &ProfitChartView::start_pending, Qt::QueuedConnection);
}

void ProfitChartView::start_pending() {
  start_queued_ = false;
  // clear() may have emptied pending_ after this call was queued.
  if (rendering_ || !pending_) return;
  auto [request, generation] = std::move(*pending_);
  pending_.reset();
  start(std::move(request), generation);
}

void ProfitChartView::start(Request request, std::uint64_t generation) {
  rendering_ = true;
  ++renders_started_;
  // The job works on copies: request, branding and the flag are captured by value, so it does not
  // touch members that the view may change meanwhile. The second handler alone uses the view, and
  // hands over to finish().
  run_detached(
      mailbox_,
      [request = std::move(request), branding = branding_, held = png_ != nullptr]() -> Shown {
        if (request.fit.isEmpty()) {
          auto picture = leap_chart::render_profit_picture(request.setup, request.what_if,
                                                           request.scale, branding);
          const int width = picture.image.width;
          const int height = picture.image.height;
          return {to_qimage(std::move(picture.image.rgb), width, height),
                  std::move(picture.grid),
                  false,
                  {}};
        }
        auto fitted = leap_chart::render_fitted_profit_picture(
            request.setup, request.what_if, request.fit.width(), request.fit.height(),
            std::clamp(request.ratio, 1.0, leap_chart::MAX_PICTURE_SCALE), branding);
        auto& image = fitted.picture.image;
        const int width = image.width;
        const int height = image.height;
        return {to_qimage(std::move(image.rgb), width, height), std::move(fitted.picture.grid),
                held && request.what_if.is_none(), std::move(fitted.texts)};
      },
      [this, generation](std::optional<Shown> shown, std::exception_ptr error) {
        finish(generation, std::move(shown), shown ? std::string() : failure_text(error));
      });
}

void ProfitChartView::finish(std::uint64_t generation, std::optional<Shown> shown,
                             const std::string& error) {
  rendering_ = false;
  if (pending_) {
    // A newer request waits: this picture is already out of date.
    auto [request, newer] = std::move(*pending_);
    pending_.reset();
    return start(std::move(request), newer);
  }
  // With no request waiting, only clear() can have raised the generation: this picture belongs to
  // a chart that has since been emptied.
  if (generation != generation_) return;
  shown_generation_ = generation;
  if (!shown) {
    // A failed drawing empties all that describes the old picture, so no stale cell is read beside
    // the error. last_request_ stays, so an identical request is not tried again until something
    // in it changes.
    picture_ = {};
    grid_.reset();
    texts_.clear();
    cell_.reset();
    shown_from_png_ = false;
    error_ = chart_not_drawn_text(QString::fromStdString(error));
  } else {
    shown->image.setDevicePixelRatio(device_ratio());
    shown_from_png_ = shown->calculated;
    picture_ = std::move(shown->image);
    grid_ = std::move(shown->grid);
    texts_ = std::move(shown->texts);
    error_.clear();
    // The cell survives a change of zoom or what-if, but the new grid may have fewer rows or
    // columns, and an index past its end must not reach cell_rect() or the readout.
    if (cell_ &&
        (cell_->row >= int(grid_->prices.size()) || cell_->column >= int(grid_->columns.size()))) {
      cell_.reset();
    }
  }
  update_readout();
  canvas_->update();
  emit pictureShown();
}

void ProfitChartView::pointer_at(std::optional<QPointF> picture_point) {
  std::optional<leap_chart::GridCell> cell;
  if (picture_point && grid_)
    cell = leap_chart::hit_test(*grid_, picture_point->x(), picture_point->y());
  // The pointer leaving the chart leaves the keyboard's cell in place.
  if (!cell && cell_from_keys_) return;
  // Moves inside one cell end here, which spares a repaint. They also leave a cell chosen by keys
  // marked as such; a different cell under the pointer takes over.
  if (cell == cell_) return;
  cell_ = cell;
  cell_from_keys_ = false;
  update_readout();
  canvas_->update();
}

QString ProfitChartView::readout_text() const {
  if (!error_.isEmpty()) return error_;
  if (!setup_) return QStringLiteral("No chart yet.");
  if (!cell_ || !grid_) return zoom_ ? HINT_ZOOM : CHART_FIT_HINT;
  return cell_readout(*grid_, *cell_, setup_->total_cost);
}

void ProfitChartView::update_readout() {
  // The zoom on show: a step, or what fitting gives for the present size.
  zoom_level_->setText(zoom_text(display_zoom()));
  zoom_level_->setToolTip(zoom_ ? QString() : QStringLiteral("Fitted to the view"));
  const QString text = readout_text();
  // Too long for its line, a cell's reading keeps its price, date and profit whole.
  QString shown = text;
  if (cell_ && grid_ && setup_ && error_.isEmpty()) {
    // A shorter form is tried only if the one before is too wide; the brief one is used even if it
    // does not fit either.
    for (const ReadoutLength length : {ReadoutLength::without_share, ReadoutLength::brief}) {
      if (readout_->fontMetrics().horizontalAdvance(shown) <= readout_->width()) break;
      shown = cell_readout(*grid_, *cell_, setup_->total_cost, length);
    }
  }
  readout_->set_full_text(shown);
  // What a screen reader says for the chart: the cell it reads.
  setAccessibleDescription(text);
}

std::vector<std::uint8_t> ProfitChartView::png_for_saving() const {
  if (!setup_) return {};
  // The held file matches only the setup without a what-if. Otherwise the full chart is drawn at
  // scale 1.0 within this call, so the caller waits for it, and the saved picture depends neither
  // on the zoom nor on the size of the view.
  if (png_ && what_if_.is_none()) return *png_;
  const auto picture = leap_chart::render_profit_picture(*setup_, what_if_, 1.0, branding_);
  return leap_chart::encode_picture_png(picture.image);
}

}  // namespace leap_desktop

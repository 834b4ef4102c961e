#include "leap_desktop/profit_chart_view.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/messages.hpp"

namespace leap_desktop {
namespace {

// The chart's own size, at picture scale 1.
constexpr double CHART_WIDTH = 1840.0;
constexpr double CHART_HEIGHT = 1446.0;
constexpr std::array<double, 3> ZOOM_STEPS = {1.0, 1.5, 2.0};

const QString HINT_ZOOM =
    QStringLiteral("Point at a cell to read it. Drag to move; double-click or press 0 to fit.");

// The pixels in a QImage the painter blits without converting on every paint.
QImage to_qimage(leap_chart::RgbImage&& rgb) {
  auto* pixels = new std::vector<std::uint8_t>(std::move(rgb.rgb));
  const QImage packed(
      pixels->data(), rgb.width, rgb.height, rgb.width * 3, QImage::Format_RGB888,
      [](void* info) { delete static_cast<std::vector<std::uint8_t>*>(info); }, pixels);
  return packed.convertToFormat(QImage::Format_RGB32);
}

bool same_what_if(const leap_chart::WhatIf& a, const leap_chart::WhatIf& b) {
  return a.implied_vol == b.implied_vol && a.date_line == b.date_line;
}

}  // namespace

// The picture and the outlines of the row and column under the pointer.
class ChartCanvas final : public QWidget {
 public:
  explicit ChartCanvas(ProfitChartView* view) : QWidget(nullptr), view_(view) {
    setObjectName(QStringLiteral("profitChartCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QImage& picture = view_->picture_;
    if (picture.isNull()) {
      painter.setPen(palette().color(QPalette::PlaceholderText));
      const QString text =
          view_->error_.isEmpty() ? QStringLiteral("No chart yet.") : view_->error_;
      painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
      return;
    }
    const QRectF target = view_->picture_rect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    if (!view_->hovered_ || !view_->grid_) return;
    paint_cell_outline(painter, *view_->grid_, *view_->hovered_, target, picture.width());
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (drag_from_) {
      const QPoint moved = event->globalPosition().toPoint() - *drag_from_;
      drag_from_ = event->globalPosition().toPoint();
      auto* scroll = view_->scroll_;
      scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value() - moved.x());
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - moved.y());
    }
    view_->pointer_at(picture_point(event->position()));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !view_->zoom_) return QWidget::mousePressEvent(event);
    drag_from_ = event->globalPosition().toPoint();
    setCursor(Qt::ClosedHandCursor);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    drag_from_.reset();
    if (view_->zoom_) setCursor(Qt::OpenHandCursor);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    drag_from_.reset();
    view_->toggle_zoom_at(event->position());
  }

  void leaveEvent(QEvent*) override { view_->pointer_at(std::nullopt); }

  // The viewport changes size without the view doing so when scroll bars come and go.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    view_->request_picture();
  }

 private:
  // Canvas point to picture pixels of the picture on show.
  std::optional<QPointF> picture_point(QPointF point) const {
    const QImage& picture = view_->picture_;
    if (picture.isNull()) return std::nullopt;
    const QRectF target = view_->picture_rect();
    if (!target.contains(point)) return std::nullopt;
    const double pixels_per_point = picture.width() / target.width();
    return (point - target.topLeft()) * pixels_per_point;
  }

  ProfitChartView* view_;
  std::optional<QPoint> drag_from_;
};

ProfitChartView::ProfitChartView(std::string branding, QWidget* parent)
    : QWidget(parent),
      branding_(std::move(branding)),
      mailbox_(std::make_shared<CompletionMailbox>(this)) {
  setFocusPolicy(Qt::StrongFocus);

  canvas_ = new ChartCanvas(this);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("profitChartScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setWidget(canvas_);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  // The tab's own background around the picture, as around the fitted chart.
  scroll_->viewport()->setObjectName(QStringLiteral("profitChartViewport"));
  scroll_->setStyleSheet(
      QStringLiteral("#profitChartScroll, #profitChartViewport, #profitChartCanvas "
                     "{ background: transparent; }"));

  const ChartFoot foot =
      make_chart_foot(QStringLiteral("profitChartReadout"), QStringLiteral("profitChartZoom"));
  readout_ = foot.readout;
  readout_->setText(CHART_FIT_HINT);
  zoom_button_ = foot.zoom;
  zoom_button_->setCheckable(true);
  zoom_button_->setFocusPolicy(Qt::NoFocus);
  connect(zoom_button_, &QToolButton::toggled, this, [this](bool on) {
    if (on != zoom_.has_value()) set_zoom(on ? std::optional<double>(1.0) : std::nullopt);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scroll_, 1);
  layout->addLayout(foot.layout);
}

ProfitChartView::~ProfitChartView() {
  mailbox_->close();
}

void ProfitChartView::set_setup(const leap::LeapSetup& setup) {
  setup_ = setup;
  ++setup_serial_;
  what_if_ = {};
  hovered_.reset();
  request_picture();
}

void ProfitChartView::clear() {
  setup_.reset();
  picture_ = {};
  grid_.reset();
  hovered_.reset();
  error_.clear();
  pending_.reset();
  last_request_.reset();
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
  {
    const QSignalBlocker blocker(zoom_button_);
    zoom_button_->setChecked(zoom_.has_value());
  }
  canvas_->setCursor(zoom_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
  lay_out_canvas();
  update_readout();
  request_picture();
  emit zoomChanged();
}

void ProfitChartView::zoom_in() {
  for (const double step : ZOOM_STEPS) {
    if (!zoom_ || step > *zoom_ + 1e-9) return set_zoom(step);
  }
}

void ProfitChartView::zoom_out() {
  if (!zoom_) return;
  std::optional<double> lower;
  for (const double step : ZOOM_STEPS) {
    if (step < *zoom_ - 1e-9) lower = step;
  }
  set_zoom(lower);
}

void ProfitChartView::zoom_at(double zoom, QPointF chart_fraction) {
  set_zoom(zoom);
  const QRectF picture = picture_rect();
  const QSize room = scroll_->viewport()->size();
  scroll_->horizontalScrollBar()->setValue(
      int(std::lround(picture.left() + chart_fraction.x() * picture.width() - room.width() / 2.0)));
  scroll_->verticalScrollBar()->setValue(int(
      std::lround(picture.top() + chart_fraction.y() * picture.height() - room.height() / 2.0)));
}

void ProfitChartView::toggle_zoom_at(QPointF canvas_point) {
  zoom_keeping(zoom_ ? std::nullopt : std::optional<double>(1.0), canvas_point);
}

// Keeps the chart point under `canvas_point` under the pointer when zooming in.
void ProfitChartView::zoom_keeping(std::optional<double> zoom, QPointF canvas_point) {
  const QRectF before = picture_rect();
  const QPointF in_viewport = canvas_->mapTo(scroll_->viewport(), canvas_point);
  const double fx = before.width() > 0 ? (canvas_point.x() - before.left()) / before.width() : 0;
  const double fy = before.height() > 0 ? (canvas_point.y() - before.top()) / before.height() : 0;
  set_zoom(zoom);
  if (!zoom_) return;
  const QRectF after = picture_rect();
  scroll_->horizontalScrollBar()->setValue(
      int(std::lround(after.left() + fx * after.width() - in_viewport.x())));
  scroll_->verticalScrollBar()->setValue(
      int(std::lround(after.top() + fy * after.height() - in_viewport.y())));
}

void ProfitChartView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoom_in();
      break;
    case Qt::Key_Minus:
      zoom_out();
      break;
    case Qt::Key_0:
      set_zoom(std::nullopt);
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ProfitChartView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  request_picture();
}

void ProfitChartView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  request_picture();
}

double ProfitChartView::device_ratio() const {
  return std::max(1.0, devicePixelRatioF());
}

double ProfitChartView::display_zoom() const {
  if (zoom_) return *zoom_;
  // Fitted, the canvas never needs scroll bars: the room is the scroll area's whole inside, even
  // while bars from a zoom are still being taken away.
  const QSize room = scroll_->contentsRect().size();
  return std::max(0.0, std::min(room.width() / CHART_WIDTH, room.height() / CHART_HEIGHT));
}

double ProfitChartView::wanted_scale() const {
  return std::min(display_zoom() * device_ratio(), leap_chart::MAX_PICTURE_SCALE);
}

QRectF ProfitChartView::picture_rect() const {
  const double ratio = device_ratio();
  const double zoom = display_zoom();
  // Whole screen pixels, so that a picture drawn for this size is blitted one to one.
  const double width = std::round(CHART_WIDTH * zoom * ratio) / ratio;
  const double height = std::round(CHART_HEIGHT * zoom * ratio) / ratio;
  if (zoom_) return {0, 0, width, height};
  const double left = std::floor((canvas_->width() - width) / 2 * ratio) / ratio;
  const double top = std::floor((canvas_->height() - height) / 2 * ratio) / ratio;
  return {std::max(0.0, left), std::max(0.0, top), width, height};
}

void ProfitChartView::lay_out_canvas() {
  if (!zoom_) {
    canvas_->setMinimumSize(0, 0);
    canvas_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    scroll_->setWidgetResizable(true);
    return;
  }
  scroll_->setWidgetResizable(false);
  canvas_->setFixedSize(int(std::ceil(CHART_WIDTH * *zoom_)),
                        int(std::ceil(CHART_HEIGHT * *zoom_)));
}

void ProfitChartView::request_picture() {
  if (!setup_) return;
  const double scale = wanted_scale();
  if (scale < 0.05 || !isVisible()) return;
  Request request{setup_serial_, *setup_, what_if_, scale};
  if (last_request_ && last_request_->setup_serial == request.setup_serial &&
      same_what_if(last_request_->what_if, request.what_if) && last_request_->scale == scale) {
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
  if (rendering_ || !pending_) return;
  auto [request, generation] = std::move(*pending_);
  pending_.reset();
  start(std::move(request), generation);
}

void ProfitChartView::start(Request request, std::uint64_t generation) {
  rendering_ = true;
  ++renders_started_;
  struct Rendered {
    QImage image;
    leap_chart::ChartGrid grid;
  };
  run_detached(
      mailbox_,
      [request = std::move(request), branding = branding_]() {
        auto picture = leap_chart::render_profit_picture(request.setup, request.what_if,
                                                         request.scale, branding);
        return Rendered{to_qimage(std::move(picture.image)), std::move(picture.grid)};
      },
      [this, generation](std::optional<Rendered> rendered, std::exception_ptr error) {
        if (!rendered) return finish(generation, {}, std::nullopt, failure_text(error));
        finish(generation, std::move(rendered->image), std::move(rendered->grid), {});
      });
}

void ProfitChartView::finish(std::uint64_t generation, QImage image,
                             std::optional<leap_chart::ChartGrid> grid, const std::string& error) {
  rendering_ = false;
  if (pending_) {
    // A newer request waits: this picture is already out of date.
    auto [request, newer] = std::move(*pending_);
    pending_.reset();
    return start(std::move(request), newer);
  }
  if (generation != generation_) return;
  shown_generation_ = generation;
  if (!grid) {
    picture_ = {};
    grid_.reset();
    hovered_.reset();
    error_ = chart_not_drawn_text(QString::fromStdString(error));
  } else {
    image.setDevicePixelRatio(device_ratio());
    picture_ = std::move(image);
    grid_ = std::move(grid);
    error_.clear();
    if (hovered_ && (hovered_->row >= int(grid_->prices.size()) ||
                     hovered_->column >= int(grid_->columns.size()))) {
      hovered_.reset();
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
  if (cell == hovered_) return;
  hovered_ = cell;
  update_readout();
  canvas_->update();
}

void ProfitChartView::update_readout() {
  if (!error_.isEmpty()) return readout_->setText(error_);
  if (!setup_) return readout_->setText(QStringLiteral("No chart yet."));
  if (!hovered_ || !grid_) return readout_->setText(zoom_ ? HINT_ZOOM : CHART_FIT_HINT);
  const QString text = cell_readout(*grid_, *hovered_, setup_->total_cost);
  readout_->setText(text);
}

std::vector<std::uint8_t> ProfitChartView::png_for_saving() const {
  if (!setup_) return {};
  const auto picture = leap_chart::render_profit_picture(*setup_, what_if_, 1.0, branding_);
  return leap_chart::encode_picture_png(picture.image);
}

}  // namespace leap_desktop

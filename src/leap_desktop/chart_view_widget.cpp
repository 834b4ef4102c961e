#include "leap_desktop/chart_view_widget.hpp"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "leap_common/log.hpp"
#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"

namespace leap_desktop {
namespace {

// The width of the chart the grid describes, at picture scale 1.
constexpr double CHART_WIDTH = 1840.0;

}  // namespace

ChartView::ChartView(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  // The view follows the space it is given, never the size of the picture it shows.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

void ChartView::set_chart(std::vector<std::uint8_t> png) {
  chart_ = std::move(png);
  rescale();
}

void ChartView::set_grid(std::optional<leap_chart::ChartGrid> grid) {
  grid_ = std::move(grid);
  point_at(std::nullopt);
  update();
}

void ChartView::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  rescale();
}

void ChartView::moveEvent(QMoveEvent* event) {
  QLabel::moveEvent(event);
  rescale();
}

void ChartView::rescale() {
  if (!chart_ || chart_->empty()) return;
  // At one pixel per point this is the widget's size; otherwise its size in screen pixels.
  const double ratio = std::max(1.0, devicePixelRatioF());
  chart_view::RgbImage fitted;
  try {
    fitted = chart_view::fit_chart(
        *chart_, {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))});
  } catch (const std::exception& e) {
    // Runs inside the event loop, where nothing may be thrown; the picture on show stays.
    leap::warn("Chart could not be shown: %s", e.what());
    return;
  }
  // Rows of the scaled picture are packed, not padded to four bytes as QImage would assume.
  const QImage view(fitted.pixels.data(), fitted.width, fitted.height, fitted.width * 3,
                    QImage::Format_RGB888);
  shown_ = QPixmap::fromImage(view);
  shown_->setDevicePixelRatio(ratio);
  setPixmap(*shown_);
}

QRectF ChartView::picture_rect() const {
  if (!shown_) return {};
  const QSizeF size = shown_->deviceIndependentSize();
  // Where QLabel centres its pixmap.
  const QRect inside = contentsRect();
  return {inside.left() + std::floor((inside.width() - size.width()) / 2),
          inside.top() + std::floor((inside.height() - size.height()) / 2), size.width(),
          size.height()};
}

void ChartView::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hovered_ || !grid_ || !shown_) return;
  QPainter painter(this);
  paint_cell_outline(painter, *grid_, *hovered_, picture_rect(), CHART_WIDTH * grid_->scale);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  point_at(event->position());
  QLabel::mouseMoveEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
  point_at(std::nullopt);
  QLabel::leaveEvent(event);
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QRectF picture = picture_rect();
  if (event->button() != Qt::LeftButton || !picture.contains(event->position())) {
    return QLabel::mouseDoubleClickEvent(event);
  }
  const QPointF inside = event->position() - picture.topLeft();
  emit zoomRequested({inside.x() / picture.width(), inside.y() / picture.height()});
}

void ChartView::keyPressEvent(QKeyEvent* event) {
  if (shown_ && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
    emit zoomRequested({0.5, 0.5});
    return;
  }
  QLabel::keyPressEvent(event);
}

void ChartView::point_at(std::optional<QPointF> widget_point) {
  std::optional<leap_chart::GridCell> cell;
  const QRectF picture = picture_rect();
  if (widget_point && grid_ && picture.contains(*widget_point)) {
    // Widget points to the grid's pixels.
    const double per_point = CHART_WIDTH * grid_->scale / picture.width();
    const QPointF at = (*widget_point - picture.topLeft()) * per_point;
    cell = leap_chart::hit_test(*grid_, at.x(), at.y());
  }
  if (cell == hovered_) return;
  hovered_ = cell;
  update();
  emit hoveredCellChanged();
}

}  // namespace leap_desktop

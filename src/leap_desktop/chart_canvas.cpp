/*
 * Paints the chart picture inside a scroll area and turns mouse input into requests to the
 * ProfitChartView. The picture, grid, pointed cell and zoom state belong to the view and are read
 * afresh on each paint or event; the canvas itself only remembers where a drag has got to. When
 * zoomed, the price column and the heading band are painted again at the visible edges, and
 * pointer look-ups leave out the places they cover.
 */
#include "leap_desktop/chart_canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <leap_chart/leap_chart.hpp>

#include "leap_desktop/cell_pointing.hpp"
#include "leap_desktop/profit_chart_view.hpp"

namespace leap_desktop {

ChartCanvas::ChartCanvas(ProfitChartView* view) : QWidget(nullptr), view_(view) {
  setObjectName(QStringLiteral("profit_chart_canvas"));
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

// A scrolled canvas has a negative position: at (-120, -40) the visible part starts at (120, 40).
// Without a parent, the canvas's own size stands in for the viewport's.
QRect ChartCanvas::visible_part() const {
  return QRect(-pos(), parentWidget() ? parentWidget()->size() : size()).intersected(rect());
}

void ChartCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& picture = view_->picture_;
  const QRect visible = visible_part();
  if (picture.isNull()) {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QString text = view_->error_.isEmpty() ? QStringLiteral("No chart yet.") : view_->error_;
    painter.drawText(visible.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
  } else {
    const QRectF target = view_->picture_rect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    if (view_->grid_) {
      // The width in the grid's own coordinates, which needn't be that of the picture, so the
      // outline is scaled by this and not by picture.width().
      const double grid_width = leap_chart::CHART_WIDTH * view_->grid_->scale;
      if (view_->cell_) {
        paint_cell_outline(painter, *view_->grid_, *view_->cell_, target, grid_width);
      }
      // Painted after the outline, so that an outline scrolled under the fixed margins is hidden
      // by them.
      if (view_->zoom_) paint_fixed_margins(painter, target, visible);
    }
  }
  // The canvas never takes the focus itself; it shows the view's, around the visible part so that
  // the frame stays in sight when scrolled.
  if (view_->hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(visible).adjusted(1, 1, -1, -1));
  }
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (drag_from_) {
    // Global positions, because the canvas moves under the pointer while it scrolls and local ones
    // would move with it.
    const QPoint moved = event->globalPosition().toPoint() - *drag_from_;
    drag_from_ = event->globalPosition().toPoint();
    auto* scroll = view_->scroll_;
    // Subtracted, so the picture follows the hand: a drag 10 to the right lowers the scroll value
    // by 10.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value() - moved.x());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - moved.y());
  }
  view_->pointer_at(picture_point(event->position()));
}

void ChartCanvas::mousePressEvent(QMouseEvent* event) {
  view_->setFocus(Qt::MouseFocusReason);
  // Any button gives the view the focus, but only the left one starts a drag, and only when
  // zoomed.
  if (event->button() != Qt::LeftButton || !view_->zoom_) return QWidget::mousePressEvent(event);
  drag_from_ = event->globalPosition().toPoint();
  setCursor(Qt::ClosedHandCursor);
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  drag_from_.reset();
  if (view_->zoom_) setCursor(Qt::OpenHandCursor);
}

void ChartCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // Ends any drag before the zoom changes, so later moves don't scroll from an old position.
  drag_from_.reset();
  view_->toggle_zoom_at(event->position());
}

void ChartCanvas::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return event->ignore();  // the scroll area's
  // Only the direction counts, not the distance. A purely sideways turn gives 0: no zoom, but the
  // event is still accepted and so doesn't scroll.
  const int steps = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
  if (steps != 0) view_->wheel_zoom(steps, event->position());
  event->accept();
}

void ChartCanvas::leaveEvent(QEvent*) {
  view_->pointer_at(std::nullopt);
}

void ChartCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->request_picture();
}

// Turns a canvas position into grid coordinates, or nullopt where no chart cell can be meant: no
// picture or grid, outside the picture, or over a fixed margin.
std::optional<QPointF> ChartCanvas::picture_point(QPointF point) const {
  if (view_->picture_.isNull() || !view_->grid_) return std::nullopt;
  const QRectF target = view_->picture_rect();
  if (!target.contains(point)) return std::nullopt;
  if (view_->zoom_) {
    const QRect visible = visible_part();
    const auto [band_top, band_bottom] = view_->heading_band();
    // The fixed column hides the cells beneath it, so a point there mustn't pick one of them. The
    // conditions here and for the band match those in paint_fixed_margins and have to change with
    // them.
    if (visible.left() > 0 && point.x() < visible.left() + view_->price_column_width())
      return std::nullopt;
    if (visible.top() > band_top && point.y() < visible.top() + (band_bottom - band_top))
      return std::nullopt;
  }
  // The reverse of the scaling in paint_cell_outline: with a grid 1200 wide shown 600 wide, a
  // point 50 from the left edge becomes 100.
  const double per_point = leap_chart::CHART_WIDTH * view_->grid_->scale / target.width();
  return (point - target.topLeft()) * per_point;
}

void ChartCanvas::paint_fixed_margins(QPainter& painter, const QRectF& target,
                                      const QRect& visible) const {
  const QImage& picture = view_->picture_;
  // Source rectangles are in picture pixels and target rectangles in widget units; this converts
  // the second to the first.
  const double pixels_per_point = picture.width() / target.width();
  const double column = view_->price_column_width();
  const auto [band_top, band_bottom] = view_->heading_band();
  const double band = band_bottom - band_top;
  const QColor rule = palette().color(QPalette::Mid);
  painter.setPen(QPen(rule, 1));
  // Each margin is fixed only once its own place has scrolled out at the left or top; until then
  // the picture already shows it.
  const bool column_fixed = visible.left() > 0;
  const bool band_fixed = visible.top() > band_top;
  if (column_fixed) {
    const QRectF to(visible.left(), target.top(), column, target.height());
    painter.drawImage(to, picture, QRectF(0, 0, column * pixels_per_point, picture.height()));
    painter.drawLine(to.topRight(), to.bottomRight());
  }
  if (band_fixed) {
    const QRectF to(target.left(), visible.top(), target.width(), band);
    painter.drawImage(to, picture,
                      QRectF(0, (band_top - target.top()) * pixels_per_point, picture.width(),
                             band * pixels_per_point));
    painter.drawLine(to.bottomLeft(), to.bottomRight());
  }
  // Comes last: the band just drawn scrolls sideways and has covered the top of the fixed column,
  // so the corner is restored from the picture's own.
  if (column_fixed && band_fixed) {
    const QRectF to(visible.left(), visible.top(), column, band);
    painter.drawImage(to, picture,
                      QRectF(0, (band_top - target.top()) * pixels_per_point,
                             column * pixels_per_point, band * pixels_per_point));
  }
}

}  // namespace leap_desktop

#ifndef LEAP_DESKTOP_CHART_CANVAS_HPP
#define LEAP_DESKTOP_CHART_CANVAS_HPP

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>
#include <optional>

class QPainter;

namespace leap_desktop {

class ProfitChartView;

// Inside ProfitChartView's scroll area: paints the picture on show, the outlines of the cell
// read, the fixed margins while zoomed and the focus frame, and hands the pointer to the view.
class ChartCanvas final : public QWidget {
 public:
  explicit ChartCanvas(ProfitChartView* view);

  // The part of the canvas the scroll area shows, in canvas coordinates.
  QRect visible_part() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The viewport changes size without the view doing so when scroll bars come and go.
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Canvas point to the grid's pixels, or nothing off the picture or under a fixed margin.
  std::optional<QPointF> picture_point(QPointF point) const;
  // The price column and the date headings, copied from the picture to the edges of what is
  // in view once they would scroll out of it.
  void paint_fixed_margins(QPainter& painter, const QRectF& target, const QRect& visible) const;

  ProfitChartView* view_;
  std::optional<QPoint> drag_from_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CHART_CANVAS_HPP

#ifndef LEAP_DESKTOP_CHART_VIEW_WIDGET_HPP
#define LEAP_DESKTOP_CHART_VIEW_WIDGET_HPP

#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <leap_chart/profit_picture.hpp>
#include <optional>
#include <vector>

namespace leap_desktop {

// Shows a chart PNG centred and fitted to the widget's size (12 pixels of margin, at least
// 300 x 300, aspect kept, never enlarged), scaled anew from the PNG at every change of its size
// or position. Shows nothing before the first chart. On a screen with more than one pixel per
// point, the fitted size is taken in the screen's own pixels, so the chart stays sharp.
//
// With the chart's grid (in the 1840-pixel chart's pixels), the row and column under the
// pointer are outlined; a double-click or "+" asks for the chart at its own size.
class ChartView final : public QLabel {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);

  // Keeps `png` as the only full-size copy and shows it.
  void set_chart(std::vector<std::uint8_t> png);
  const std::optional<std::vector<std::uint8_t>>& chart() const { return chart_; }
  // The scaled picture on show.
  const std::optional<QPixmap>& shown() const { return shown_; }

  // The grid of the chart now held, for pointing at cells; nothing turns pointing off.
  void set_grid(std::optional<leap_chart::ChartGrid> grid);
  const std::optional<leap_chart::ChartGrid>& grid() const { return grid_; }
  std::optional<leap_chart::GridCell> hovered_cell() const { return hovered_; }
  // Where the picture on show lies in the widget, in its logical pixels; empty without one.
  QRectF picture_rect() const;

 signals:
  void hoveredCellChanged();
  // The chart at its own size, centred on this point (fractions of its width and height).
  void zoomRequested(QPointF chart_fraction);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void rescale();
  void point_at(std::optional<QPointF> widget_point);

  std::optional<std::vector<std::uint8_t>> chart_;
  std::optional<QPixmap> shown_;
  std::optional<leap_chart::ChartGrid> grid_;
  std::optional<leap_chart::GridCell> hovered_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CHART_VIEW_WIDGET_HPP

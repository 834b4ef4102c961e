#ifndef LEAP_DESKTOP_CHART_VIEW_WIDGET_HPP
#define LEAP_DESKTOP_CHART_VIEW_WIDGET_HPP

#include <QLabel>
#include <QPixmap>
#include <cstdint>
#include <optional>
#include <vector>

namespace leap_desktop {

// Shows a chart PNG centred and fitted to the widget's size (12 pixels of margin, at least
// 300 x 300, aspect kept, never enlarged), scaled anew from the PNG at every change of its size
// or position. Shows nothing before the first chart.
class ChartView final : public QLabel {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);

  // Keeps `png` as the only full-size copy and shows it.
  void set_chart(std::vector<std::uint8_t> png);
  const std::optional<std::vector<std::uint8_t>>& chart() const { return chart_; }
  // The scaled picture on show.
  const std::optional<QPixmap>& shown() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void rescale();

  std::optional<std::vector<std::uint8_t>> chart_;
  std::optional<QPixmap> shown_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CHART_VIEW_WIDGET_HPP

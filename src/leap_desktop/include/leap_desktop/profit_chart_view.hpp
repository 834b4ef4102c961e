#ifndef LEAP_DESKTOP_PROFIT_CHART_VIEW_HPP
#define LEAP_DESKTOP_PROFIT_CHART_VIEW_HPP

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;

namespace leap_desktop {

class CompletionMailbox;
class ChartCanvas;

// The profit chart of a setup, drawn for the space it has (or at a zoom), with a readout of the
// cell under the pointer. Pictures are drawn on a worker: one at a time, and of several requests
// made meanwhile only the newest is drawn and shown.
//
// Children: "profitChartScroll" (QScrollArea), "profitChartCanvas" (the picture, takes the
// pointer), "profitChartReadout" (QLabel under the chart), "profitChartZoom" (checkable
// QToolButton: on is 100 %). Keys: + zooms in, - zooms out, 0 fits.
class ProfitChartView : public QWidget {
  Q_OBJECT

 public:
  // `branding` is drawn at the foot of the chart, as build_profit_chart draws it.
  explicit ProfitChartView(std::string branding, QWidget* parent = nullptr);
  ~ProfitChartView() override;

  void set_setup(const leap::LeapSetup& setup);
  void clear();
  void set_what_if(const leap_chart::WhatIf& what_if);
  const leap_chart::WhatIf& what_if() const { return what_if_; }

  // Zoom as picture pixels per pixel of the 1840-pixel chart, or nothing to fit the view.
  std::optional<double> zoom() const { return zoom_; }
  void set_zoom(std::optional<double> zoom);
  void zoom_in();
  void zoom_out();
  // Zooms and scrolls so that the chart's point at `chart_fraction` (0..1 of its width and
  // height) is in the middle of the view, or as near as the scroll range allows.
  void zoom_at(double zoom, QPointF chart_fraction);

  // The picture on show (its device pixel ratio set) and its grid; null without a picture.
  const QImage& picture() const { return picture_; }
  const leap_chart::ChartGrid* grid() const;
  // The newest request, and the request whose picture is on show.
  std::uint64_t generation() const { return generation_; }
  std::uint64_t shown_generation() const { return shown_generation_; }
  int renders_started() const { return renders_started_; }

  // What is on show drawn at full size (1840 x 1446) as a PNG file; without a what-if these are
  // build_profit_chart's bytes. Empty without a setup. Draws on the calling thread.
  std::vector<std::uint8_t> png_for_saving() const;

  // Where the picture lies on "profitChartCanvas", in its logical pixels.
  QRectF picture_rect() const;

  // The cell under the pointer, if any.
  std::optional<leap_chart::GridCell> hovered_cell() const { return hovered_; }

 signals:
  // A new picture is on show.
  void pictureShown();
  void zoomChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class ChartCanvas;
  struct Request {
    std::uint64_t setup_serial = 0;
    leap::LeapSetup setup;
    leap_chart::WhatIf what_if;
    double scale = 1.0;
  };
  void request_picture();
  void start_pending();
  void start(Request request, std::uint64_t generation);
  void finish(std::uint64_t generation, QImage image, std::optional<leap_chart::ChartGrid> grid,
              const std::string& error);
  void lay_out_canvas();
  double device_ratio() const;
  // Logical pixels per pixel of the 1840-pixel chart: the zoom, or what fits the viewport.
  double display_zoom() const;
  // Picture pixels per chart pixel for the screen's pixels; 0 when there is no room.
  double wanted_scale() const;

  // Canvas-side notifications.
  void pointer_at(std::optional<QPointF> picture_point);
  void update_readout();
  void toggle_zoom_at(QPointF canvas_point);
  void zoom_keeping(std::optional<double> zoom, QPointF canvas_point);

  std::string branding_;
  std::optional<leap::LeapSetup> setup_;
  std::uint64_t setup_serial_ = 0;
  leap_chart::WhatIf what_if_;
  std::optional<double> zoom_;

  QImage picture_;
  std::optional<leap_chart::ChartGrid> grid_;
  std::optional<leap_chart::GridCell> hovered_;
  QString error_;

  std::uint64_t generation_ = 0;
  std::uint64_t shown_generation_ = 0;
  int renders_started_ = 0;
  bool rendering_ = false;
  bool start_queued_ = false;
  std::optional<Request> last_request_;
  std::optional<std::pair<Request, std::uint64_t>> pending_;
  std::shared_ptr<CompletionMailbox> mailbox_;

  QScrollArea* scroll_ = nullptr;
  ChartCanvas* canvas_ = nullptr;
  QLabel* readout_ = nullptr;
  QToolButton* zoom_button_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_PROFIT_CHART_VIEW_HPP

#ifndef LEAP_DESKTOP_PROFIT_CHART_VIEW_HPP
#define LEAP_DESKTOP_PROFIT_CHART_VIEW_HPP

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace leap_desktop {

class ChartCanvas;
class CompletionMailbox;
class StatusLine;

// The zoom steps, as logical pixels per pixel of the 1840-pixel chart; "fit" stands before them.
inline constexpr std::array<double, 5> CHART_ZOOM_STEPS = {0.5, 0.75, 1.0, 1.5, 2.0};

// The one view of the profit chart. Fitted, it shows the chart at the size the fit rules give (a
// box 12 pixels smaller than the view, at least 300 x 300, aspect kept, never enlarged), laid out
// for that size so that its figures stay legible, calculated or what-if alike; zoomed, the full
// chart drawn at the scale needed. Pictures are drawn on a worker. Either way one picture is on
// show, with its grid for reading cells; of several requests made while a worker draws, only the
// newest is drawn. Sizes are taken in the screen's own pixels, so the chart stays sharp at any
// scaling.
//
// Reading: the cell under the pointer, or the cell cursor moved by the arrow keys (Home/End:
// first/last date; Page Up/Down: five prices), is outlined and read in the readout, which is also
// the view's accessible description. Zoom: +, - and 0, Ctrl+wheel and the buttons step through
// fit, 50, 75, 100, 150 and 200 %, keeping the chart point under the pointer (or the cell
// cursor) in place; double-click toggles fit and 100 %. Zoomed, the price column and the date
// headings stay at the view's edges.
//
// Children: "profit_chart_scroll" (QScrollArea), "profit_chart_canvas" (the picture, takes the
// pointer), "profit_chart_readout" (StatusLine), "profit_chart_zoom_out",
// "profit_chart_zoom_level", "profit_chart_zoom_in", "profit_chart_zoom_fit".
class ProfitChartView : public QWidget {
  Q_OBJECT

 public:
  // `branding` is drawn at the foot of charts drawn anew, as build_profit_chart draws it.
  explicit ProfitChartView(std::string branding, QWidget* parent = nullptr);
  ~ProfitChartView() override;

  // A calculated chart: `png` as build_profit_chart drew it for `setup`. Fitted, this is what
  // the view shows; any what-if, zoom and cell cursor end.
  void set_chart(std::shared_ptr<const std::vector<std::uint8_t>> png,
                 const leap::LeapSetup& setup);
  // A setup without a PNG: every picture is drawn anew. Any what-if, zoom and cursor end.
  void set_setup(const leap::LeapSetup& setup);
  void clear();
  const std::shared_ptr<const std::vector<std::uint8_t>>& chart_bytes() const { return png_; }
  const std::optional<leap::LeapSetup>& setup() const { return setup_; }

  void set_what_if(const leap_chart::WhatIf& what_if);
  const leap_chart::WhatIf& what_if() const { return what_if_; }

  // The zoom, or nothing when fitted.
  std::optional<double> zoom() const { return zoom_; }
  void set_zoom(std::optional<double> zoom);
  // One step up or down, keeping the cell cursor (or the middle of the view) in place.
  void zoom_in();
  void zoom_out();

  // The picture on show (its device pixel ratio set) and its grid; null without a picture.
  const QImage& picture() const { return picture_; }
  const leap_chart::ChartGrid* grid() const;
  // The texts the fitted picture on show drew, with their sizes and places; empty when zoomed.
  const std::vector<leap_chart::DrawnText>& drawn_texts() const { return texts_; }
  // Whether the picture on show is the calculated chart fitted to the view (laid out for its
  // box), rather than a what-if or a zoom.
  bool showing_held_png() const { return shown_from_png_; }
  // The newest request, and the request whose picture is on show.
  std::uint64_t generation() const { return generation_; }
  std::uint64_t shown_generation() const { return shown_generation_; }
  int renders_started() const { return renders_started_; }

  // What is on show at full size (1840 x 1446) as a PNG file: the calculated bytes without a
  // what-if, else the what-if drawn (on the calling thread). Empty without a setup.
  std::vector<std::uint8_t> png_for_saving() const;

  // Where the picture lies on "profit_chart_canvas", in its logical pixels.
  QRectF picture_rect() const;
  // The size, in screen pixels, of the fitted picture for the view's present size.
  QSize fitted_picture_size() const;

  // The cell read: under the pointer, or the cell cursor.
  std::optional<leap_chart::GridCell> hovered_cell() const { return cell_; }
  // The whole text of the readout, however much of it fits.
  QString readout_text() const;

 signals:
  // A new picture is on show.
  void pictureShown();
  void zoomChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class ChartCanvas;
  struct Request {
    std::uint64_t setup_serial = 0;
    leap::LeapSetup setup;
    leap_chart::WhatIf what_if;
    double scale = 1.0;  // zoomed: picture pixels per chart pixel
    QSize fit;           // fitted: the picture's size, laid out for it; empty when zoomed
    double ratio = 1.0;  // screen pixels per point
  };
  struct Shown;
  void new_setup(const leap::LeapSetup& setup);
  void request_picture();
  void start_pending();
  void start(Request request, std::uint64_t generation);
  void finish(std::uint64_t generation, std::optional<Shown> shown, const std::string& error);
  void lay_out_canvas();
  void place_foot(bool readout_above);
  double device_ratio() const;
  // Logical pixels per pixel of the 1840-pixel chart: the zoom, or what fits the view.
  double display_zoom() const;
  double fitted_zoom() const;

  // Canvas-side notifications.
  void pointer_at(std::optional<QPointF> picture_point);
  void update_readout();
  void toggle_zoom_at(QPointF canvas_point);
  void zoom_keeping(std::optional<double> zoom, QPointF canvas_point);
  void wheel_zoom(int steps, QPointF canvas_point);
  // Where a zoom from the keyboard or the buttons keeps its point: the cell cursor, or the
  // middle of the view.
  QPointF zoom_anchor() const;
  std::optional<double> step_up() const;
  std::optional<double> step_down() const;
  void move_cursor(int rows, int columns, bool to_first_column, bool to_last_column);
  void scroll_to_cell(leap_chart::GridCell cell);
  // The cell's rectangle on the canvas, in logical pixels.
  QRectF cell_rect(leap_chart::GridCell cell) const;
  // Fixed margins while zoomed: the price column's width and the date headings' band, in
  // logical pixels of the canvas.
  double price_column_width() const;
  std::pair<double, double> heading_band() const;

  std::string branding_;
  std::optional<leap::LeapSetup> setup_;
  std::shared_ptr<const std::vector<std::uint8_t>> png_;
  std::uint64_t setup_serial_ = 0;
  leap_chart::WhatIf what_if_;
  std::optional<double> zoom_;

  QImage picture_;
  bool shown_from_png_ = false;
  std::optional<leap_chart::ChartGrid> grid_;
  std::vector<leap_chart::DrawnText> texts_;
  std::optional<leap_chart::GridCell> cell_;
  bool cell_from_keys_ = false;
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
  StatusLine* readout_ = nullptr;
  QToolButton* zoom_out_ = nullptr;
  QLabel* zoom_level_ = nullptr;
  QToolButton* zoom_in_ = nullptr;
  QToolButton* zoom_fit_ = nullptr;
  QGridLayout* foot_ = nullptr;
  bool readout_above_ = false;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_PROFIT_CHART_VIEW_HPP

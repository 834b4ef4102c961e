#ifndef LEAP_CHART_DETAIL_CANVAS_HPP
#define LEAP_CHART_DETAIL_CANVAS_HPP

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "leap_chart_detail/font.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

// Read-only pixels of a canvas: rows of 32-bit native-endian words 0x00RRGGBB.
struct PixelView {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes from one row to the next
};

// An 8-bit RGB drawing surface filled with one background colour. Drawing coordinates are
// multiplied by `scale` on the way to the `width` x `height` pixels.
class Canvas {
 public:
  Canvas(int width, int height, Rgb background, double scale = 1.0);

  int width() const { return width_; }
  int height() const { return height_; }

  // A cell between whole-pixel corners, filled and outlined in white 2 pixels wide: the outline
  // straddles the edges, so neighbouring cells part by a 2-pixel line.
  void draw_cell(int left, int top, int right, int bottom, Rgb fill);

  // An outline `line_width` wide lying on the rectangle's edges, one pixel outside them and the
  // rest inside: over the white lines that part the cells and into the cells' own edge.
  void draw_frame(int left, int top, int right, int bottom, int line_width, Rgb ink);

  void draw_text(const ChartFont& font, std::string_view utf8, double x, double y, Rgb ink);

  // The finished pixels; throws std::runtime_error when drawing failed.
  PixelView pixels();

  // The finished pixels as packed 8-bit RGB rows, made in place in the canvas's own memory (the
  // buffer keeps its larger capacity): no second image-sized allocation. Ends the canvas; throws
  // std::runtime_error when drawing failed.
  std::vector<std::uint8_t> take_rgb() &&;

 private:
  int width_;
  int height_;
  int stride_;
  // Native-endian words 0x00RRGGBB, filled with the background here: a surface that cairo
  // allocates is cleared first, which costs as much again.
  std::vector<std::uint8_t> pixels_;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context_;
};

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_CANVAS_HPP

#include "leap_chart/canvas.hpp"

#include <stdexcept>
#include <string>

namespace leap_chart {
namespace {

constexpr double kOutlineWidth = 2.0;
constexpr Rgb kOutline{255, 255, 255};

void set_source(cairo_t* context, Rgb colour) {
  cairo_set_source_rgb(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void check(cairo_status_t status) {
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("profit chart: ") + cairo_status_to_string(status));
  }
}

}  // namespace

Canvas::Canvas(int width, int height, Rgb background)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
               &cairo_surface_destroy),
      context_(cairo_create(surface_.get()), &cairo_destroy) {
  check(cairo_surface_status(surface_.get()));
  check(cairo_status(context_.get()));
  set_source(context_.get(), background);
  cairo_paint(context_.get());
  cairo_set_line_width(context_.get(), kOutlineWidth);
}

void Canvas::draw_cell(int left, int top, int right, int bottom, Rgb fill) {
  cairo_t* context = context_.get();
  cairo_rectangle(context, left, top, right - left, bottom - top);
  set_source(context, fill);
  cairo_fill_preserve(context);
  set_source(context, kOutline);
  cairo_stroke(context);
}

void Canvas::draw_text(const ChartFont& font, std::string_view utf8, double x, double y, Rgb ink) {
  font.draw(context_.get(), utf8, x, y, ink);
}

PixelView Canvas::pixels() {
  check(cairo_status(context_.get()));
  cairo_surface_flush(surface_.get());
  return {cairo_image_surface_get_data(surface_.get()), width_, height_,
          cairo_image_surface_get_stride(surface_.get())};
}

}  // namespace leap_chart

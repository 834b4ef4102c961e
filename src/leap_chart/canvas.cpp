#include "leap_chart/canvas.hpp"

#include <algorithm>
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

Canvas::Canvas(int width, int height, Rgb background, double scale)
    : width_(width),
      height_(height),
      pixels_(
          static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) / 4) *
              std::max(height, 0),
          std::uint32_t{background.red} << 16 | std::uint32_t{background.green} << 8 |
              background.blue),
      surface_(cairo_image_surface_create_for_data(
                   reinterpret_cast<unsigned char*>(pixels_.data()), CAIRO_FORMAT_RGB24, width,
                   height, cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)),
               &cairo_surface_destroy),
      context_(cairo_create(surface_.get()), &cairo_destroy) {
  check(cairo_surface_status(surface_.get()));
  check(cairo_status(context_.get()));
  if (scale != 1.0) cairo_scale(context_.get(), scale, scale);
}

void Canvas::draw_cell(int left, int top, int right, int bottom, Rgb fill) {
  // A 2-pixel stroke on the edges covers one pixel on each side of them: drawn here as a white
  // rectangle one pixel larger all round with the fill one pixel smaller on top, two of cairo's
  // fastest fills.
  cairo_t* context = context_.get();
  const int half = static_cast<int>(kOutlineWidth) / 2;
  cairo_rectangle(context, left - half, top - half, right - left + 2 * half,
                  bottom - top + 2 * half);
  set_source(context, kOutline);
  cairo_fill(context);
  if (right - left > 2 * half && bottom - top > 2 * half) {
    cairo_rectangle(context, left + half, top + half, right - left - 2 * half,
                    bottom - top - 2 * half);
    set_source(context, fill);
    cairo_fill(context);
  }
}

void Canvas::draw_frame(int left, int top, int right, int bottom, int line_width, Rgb ink) {
  cairo_t* context = context_.get();
  const double inset = line_width / 2.0 - 1.0;
  cairo_rectangle(context, left + inset, top + inset, right - left - 2 * inset,
                  bottom - top - 2 * inset);
  set_source(context, ink);
  cairo_set_line_width(context, line_width);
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

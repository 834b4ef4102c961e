/*
 * Paints rectangles, frames and text through cairo into a pixel buffer that the canvas owns, and
 * hands it out as a view or as packed RGB bytes. The constructor fills the background, wraps the
 * buffer in a surface and checks both cairo objects. The draw methods report nothing themselves:
 * cairo keeps an error in the context, and pixels() throws for it later. take_rgb() passes through
 * pixels() too, then gives the buffer away, so it has to be the last call on a canvas.
 */
#include "leap_chart_detail/canvas.hpp"

#include <algorithm>
#include <cstring>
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

// For a width it cannot handle cairo gives a stride of -1. Clamping that and a negative height to
// 0 keeps the buffer size from wrapping round, and the status checks in the body then throw.
Canvas::Canvas(int width, int height, Rgb background, double scale)
    : width_(width),
      height_(height),
      stride_(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)),
      pixels_(static_cast<std::size_t>(std::max(stride_, 0)) * std::max(height, 0)),
      surface_(nullptr, &cairo_surface_destroy),
      context_(nullptr, &cairo_destroy) {
  // RGB24 keeps a pixel in a native-endian 32-bit word with red in bits 16 to 23, so filling by
  // words suits either byte order: {247, 249, 252} becomes 0x00F7F9FC.
  const std::uint32_t word =
      std::uint32_t{background.red} << 16 | std::uint32_t{background.green} << 8 | background.blue;
  // operator new's alignment suits the words.
  auto* words = reinterpret_cast<std::uint32_t*>(pixels_.data());
  std::fill(words, words + pixels_.size() / 4, word);
  surface_.reset(cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_RGB24, width,
                                                     height, stride_));
  context_.reset(cairo_create(surface_.get()));
  // cairo returns objects in an error state rather than null, so both can be created before either
  // is checked. A throw here still releases them through the members.
  check(cairo_surface_status(surface_.get()));
  check(cairo_status(context_.get()));
  // Callers go on passing unscaled coordinates, while width_ and height_ count real pixels.
  if (scale != 1.0) cairo_scale(context_.get(), scale, scale);
}

void Canvas::draw_cell(int left, int top, int right, int bottom, Rgb fill) {
  // A 2-pixel stroke on the edges covers one pixel on each side of them: drawn here as a white
  // rectangle one pixel larger all round with the fill one pixel smaller on top, two of cairo's
  // fastest fills.
  cairo_t* context = context_.get();
  // With half at 1, a cell from (10, 10) to (100, 60) is white from (9, 9) to (101, 61) and filled
  // from (11, 11) to (99, 59).
  const int half = static_cast<int>(kOutlineWidth) / 2;
  cairo_rectangle(context, left - half, top - half, right - left + 2 * half,
                  bottom - top + 2 * half);
  set_source(context, kOutline);
  cairo_fill(context);
  // A cell of 2 pixels or less in either direction stays all outline; cairo would still paint a
  // rectangle of negative size.
  if (right - left > 2 * half && bottom - top > 2 * half) {
    cairo_rectangle(context, left + half, top + half, right - left - 2 * half,
                    bottom - top - 2 * half);
    set_source(context, fill);
    cairo_fill(context);
  }
}

void Canvas::draw_frame(int left, int top, int right, int bottom, int line_width, Rgb ink) {
  cairo_t* context = context_.get();
  // The inset leaves the stroke's outer edge 1 pixel outside the given edges, level with the
  // cells' outlines: a width of 3 gives 0.5 and covers left - 1 to left + 2.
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

std::vector<std::uint8_t> Canvas::take_rgb() && {
  // Called for its status check and flush, which must come before the surface is dropped.
  pixels();
  context_.reset();
  surface_.reset();
  // Each 3-byte pixel lands at or before its own word, which was read first, and before the next.
  std::uint8_t* out = pixels_.data();
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * stride_;
    for (int x = 0; x < width_; ++x) {
      std::uint32_t word;
      std::memcpy(&word, row + 4 * x, sizeof word);
      *out++ = static_cast<std::uint8_t>(word >> 16);
      *out++ = static_cast<std::uint8_t>(word >> 8);
      *out++ = static_cast<std::uint8_t>(word);
    }
  }
  pixels_.resize(static_cast<std::size_t>(width_) * height_ * 3);
  // A member is not moved from implicitly, so without std::move this would copy the buffer.
  return std::move(pixels_);
}

// The view points into the canvas's own buffer and is valid only while the canvas lives and still
// holds it.
PixelView Canvas::pixels() {
  check(cairo_status(context_.get()));
  cairo_surface_flush(surface_.get());
  return {cairo_image_surface_get_data(surface_.get()), width_, height_,
          cairo_image_surface_get_stride(surface_.get())};
}

}  // namespace leap_chart

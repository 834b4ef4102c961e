/*
 * Renders a profit picture to RGB pixels together with the grid that locates its cells, and
 * encodes such pixels as PNG. Both halves of a picture come from one plan and one scale, so the
 * edges describe the drawing they accompany. Encoding is a separate step that needs only the
 * image.
 */
#include "leap_chart_detail/picture_render.hpp"

#include <stdexcept>

#include "leap_chart_detail/picture_grid.hpp"
#include "leap_chart_detail/png_encoder.hpp"
#include "leap_chart_detail/setup_date.hpp"

namespace leap_chart {
const ChartFonts& _shared_system_fonts() {
  // Initialised once even when threads race to the first call; the object is never deleted, so no
  // destructor runs at exit.
  static const ChartFonts* const fonts = new ChartFonts(_load_fonts(_system_font_finder()));
  return *fonts;
}

ProfitPicture _render_profit_picture(const leap::LeapSetup& setup, const WhatIf& what_if,
                                     double scale, std::string_view branding, Date today,
                                     const ChartFonts& fonts) {
  _check_scale(scale);
  const PicturePlan plan = _plan_picture(setup, what_if, today);
  Canvas canvas = _draw_chart(plan.setup, branding, plan.grid, fonts, plan.marks, scale);
  // Braced initialisers are evaluated left to right, so the size is read before take_rgb ends the
  // canvas.
  RgbImage image{canvas.width(), canvas.height(), std::move(canvas).take_rgb()};
  return {std::move(image), _chart_grid(plan, scale)};
}

ProfitPicture render_profit_picture(const leap::LeapSetup& setup, const WhatIf& what_if,
                                    double scale, std::string_view branding,
                                    std::optional<std::chrono::year_month_day> today) {
  return _render_profit_picture(setup, what_if, scale, branding,
                                today.value_or(_setup_today(setup)), _shared_system_fonts());
}

std::vector<std::uint8_t> encode_picture_png(const RgbImage& image) {
  // The sign tests come first because a negative size would wrap when cast to size_t.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    throw std::invalid_argument("profit chart: the picture's pixels do not fill its size");
  }
  // The encoder reads cairo's layout: native-endian words 0x00RRGGBB.
  std::vector<std::uint32_t> words(static_cast<std::size_t>(image.width) * image.height);
  const std::uint8_t* in = image.rgb.data();
  for (std::uint32_t& word : words) {
    // Bytes 0x12, 0x34, 0x56 become 0x00123456, whatever the machine's byte order.
    word = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    in += 3;
  }
  return _encode_png({reinterpret_cast<const std::uint8_t*>(words.data()), image.width,
                      image.height, image.width * 4});
}

}  // namespace leap_chart

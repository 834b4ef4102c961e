#ifndef LEAP_CHART_DETAIL_BUILTIN_FONT_HPP
#define LEAP_CHART_DETAIL_BUILTIN_FONT_HPP

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace leap_chart {

// The font drawn when no font file loads: a 5 x 7 pixel design of our own with two-row
// descenders, covering printable ASCII and the dashes, bullet and left arrow of the chart. Every
// design pixel is drawn as a square of BUILTIN_PIXEL device pixels so that the text stays legible
// on a chart 1840 pixels wide; the requested font sizes do not apply to it.
inline constexpr int BUILTIN_PIXEL = 2;
// Five design columns and one device pixel apart, so that "$150.00  ← now" ends before the cells.
inline constexpr int BUILTIN_ADVANCE = 5 * BUILTIN_PIXEL + 1;
// One empty design row above the capitals.
inline constexpr int BUILTIN_ASCENT = 8 * BUILTIN_PIXEL;
inline constexpr int BUILTIN_GLYPH_ROWS = 9;

// Design rows from the top of the capitals down; bit 4 is the leftmost of the five columns.
struct BuiltinGlyph {
  std::array<std::uint8_t, BUILTIN_GLYPH_ROWS> rows{};
};

// The glyph of a code point; a hollow box for one the font lacks.
const BuiltinGlyph& _builtin_glyph(char32_t code_point);
bool _builtin_has_glyph(char32_t code_point);

// An inked rectangle in device pixels; x from where the text's first advance begins, y from the
// ascender line.
struct InkRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const InkRect&, const InkRect&) = default;
};

// The ink of a UTF-8 text in the built-in font, one rectangle per horizontal run of pixels.
std::vector<InkRect> _builtin_ink(std::string_view utf8);

// Width of the ink's bounding box (0 for a text without ink).
int _builtin_text_width(std::string_view utf8);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_BUILTIN_FONT_HPP

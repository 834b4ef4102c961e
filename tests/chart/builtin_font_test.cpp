/*
 * Checks the built-in font at two levels: the glyph bitmaps, read row by row, and the ink
 * rectangles and text widths laid out from them. Expected positions are written in BUILTIN_PIXEL,
 * BUILTIN_ADVANCE and BUILTIN_ASCENT, so they follow a change of scale but not a change of glyph
 * shape. Characters without a glyph, and bytes that are not valid UTF-8, have to come out as a
 * visible box instead of vanishing or failing.
 */
#include "leap_chart_detail/builtin_font.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace leap_chart {
namespace {

// A row is a bit mask, so one nonzero row is enough to show that something is drawn.
bool has_ink(const BuiltinGlyph& glyph) {
  for (auto row : glyph.rows) {
    if (row != 0) return true;
  }
  return false;
}

TEST(BuiltinFont, CoversPrintableAsciiWithDistinctGlyphs) {
  std::set<std::vector<std::uint8_t>> shapes;
  // Space is left out because it is the one printable character without ink; it is checked after
  // the loop. From 0x21 to 0x7E there are 94 characters.
  for (char32_t code_point = U'!'; code_point <= U'~'; ++code_point) {
    ASSERT_TRUE(_builtin_has_glyph(code_point)) << static_cast<char>(code_point);
    const BuiltinGlyph& glyph = _builtin_glyph(code_point);
    EXPECT_TRUE(has_ink(glyph)) << static_cast<char>(code_point);
    // A glyph is five pixels wide, so a row may use just its low five bits and has to stay below
    // 32.
    for (auto row : glyph.rows) EXPECT_LT(row, 1 << 5) << static_cast<char>(code_point);
    // The set drops equal bitmaps, so its final size reaches 94 only if no two glyphs look the
    // same.
    shapes.emplace(glyph.rows.begin(), glyph.rows.end());
  }
  EXPECT_EQ(shapes.size(), 94u) << "two characters share a glyph";
  EXPECT_TRUE(_builtin_has_glyph(U' '));
  EXPECT_FALSE(has_ink(_builtin_glyph(U' ')));
}

TEST(BuiltinFont, HasTheChartsDashesBulletAndArrow) {
  for (char32_t code_point : {U'\u2014', U'\u2013', U'\u2022', U'\u2190'}) {
    EXPECT_TRUE(_builtin_has_glyph(code_point)) << static_cast<unsigned>(code_point);
    EXPECT_TRUE(has_ink(_builtin_glyph(code_point)));
  }
}

TEST(BuiltinFont, DrawsAVisibleBoxForCharactersItLacks) {
  const BuiltinGlyph& box = _builtin_glyph(U'\u4E2D');
  EXPECT_FALSE(_builtin_has_glyph(U'\u4E2D'));
  // The box is a full row at the top and bottom with just the two side pixels set between them.
  EXPECT_EQ(box.rows[0], 0b11111);
  EXPECT_EQ(box.rows[3], 0b10001);
  EXPECT_EQ(box.rows[6], 0b11111);
  // The tab is here because control characters have no glyph either and take the same box.
  for (char32_t code_point : {U'\u00E9', U'\uFFFD', U'\U0001F600', U'\t'}) {
    EXPECT_EQ(_builtin_glyph(code_point).rows, box.rows) << static_cast<unsigned>(code_point);
  }
}

TEST(BuiltinFont, LaysOutInkFromTheAscenderLine) {
  // "-" is one row of three design pixels in the middle of the capitals.
  const std::vector<InkRect> dash = _builtin_ink("-");
  ASSERT_EQ(dash.size(), 1u);
  // The dash leaves its first design column blank, so x is one pixel and not zero. Its top lies
  // four design pixels above the baseline.
  EXPECT_EQ(dash[0], (InkRect{BUILTIN_PIXEL, BUILTIN_ASCENT - 4 * BUILTIN_PIXEL, 3 * BUILTIN_PIXEL,
                              BUILTIN_PIXEL}));
  // The second character starts one advance further right.
  const std::vector<InkRect> dashes = _builtin_ink("--");
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_EQ(dashes[1].x, dashes[0].x + BUILTIN_ADVANCE);
  // Capitals sit on the baseline; descenders hang below it.
  int bottom_of_h = 0;
  for (const InkRect& rect : _builtin_ink("H"))
    bottom_of_h = std::max(bottom_of_h, rect.y + rect.height);
  // y + height is the edge just past the last inked row, so ink resting on the baseline gives
  // exactly BUILTIN_ASCENT.
  EXPECT_EQ(bottom_of_h, BUILTIN_ASCENT);
  int bottom_of_g = 0;
  for (const InkRect& rect : _builtin_ink("g"))
    bottom_of_g = std::max(bottom_of_g, rect.y + rect.height);
  EXPECT_EQ(bottom_of_g, BUILTIN_ASCENT + 2 * BUILTIN_PIXEL);
}

TEST(BuiltinFont, MeasuresTheInksWidth) {
  EXPECT_EQ(_builtin_text_width(""), 0);
  // Width is measured from the first ink to the last, and spaces have none.
  EXPECT_EQ(_builtin_text_width("   "), 0);
  EXPECT_EQ(_builtin_text_width("H"), 5 * BUILTIN_PIXEL);
  // The first letter counts with its full advance and the last with just its five inked columns,
  // so no gap is added at the end.
  EXPECT_EQ(_builtin_text_width("HH"), BUILTIN_ADVANCE + 5 * BUILTIN_PIXEL);
  // The leading space moves the ink to the right but does not widen it.
  EXPECT_EQ(_builtin_text_width(" H"), 5 * BUILTIN_PIXEL);
  EXPECT_EQ(_builtin_text_width("-"), 3 * BUILTIN_PIXEL);
}

TEST(BuiltinFont, ReadsIllFormedTextAsBoxes) {
  EXPECT_EQ(_builtin_text_width("\xff"), 5 * BUILTIN_PIXEL);
  // 0xC3 opens a two-byte sequence that the text ends before completing. It becomes one box after
  // the "A".
  EXPECT_EQ(_builtin_text_width("A\xc3"), BUILTIN_ADVANCE + 5 * BUILTIN_PIXEL);
  // The explicit length keeps the zero byte and the "B" in the view; built from the literal alone,
  // it would end after "A".
  EXPECT_EQ(_builtin_ink(std::string_view("A\0B", 3)).empty(), false);
}

}  // namespace
}  // namespace leap_chart

/*
 * Draws text with a small bitmap font that is written out as pictures in the source. The compiler
 * turns the sheets into tables with one bit pattern per glyph row, so nothing is parsed or
 * allocated for them at run time. _builtin_ink looks up each code point of a text and gives the
 * filled rectangles that draw it, and _builtin_text_width measures those same rectangles, so the
 * two agree. A character without a glyph becomes a box in both.
 */
#include "leap_chart_detail/builtin_font.hpp"

#include <algorithm>
#include <cstddef>

#include "leap_chart_detail/utf8.hpp"

namespace leap_chart {
namespace {

// Neighbouring glyphs are separated by one blank character, so a full sheet row is 12 * 6 - 1 = 71
// characters long.
constexpr int kGlyphColumns = 5;
constexpr int kGlyphsPerBlock = 12;

// Twelve glyphs to a block of nine rows, '#' for ink: printable ASCII from the space to '~',
// then the box drawn for characters the font lacks.
constexpr std::string_view kAsciiSheet[] = {
    // sp ! " # $ % & ' ( ) * +
    "..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... .....",
    "..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#..",
    "..... ..#.. .#.#. ##### #.#.. ...#. #.#.. .#... .#... ...#. #.#.# ..#..",
    "..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. #####",
    "..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#..",
    "..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#..",
    "..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // , - . / 0 1 2 3 4 5 6 7
    "..... ..... ..... ..... .###. ..#.. .###. ##### ...#. ##### ..##. #####",
    "..... ..... ..... ....# #...# .##.. #...# ...#. ..##. #.... .#... ....#",
    "..... ..... ..... ...#. #..## ..#.. ....# ..#.. .#.#. ####. #.... ...#.",
    "..... .###. ..... ..#.. #.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#..",
    "..... ..... ..... .#... ##..# ..#.. ..#.. ....# ##### ....# #...# .#...",
    "..... ..... .##.. #.... #...# ..#.. .#... #...# ...#. #...# #...# .#...",
    ".##.. ..... .##.. ..... .###. .###. ##### .###. ...#. .###. .###. .#...",
    "..#.. ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    ".#... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // 8 9 : ; < = > ? @ A B C
    ".###. .###. ..... ..... ...#. ..... .#... .###. .###. .###. ####. .###.",
    "#...# #...# .##.. .##.. ..#.. ..... ..#.. #...# #...# #...# #...# #...#",
    "#...# #...# .##.. .##.. .#... ##### ...#. ....# ....# #...# #...# #....",
    ".###. .#### ..... ..... #.... ..... ....# ...#. .##.# ##### ####. #....",
    "#...# ....# .##.. .##.. .#... ##### ...#. ..#.. #.#.# #...# #...# #....",
    "#...# ...#. .##.. .##.. ..#.. ..... ..#.. ..... #.#.# #...# #...# #...#",
    ".###. .##.. ..... ..#.. ...#. ..... .#... ..#.. .###. #...# ####. .###.",
    "..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // D E F G H I J K L M N O
    "###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.",
    "#..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#",
    "#...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#",
    "#...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#",
    "#...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#",
    "#..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#",
    "###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // P Q R S T U V W X Y Z [
    "####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###.",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#...",
    "#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#. .#...",
    "####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#.. .#...",
    "#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#...",
    "#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#...",
    "#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###.",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    // backslash ] ^ _ ` a b c d e f g
    "..... .###. ..#.. ..... .#... ..... #.... ..... ....# ..... ..##. .....",
    "#.... ...#. .#.#. ..... ..#.. ..... #.... ..... ....# ..... .#..# .....",
    ".#... ...#. #...# ..... ...#. .###. #.##. .###. .##.# .###. .#... .####",
    "..#.. ...#. ..... ..... ..... ....# ##..# #.... #..## #...# ###.. #...#",
    "...#. ...#. ..... ..... ..... .#### #...# #.... #...# ##### .#... #...#",
    "....# ...#. ..... ..... ..... #...# #...# #...# #...# #.... .#... #...#",
    "..... .###. ..... ..... ..... .#### ####. .###. .#### .###. .#... .####",
    "..... ..... ..... ##### ..... ..... ..... ..... ..... ..... ..... ....#",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .###.",
    // h i j k l m n o p q r s
    "#.... ..#.. ...#. #.... .##.. ..... ..... ..... ..... ..... ..... .....",
    "#.... ..... ..... #.... ..#.. ..... ..... ..... ..... ..... ..... .....",
    "#.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###. ####. .#### #.##. .####",
    "##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...# #...# #...# ##..# #....",
    "#...# ..#.. ...#. ##... ..#.. #.#.# #...# #...# #...# #...# #.... .###.",
    "#...# ..#.. ...#. #.#.. ..#.. #.#.# #...# #...# #...# #...# #.... ....#",
    "#...# .###. ...#. #..#. .###. #.#.# #...# .###. ####. .#### #.... ####.",
    "..... ..... #..#. ..... ..... ..... ..... ..... #.... ....# ..... .....",
    "..... ..... .##.. ..... ..... ..... ..... ..... #.... ....# ..... .....",
    // t u v w x y z { | } ~ box
    ".#... ..... ..... ..... ..... ..... ..... ...## ..#.. ##... ..... #####",
    ".#... ..... ..... ..... ..... ..... ..... ..#.. ..#.. ..#.. ..... #...#",
    "###.. #...# #...# #...# #...# #...# ##### ..#.. ..#.. ..#.. .#... #...#",
    ".#... #...# #...# #...# .#.#. #...# ...#. .#... ..#.. ...#. #.#.# #...#",
    ".#... #...# #...# #.#.# ..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#. #...#",
    ".#..# #..## .#.#. #.#.# .#.#. #...# .#... ..#.. ..#.. ..#.. ..... #...#",
    "..##. .##.# ..#.. .#.#. #...# .#### ##### ...## ..#.. ##... ..... #####",
    "..... ..... ..... ..... ..... ....# ..... ..... ..#.. ..... ..... .....",
    "..... ..... ..... ..... ..... .###. ..... ..... ..... ..... ..... .....",
};

// The order must match the columns of kExtraSheet, because a glyph is found by its position here.
// A thirteenth entry would need a second block of nine rows in the sheet.
constexpr char32_t kExtraCodePoints[] = {U'\u2014', U'\u2013', U'\u2022', U'\u2190'};
constexpr std::string_view kExtraSheet[] = {
    // U+2014 U+2013 U+2022 U+2190
    "..... ..... ..... .....", "..... ..... ..... ..#..", "..... ..... .###. .#...",
    "##### ##### .###. #####", "..... ..... .###. .#...", "..... ..... ..... ..#..",
    "..... ..... ..... .....", "..... ..... ..... .....", "..... ..... ..... .....",
};

constexpr char32_t kFirstAscii = U' ';
constexpr char32_t kLastAscii = U'~';
// From 32 to 126 makes 95 glyphs with the indexes 0 to 94. The box follows them as index 95, the
// last place of the eighth block.
constexpr std::size_t kAsciiGlyphs = kLastAscii - kFirstAscii + 1;
constexpr std::size_t kBoxGlyph = kAsciiGlyphs;

// Finds a glyph's block and its column in that block, then packs each row into five bits with the
// leftmost pixel highest. 'A' has index 65 - 32 = 33, which is block 2 and place 9, so its rows
// start at character 9 * 6 = 54. Its top row ".###." becomes 01110, or 14. Any character other
// than '#' counts as blank.
constexpr BuiltinGlyph read_glyph(const std::string_view* sheet, std::size_t index) {
  BuiltinGlyph glyph;
  const std::size_t block = index / kGlyphsPerBlock;
  const std::size_t column = (index % kGlyphsPerBlock) * (kGlyphColumns + 1);
  for (int row = 0; row < BUILTIN_GLYPH_ROWS; ++row) {
    const std::string_view line = sheet[block * BUILTIN_GLYPH_ROWS + row];
    std::uint8_t bits = 0;
    for (int x = 0; x < kGlyphColumns; ++x) {
      bits = static_cast<std::uint8_t>(bits << 1 | (line[column + x] == '#' ? 1 : 0));
    }
    glyph.rows[row] = bits;
  }
  return glyph;
}

template <std::size_t Count>
constexpr std::array<BuiltinGlyph, Count> read_sheet(const std::string_view* sheet) {
  std::array<BuiltinGlyph, Count> glyphs{};
  for (std::size_t index = 0; index < Count; ++index) glyphs[index] = read_glyph(sheet, index);
  return glyphs;
}

// One more than the ASCII count, to take in the box. As the tables are constexpr, a sheet with too
// few rows stops the build: reading past an array is no constant expression.
constexpr auto kAsciiGlyphTable = read_sheet<kAsciiGlyphs + 1>(kAsciiSheet);
constexpr auto kExtraGlyphTable = read_sheet<std::size(kExtraCodePoints)>(kExtraSheet);

// Gives null for what the font lacks, control characters such as tab and newline included, and
// leaves the substitute to the caller. The pointers lead into the static tables and stay valid for
// the whole run.
const BuiltinGlyph* find_glyph(char32_t code_point) {
  if (code_point >= kFirstAscii && code_point <= kLastAscii) {
    return &kAsciiGlyphTable[code_point - kFirstAscii];
  }
  const auto* extra =
      std::find(std::begin(kExtraCodePoints), std::end(kExtraCodePoints), code_point);
  if (extra != std::end(kExtraCodePoints)) {
    return &kExtraGlyphTable[extra - std::begin(kExtraCodePoints)];
  }
  return nullptr;
}

}  // namespace

// Never fails: whatever find_glyph does not know gets the box.
const BuiltinGlyph& _builtin_glyph(char32_t code_point) {
  const BuiltinGlyph* glyph = find_glyph(code_point);
  return glyph ? *glyph : kAsciiGlyphTable[kBoxGlyph];
}

// Tells a real glyph from the box, which _builtin_glyph's result alone does not show.
bool _builtin_has_glyph(char32_t code_point) {
  return find_glyph(code_point) != nullptr;
}

// Rectangles come glyph by glyph, then row by row from the top, then left to right, so they are
// not sorted by x. Each horizontal run of ink makes one rectangle instead of one per pixel: the
// row "##..#" gives a run of two from column 0 and a run of one at column 4.
std::vector<InkRect> _builtin_ink(std::string_view utf8) {
  std::vector<InkRect> ink;
  int origin = 0;
  for (char32_t code_point : _code_points(utf8)) {
    const BuiltinGlyph& glyph = _builtin_glyph(code_point);
    for (int row = 0; row < BUILTIN_GLYPH_ROWS; ++row) {
      // Rows 0 to 6 lie above the baseline. Row 7 starts exactly at BUILTIN_ASCENT, and it and row
      // 8 hold the tails of letters such as 'g'.
      const int y = BUILTIN_ASCENT - 7 * BUILTIN_PIXEL + row * BUILTIN_PIXEL;
      int x = 0;
      while (x < kGlyphColumns) {
        // Undoes the packing of read_glyph: column 0 is the highest of the five bits, so it is
        // shifted down by 4, and column 4 by 0.
        const auto inked = [&](int column) {
          return glyph.rows[row] >> (kGlyphColumns - 1 - column) & 1;
        };
        if (!inked(x)) {
          ++x;
          continue;
        }
        // The pixel at x is known to be inked here, so the loop below moves at least one column
        // on, and no rectangle is empty.
        const int start = x;
        while (x < kGlyphColumns && inked(x)) ++x;
        ink.push_back(
            {origin + start * BUILTIN_PIXEL, y, (x - start) * BUILTIN_PIXEL, BUILTIN_PIXEL});
      }
    }
    // Every code point moves on by the same step, whatever its shape. A space adds no rectangle
    // and works through this step alone.
    origin += BUILTIN_ADVANCE;
  }
  return ink;
}

// Measures from the leftmost to the rightmost ink, not the sum of the advances. Spaces at either
// end and blank columns beside the outer glyphs add nothing, while spaces between words count. 'I'
// has ink in columns 1 to 3, so it is 3 * BUILTIN_PIXEL wide, and "II" is BUILTIN_ADVANCE more.
// Text that is empty or all spaces gives 0.
int _builtin_text_width(std::string_view utf8) {
  const std::vector<InkRect> ink = _builtin_ink(utf8);
  if (ink.empty()) return 0;
  // Starts from a real rectangle, as 0 may lie left of all ink. The first one need not be the
  // leftmost: the top row of 'A' begins at column 1, the next at column 0.
  int left = ink.front().x;
  int right = ink.front().x + ink.front().width;
  for (const InkRect& rect : ink) {
    left = std::min(left, rect.x);
    right = std::max(right, rect.x + rect.width);
  }
  return right - left;
}

}  // namespace leap_chart

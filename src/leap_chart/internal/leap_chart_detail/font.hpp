#ifndef LEAP_CHART_DETAIL_FONT_HPP
#define LEAP_CHART_DETAIL_FONT_HPP

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "leap_chart_detail/font_files.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

// A font at one pixel size: a font file rendered by FreeType, or the built-in bitmap font.
class ChartFont {
 public:
  // The built-in font, at its own size.
  ChartFont() = default;

  // The font file at `size` pixels (the em size), or nullopt when the file cannot be opened or
  // read as a font.
  static std::optional<ChartFont> load(const std::string& path, int size);

  bool is_builtin() const { return scaled_ == nullptr; }

  // Width of the text's bounding box as drawn at (0, 0).
  double text_width(std::string_view utf8) const;

  // The ink's bounding box of the text drawn at (0, 0): left, top (from the ascender line),
  // width and height.
  struct Ink {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
  };
  Ink ink(std::string_view utf8) const;

  // From the ascender line down to the baseline.
  double ascent() const { return is_builtin() ? 0.0 : ascent_; }

  // Draws the text in one colour: `x` is where the first character's advance begins and `y`
  // the font's ascender line. Anti-aliased, positions handed on unrounded.
  void draw(cairo_t* context, std::string_view utf8, double x, double y, Rgb ink) const;

 private:
  explicit ChartFont(std::shared_ptr<cairo_scaled_font_t> scaled);

  std::shared_ptr<cairo_scaled_font_t> scaled_;
  double ascent_ = 0.0;
};

// The chart's font of `size` pixels: "arialbd.ttf" then "DejaVuSans-Bold.ttf" for bold,
// "arial.ttf" then "DejaVuSans.ttf" for regular, the first that loads; else the built-in font.
// Files that cannot be loaded are skipped silently.
ChartFont _font(int size, bool bold, const FontFinder& finder);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_FONT_HPP

/*
 * Loads font files through FreeType, fontconfig and cairo, and measures and draws text with them
 * or with the built-in bitmap font. Loading opens the file with FreeType first, then builds a
 * cairo scaled font whose handle is shared by copies of the object. Measuring and drawing both
 * turn cleaned UTF-8 into glyphs, with y meaning the top of the line rather than the baseline, so
 * a measured box can be added to a drawing position.
 */
#include "leap_chart_detail/font.hpp"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "leap_chart_detail/builtin_font.hpp"
#include "leap_chart_detail/utf8.hpp"

namespace leap_chart {
namespace {

constexpr std::array<const char*, 2> kBoldCandidates = {"arialbd.ttf", "DejaVuSans-Bold.ttf"};
constexpr std::array<const char*, 2> kRegularCandidates = {"arial.ttf", "DejaVuSans.ttf"};

// Opens the file with FreeType on its own: cairo would only notice a bad file at its first use.
bool reads_as_font(const std::string& path) {
  FT_Library library = nullptr;
  // FreeType reports success as 0.
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = FT_New_Face(library, path.c_str(), 0, &face) == 0;
  // A face exists only if opening succeeded, and it has to be released before its library.
  if (ok) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

// A font face that cairo loads from the file itself, so that its FreeType use stays under
// cairo's own locking and lifetime.
cairo_font_face_t* face_for_file(const std::string& path) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
  // Face 0 is also the one that reads_as_font tried, which matters for files holding several
  // faces.
  FcPatternAddInteger(pattern, FC_INDEX, 0);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
  // The cairo face keeps its own hold on the pattern, so this reference can go.
  FcPatternDestroy(pattern);
  return face;
}

// Owns the array cairo allocates and frees it on every way out, including a throw. Pass it by
// reference: a copy would free the same array twice.
struct Glyphs {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  ~Glyphs() { cairo_glyph_free(glyphs); }
};

void to_glyphs(cairo_scaled_font_t* font, const std::string& text, double x, double y,
               Glyphs& out) {
  const cairo_status_t status =
      cairo_scaled_font_text_to_glyphs(font, x, y, text.data(), static_cast<int>(text.size()),
                                       &out.glyphs, &out.count, nullptr, nullptr, nullptr);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("profit chart: ") + cairo_status_to_string(status));
  }
}

}  // namespace

// Needs a valid scaled font. The ascent is kept because each measurement and drawing converts
// between line top and baseline.
ChartFont::ChartFont(std::shared_ptr<cairo_scaled_font_t> scaled) : scaled_(std::move(scaled)) {
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(scaled_.get(), &extents);
  ascent_ = extents.ascent;
}

std::optional<ChartFont> ChartFont::load(const std::string& path, int size) {
  if (!reads_as_font(path)) return std::nullopt;
  cairo_font_face_t* face = face_for_file(path);
  if (!face) return std::nullopt;

  cairo_matrix_t font_matrix;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Rounds font metrics to whole pixels, so letters are spaced evenly at small sizes.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &font_matrix, &identity, options);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);

  // Takes ownership before the status check, so the early return releases the scaled font as well.
  std::shared_ptr<cairo_scaled_font_t> handle(scaled, &cairo_scaled_font_destroy);
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return ChartFont(std::move(handle));
}

double ChartFont::text_width(std::string_view utf8) const {
  if (is_builtin()) return _builtin_text_width(utf8);
  Glyphs glyphs;
  to_glyphs(scaled_.get(), _well_formed(utf8), 0.0, 0.0, glyphs);
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(scaled_.get(), glyphs.glyphs, glyphs.count, &extents);
  // For a loaded font this is the width of the ink, not the advance, so trailing spaces add
  // nothing.
  return extents.width;
}

ChartFont::Ink ChartFont::ink(std::string_view utf8) const {
  if (is_builtin()) {
    const auto rects = _builtin_ink(utf8);
    if (rects.empty()) return {};
    // Grows one box around the rectangles. Right and bottom start at the first corner and are
    // pushed out by the loop, which visits that rectangle too.
    int left = rects.front().x, top = rects.front().y, right = left, bottom = top;
    for (const InkRect& rect : rects) {
      left = std::min(left, rect.x);
      top = std::min(top, rect.y);
      right = std::max(right, rect.x + rect.width);
      bottom = std::max(bottom, rect.y + rect.height);
    }
    return {double(left), double(top), double(right - left), double(bottom - top)};
  }
  Glyphs glyphs;
  to_glyphs(scaled_.get(), _well_formed(utf8), 0.0, ascent_, glyphs);
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(scaled_.get(), glyphs.glyphs, glyphs.count, &extents);
  // y_bearing counts from the baseline and is negative above it. With ascent 14 and bearing -10
  // the ink starts 4 below the line's top.
  return {extents.x_bearing, ascent_ + extents.y_bearing, extents.width, extents.height};
}

void ChartFont::draw(cairo_t* context, std::string_view utf8, double x, double y, Rgb ink) const {
  cairo_set_source_rgb(context, ink.red / 255.0, ink.green / 255.0, ink.blue / 255.0);
  if (is_builtin()) {
    // A bitmap font stays sharp only on whole pixels.
    const double left = std::round(x);
    const double top = std::round(y);
    for (const InkRect& rect : _builtin_ink(utf8)) {
      cairo_rectangle(context, left + rect.x, top + rect.y, rect.width, rect.height);
    }
    // The rectangles were collected in one path, so a single fill paints the whole text.
    cairo_fill(context);
    return;
  }
  Glyphs glyphs;
  to_glyphs(scaled_.get(), _well_formed(utf8), x, y + ascent_, glyphs);
  cairo_set_scaled_font(context, scaled_.get());
  cairo_show_glyphs(context, glyphs.glyphs, glyphs.count);
}

ChartFont _font(int size, bool bold, const FontFinder& finder) {
  // Preference comes before location: every path found for the first name is tried before the
  // second name. Nothing is cached, and the default ChartFont is returned if no file loads.
  for (const char* candidate : bold ? kBoldCandidates : kRegularCandidates) {
    for (const std::string& path : finder(candidate)) {
      if (auto font = ChartFont::load(path, size)) return *font;
    }
  }
  return ChartFont();
}

}  // namespace leap_chart

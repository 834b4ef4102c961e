/*
 * Lists the installed font files through fontconfig and turns a list of paths into a lookup by
 * file name. _system_font_finder() reads the list once and the finder searches that snapshot, so
 * fonts installed later do not appear in it. A lookup returns all matching paths in list order, or
 * an empty vector.
 */
#include "leap_chart_detail/font_files.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace leap_chart {
namespace {

std::string_view base_name(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // Passing both ends makes names of different lengths unequal instead of reading past the shorter
  // one. The casts are needed because tolower is undefined for the negative values a plain char
  // can hold.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::vector<std::string> system_font_paths() {
  std::vector<std::string> paths;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  &FcPatternDestroy);
  // The pattern is left empty, so it matches every font, and the object set asks for nothing but
  // the file path.
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FILE, nullptr), &FcObjectSetDestroy);
  if (!pattern || !objects) return paths;
  // Without a usable configuration fontconfig lists nothing, which leaves the built-in font.
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
  if (!fonts) return paths;
  paths.reserve(fonts->nfont);
  for (int index = 0; index < fonts->nfont; ++index) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[index], FC_FILE, 0, &file) == FcResultMatch && file) {
      // The string belongs to the font set, so it is copied before the set is destroyed.
      paths.emplace_back(reinterpret_cast<const char*>(file));
    }
  }
  // fontconfig's order is not stable between runs; a sorted list picks the same file each time.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace

FontFinder _font_finder_over(std::vector<std::string> paths) {
  // Copies of the finder share this one list, which lives as long as the last of them.
  auto shared = std::make_shared<const std::vector<std::string>>(std::move(paths));
  return [shared](std::string_view file_name) {
    std::vector<std::string> found;
    for (const std::string& path : *shared) {
      if (same_ignoring_case(base_name(path), file_name)) found.push_back(path);
    }
    return found;
  };
}

FontFinder _system_font_finder() {
  return _font_finder_over(system_font_paths());
}

}  // namespace leap_chart

#ifndef LEAP_CHART_DETAIL_FONT_FILES_HPP
#define LEAP_CHART_DETAIL_FONT_FILES_HPP

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace leap_chart {

// The full paths of the system's font files with the given bare name, best first; empty when
// there is none.
using FontFinder = std::function<std::vector<std::string>(std::string_view file_name)>;

// Looks bare names up in fontconfig's list of the system's fonts, matching the file's base name
// without regard to case. The list is taken once, when the finder is made.
FontFinder _system_font_finder();

// Finds files among `paths` by base name, without regard to case, in the order given.
FontFinder _font_finder_over(std::vector<std::string> paths);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_FONT_FILES_HPP

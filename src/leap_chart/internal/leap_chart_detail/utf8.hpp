#ifndef LEAP_CHART_DETAIL_UTF8_HPP
#define LEAP_CHART_DETAIL_UTF8_HPP

#include <string>
#include <string_view>

namespace leap_chart {

// The code points of a UTF-8 text; each ill-formed sequence reads as U+FFFD.
std::u32string _code_points(std::string_view utf8);

// The text with each ill-formed sequence replaced by U+FFFD: the drawing library refuses
// ill-formed text as a whole.
std::string _well_formed(std::string_view utf8);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_UTF8_HPP

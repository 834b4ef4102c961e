#ifndef LEAP_DETAIL_UNICODE_HPP
#define LEAP_DETAIL_UNICODE_HPP

#include <cstddef>
#include <leap/leap.hpp>  // normalize_symbol, public for the front ends
#include <string>
#include <string_view>

namespace leap {

// Length of a UTF-8 text in code points.
std::size_t code_point_length(std::string_view utf8);

}  // namespace leap

#endif  // LEAP_DETAIL_UNICODE_HPP

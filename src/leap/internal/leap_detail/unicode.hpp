#ifndef LEAP_DETAIL_UNICODE_HPP
#define LEAP_DETAIL_UNICODE_HPP

#include <cstddef>
#include <string>
#include <string_view>

namespace leap {

// Length of a UTF-8 text in code points.
std::size_t code_point_length(std::string_view utf8);

// A ticker as every entry point uses it: full Unicode upper-casing (so "ß" becomes "SS"), then
// Unicode white space removed at both ends.
std::string normalize_symbol(std::string_view symbol);

}  // namespace leap

#endif  // LEAP_DETAIL_UNICODE_HPP

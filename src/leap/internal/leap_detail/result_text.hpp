#ifndef LEAP_DETAIL_RESULT_TEXT_HPP
#define LEAP_DETAIL_RESULT_TEXT_HPP

#include <cstddef>
#include <leap/leap.hpp>
#include <string>

namespace leap {

// A chat message holds at most this many code points; longer listings are split.
inline constexpr std::size_t MESSAGE_LIMIT = 1950;

// The line above and below a report: 35 box-drawing strokes.
const std::string& _separator_line();

// Unsigned: "$" and ",.2f". Signed: "+,.2f" without a dollar sign.
std::string _money(double value, bool is_signed = false);

// The report of one evaluated setup (32 lines for a setup of evaluate_leap).
std::string _format_setup(const LeapSetup& setup);

// The whole reference listing of a result's references.
std::string _format_references(const LeapResult& result);

}  // namespace leap

#endif  // LEAP_DETAIL_RESULT_TEXT_HPP

#ifndef LEAP_SRC_COMPARE_ENTRY_HPP
#define LEAP_SRC_COMPARE_ENTRY_HPP

#include <leap/analysis.hpp>
#include <string_view>

#include "leap/dates.hpp"

namespace leap {

// compare_leaps with "today" as an input.
LeapComparison compare_leaps_on(std::string_view symbol, const CompareOptions& options, Date today);

}  // namespace leap

#endif  // LEAP_SRC_COMPARE_ENTRY_HPP

#ifndef LEAP_DETAIL_COMPARE_ENTRY_HPP
#define LEAP_DETAIL_COMPARE_ENTRY_HPP

#include <leap/analysis.hpp>
#include <string_view>

#include "leap_common/dates.hpp"

namespace leap {

// compare_leaps with "today" as an input.
LeapComparison compare_leaps_on(std::string_view symbol, const CompareOptions& options, Date today);

}  // namespace leap

#endif  // LEAP_DETAIL_COMPARE_ENTRY_HPP

#ifndef LEAP_DETAIL_ENTRY_POINTS_HPP
#define LEAP_DETAIL_ENTRY_POINTS_HPP

#include <leap/leap.hpp>
#include <string_view>

#include "leap_common/dates.hpp"

namespace leap {

// The entry points with "today" as an input; the public ones pass today's local date.
ExpirationsAnswer get_leap_expirations_on(std::string_view symbol, Date today);
LeapResult evaluate_leap_on(std::string_view symbol, double strike, std::string_view expiration,
                            int contracts, Date today);
LeapResult list_leap_expirations_on(std::string_view symbol, Date today);

}  // namespace leap

#endif  // LEAP_DETAIL_ENTRY_POINTS_HPP

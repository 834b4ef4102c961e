/*
 * Defines the brand line, joined from two literals at compile time.
 */
#include "leap_desktop/constants.hpp"

namespace leap_desktop {

const std::string_view BRAND = "Built by " LEAP_BRAND_ADDRESS;

}  // namespace leap_desktop

#ifndef LEAP_DESKTOP_CONSTANTS_HPP
#define LEAP_DESKTOP_CONSTANTS_HPP

#include <string_view>

namespace leap_desktop {

inline constexpr std::string_view APP_TITLE = "Quillmere LEAP Calculator";

// "Built by " and the publisher's web address, fixed when the program is built
// (CMake cache variable LEAP_BRAND_ADDRESS). Shown in the header and drawn on every chart.
extern const std::string_view BRAND;

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CONSTANTS_HPP

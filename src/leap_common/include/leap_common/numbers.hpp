#ifndef LEAP_COMMON_NUMBERS_HPP
#define LEAP_COMMON_NUMBERS_HPP

#include <string>

namespace leap {

// The n-decimal value nearest to the exact binary value of `value`, exact ties to the even
// digit, sign kept (a tiny negative value gives -0.0). decimals 0 rounds to a whole number.
double round_to(double value, int decimals);

enum class Grouping { none, thousands };
enum class Sign { negative_only, always };

// Fixed notation with `decimals` digits after the point, rounded as round_to:
// ".2f" is format_fixed(v, 2); ",.0f" adds Grouping::thousands; "+.1f" adds Sign::always.
std::string format_fixed(double value, int decimals, Grouping grouping = Grouping::none,
                         Sign sign = Sign::negative_only);

// The general format "g": six significant digits, no trailing zeros or point (150.0 -> "150").
std::string format_general(double value);

}  // namespace leap

#endif  // LEAP_COMMON_NUMBERS_HPP

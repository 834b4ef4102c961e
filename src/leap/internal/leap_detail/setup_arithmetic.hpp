#ifndef LEAP_DETAIL_SETUP_ARITHMETIC_HPP
#define LEAP_DETAIL_SETUP_ARITHMETIC_HPP

#include <leap/leap.hpp>
#include <string>
#include <string_view>

#include "leap_detail/quotes.hpp"

namespace leap {

// The setup of a matched call as evaluate_leap answers it: every rounding and every order of
// operations included. `price` is the quote (above 0), `implied_vol` in percent, one decimal.
LeapSetup compute_setup(const std::string& symbol, double price, std::string_view expiration,
                        int dte, double strike, const Premium& quote, double implied_vol,
                        int contracts);

}  // namespace leap

#endif  // LEAP_DETAIL_SETUP_ARITHMETIC_HPP

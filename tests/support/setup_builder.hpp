#ifndef LEAP_TESTS_SETUP_BUILDER_HPP
#define LEAP_TESTS_SETUP_BUILDER_HPP

#include <leap/leap.hpp>
#include <string>

namespace leap::testing {

// A hand-filled setup for tests that vary a few inputs and want the rest plausible: ABC at
// 100.00, the 100 call 365 days out ("2026-12-30", a year after EXAMPLE_TODAY) at 10.00 with
// bid and ask at the premium, 30 % volatility, one contract. Only the inputs are named; build()
// fills what follows from them the one way a position defines it:
//   total_cost = premium x 100 x contracts, breakeven = strike + premium,
//   intrinsic_value = max(price - strike, 0) x 100 x contracts, time_value = cost - intrinsic,
//   cost_pct = premium / price in percent (one decimal), one target per TARGET_GAINS above the
//   price (to cents) with the position's value there at expiry less its cost.
// Tests that pin a setup's literal figures keep filling them by hand.
class SetupBuilder {
 public:
  SetupBuilder& symbol(std::string symbol);
  SetupBuilder& price(double current_price);
  SetupBuilder& expiration(std::string date, int dte);
  SetupBuilder& strike(double strike);
  SetupBuilder& premium(double premium);  // also the bid and the ask, unless quote() sets them
  SetupBuilder& quote(double bid, double ask);
  SetupBuilder& implied_vol(double percent);
  SetupBuilder& contracts(int contracts);

  LeapSetup build() const;

 private:
  LeapSetup setup_ = defaults();
  bool quoted_ = false;

  static LeapSetup defaults();
};

}  // namespace leap::testing

#endif  // LEAP_TESTS_SETUP_BUILDER_HPP

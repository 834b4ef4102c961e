#include "setup_builder.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace leap::testing {
namespace {

constexpr double kShares = 100.0;

double to_places(double value, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(value * scale) / scale;
}

}  // namespace

LeapSetup SetupBuilder::defaults() {
  LeapSetup s;
  s.symbol = "ABC";
  s.current_price = 100.0;
  s.expiration = "2026-12-30";
  s.dte = 365;
  s.strike = 100.0;
  s.premium = 10.0;
  s.implied_vol = 30.0;
  s.contracts = 1;
  return s;
}

SetupBuilder& SetupBuilder::symbol(std::string symbol) {
  setup_.symbol = std::move(symbol);
  return *this;
}

SetupBuilder& SetupBuilder::price(double current_price) {
  setup_.current_price = current_price;
  return *this;
}

SetupBuilder& SetupBuilder::expiration(std::string date, int dte) {
  setup_.expiration = std::move(date);
  setup_.dte = dte;
  return *this;
}

SetupBuilder& SetupBuilder::strike(double strike) {
  setup_.strike = strike;
  return *this;
}

SetupBuilder& SetupBuilder::premium(double premium) {
  setup_.premium = premium;
  return *this;
}

SetupBuilder& SetupBuilder::quote(double bid, double ask) {
  setup_.bid = bid;
  setup_.ask = ask;
  quoted_ = true;
  return *this;
}

SetupBuilder& SetupBuilder::implied_vol(double percent) {
  setup_.implied_vol = percent;
  return *this;
}

SetupBuilder& SetupBuilder::contracts(int contracts) {
  setup_.contracts = contracts;
  return *this;
}

LeapSetup SetupBuilder::build() const {
  LeapSetup s = setup_;
  if (!quoted_) s.bid = s.ask = s.premium;
  const double shares = kShares * s.contracts;
  s.total_cost = s.premium * shares;
  s.breakeven = s.strike + s.premium;
  s.intrinsic_value = std::max(s.current_price - s.strike, 0.0) * shares;
  s.time_value = s.total_cost - s.intrinsic_value;
  s.cost_pct = s.current_price > 0 ? to_places(s.premium / s.current_price * 100.0, 1) : 0.0;
  s.target_profits.clear();
  for (int gain : TARGET_GAINS) {
    const double target = to_places(s.current_price * (1 + gain / 100.0), 2);
    const double profit = std::max(target - s.strike, 0.0) * shares - s.total_cost;
    s.target_profits.push_back({gain, target, to_places(profit, 2)});
  }
  return s;
}

}  // namespace leap::testing

// The core on in-memory market data: what the library itself costs per call.
#include <benchmark/benchmark.h>

#include <leap/leap.hpp>

#include "fake_market_data.hpp"
#include "leap_common/dates.hpp"
#include "leap_detail/entry_points.hpp"

namespace {

using leap::testing::FakeMarketData;

// Passed to evaluate_leap_on in place of the real day, so the days to expiry stay at 400 whenever
// this runs.
const leap::Date kToday{std::chrono::year{2025}, std::chrono::month{12}, std::chrono::day{30}};
// 2027-02-03. It must stay below kToday, since globals of one file are initialized from top to
// bottom.
const std::string kExpiry = leap::format_iso_date(leap::add_days(kToday, 400));

// One symbol with 51 strikes, 50 to 300 by 5, all with the same quote. The expiration 30 days out
// is listed without a chain.
std::shared_ptr<FakeMarketData> market_with_chain() {
  auto market = std::make_shared<FakeMarketData>();
  std::vector<leap::ChainRow> chain;
  for (int strike = 50; strike <= 300; strike += 5) {
    chain.push_back({double(strike), 10.0, 10.4, 10.2, 0.45});
  }
  market->set_symbol("NVDA",
                     {.last_price = 140.25,
                      .expirations = {leap::format_iso_date(leap::add_days(kToday, 30)), kExpiry},
                      .chains = {{kExpiry, chain}}});
  return market;
}

void BM_EvaluateLeap(benchmark::State& state) {
  leap::set_market_data_client(market_with_chain());
  for (auto _ : state) {
    // The blanks and lower case differ from the "NVDA" the market holds, so tidying the symbol
    // falls within the timed call.
    auto result = leap::evaluate_leap_on(" nvda ", 150, kExpiry, 2, kToday);
    benchmark::DoNotOptimize(result);
  }
  leap::set_market_data_client(nullptr);
}
BENCHMARK(BM_EvaluateLeap);

// The setup is dereferenced unchecked, so strike 150 and kExpiry must stay in the market above.
leap::LeapSetup example_setup() {
  leap::set_market_data_client(market_with_chain());
  auto setup = *leap::evaluate_leap_on("NVDA", 150, kExpiry, 2, kToday).setup;
  leap::set_market_data_client(nullptr);
  return setup;
}

void BM_FormatSetup(benchmark::State& state) {
  leap::LeapResult result;
  result.symbol = "NVDA";
  result.setup = example_setup();
  for (auto _ : state) {
    auto texts = leap::format_leap_result(result);
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_FormatSetup);

void BM_FormatListingOf28(benchmark::State& state) {
  leap::LeapResult result;
  result.symbol = "NVDA";
  result.current_price = 140.25;
  // Parentheses choose the constructor of count and value: 28 equal rows.
  result.references = std::vector<leap::LeapReference>(
      28, leap::LeapReference{"2027-01-15", 400, 150, 32.5, 32.1, 32.9, 45.3});
  for (auto _ : state) {
    auto texts = leap::format_leap_result(result);
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_FormatListingOf28);

}  // namespace

BENCHMARK_MAIN();

// The position analysis of one setup, its payoff curves, and the comparison of 8 LEAP expirations x
// 40 strikes: on the in-memory fake, and through YahooFinanceClient against the local market-data
// server on loopback, with all chains one after another or up to 4 in flight. The loopback runs
// also take a delay per chain answer, to stand for the service's latency.
#include <benchmark/benchmark.h>

#include <leap/analysis.hpp>
#include <leap/yahoo.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "example_setups.hpp"
#include "fake_market_data.hpp"
#include "leap_common/dates.hpp"
#include "market_fixture.hpp"

namespace {

constexpr int kExpirations = 8;
constexpr std::size_t kRows = 8 * 40;

void BM_AnalyzeSetup(benchmark::State& state) {
  const auto setup = leap::testing::demo_setup();
  leap::set_market_data_client(nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(leap::analyze_setup(setup));
  }
}
BENCHMARK(BM_AnalyzeSetup);

// What a payoff chart redraws: 200 stock prices from 0.5 to 1.5 times the price on 3 dates
// (expiry, today and a date between), and the analysis again, as on a new dividend yield.
void BM_PayoffCurvesAndAnalysis(benchmark::State& state) {
  const auto setup = leap::testing::demo_setup();
  leap::set_market_data_client(nullptr);
  std::vector<double> prices;
  for (int i = 0; i < 200; ++i) prices.push_back(setup.current_price * (0.5 + i / 199.0));
  const std::vector<int> days_left = {0, setup.dte, setup.dte / 2};
  double yield = 0.0;
  for (auto _ : state) {
    yield = yield > 0.05 ? 0.0 : yield + 0.001;
    const leap::AnalysisOptions options{.dividend_yield = yield};
    benchmark::DoNotOptimize(leap::payoff_curves(setup, days_left, prices, options));
    benchmark::DoNotOptimize(leap::analyze_setup(setup, options));
  }
}
BENCHMARK(BM_PayoffCurvesAndAnalysis)->Unit(benchmark::kMicrosecond);

void check(const leap::LeapComparison& comparison) {
  if (comparison.rows.size() != kRows) {
    throw std::runtime_error("comparison failed: " + comparison.message);
  }
}

// Stock at 100; strikes 51.25 to 148.75 by 2.5: 40 inside the window of 50 to 150.
void BM_CompareInMemory(benchmark::State& state) {
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  leap::testing::FakeSymbol data{.last_price = 100.0};
  for (int i = 0; i < kExpirations; ++i) {
    const auto expiration =
        leap::format_iso_date(leap::add_days(leap::today_local(), 300 + 60 * i));
    data.expirations.push_back(expiration);
    auto& chain = data.chains[expiration];
    for (int k = 0; k < 40; ++k) {
      const double strike = 51.25 + 2.5 * k;
      const double intrinsic = strike < 100 ? 100 - strike : 0.0;
      chain.push_back({strike, intrinsic + 5.0, intrinsic + 5.4, std::nullopt, 0.4});
    }
  }
  market->set_symbol("ABC", data);
  leap::set_market_data_client(market);
  const leap::CompareOptions options{.max_chains_in_flight = static_cast<int>(state.range(0))};
  for (auto _ : state) {
    const auto comparison = leap::compare_leaps("ABC", options);
    check(comparison);
    benchmark::DoNotOptimize(comparison);
  }
  leap::set_market_data_client(nullptr);
}
BENCHMARK(BM_CompareInMemory)->ArgName("in_flight")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

std::string loopback_scenario(int chain_delay_ms) {
  nlohmann::json expirations = nlohmann::json::array();
  for (int i = 0; i < kExpirations; ++i) expirations.push_back(300 + 60 * i);
  nlohmann::json symbol = {{"price", 100.0},
                           {"closes", {100.0}},
                           {"expirations", expirations},
                           {"chain_model", {{"strikes", {51.25, 148.75, 2.5}}, {"iv", 0.4}}}};
  if (chain_delay_ms > 0) {
    symbol["faults"] = {{{"request", "chain"}, {"kind", "slow"}, {"delay_ms", chain_delay_ms}}};
  }
  return nlohmann::json{{"symbols", {{"ABC", symbol}}}}.dump();
}

// One warm client for every call, as a long-running front end has.
void BM_CompareLoopback(benchmark::State& state) {
  fake_market::FakeMarketServer server(
      fake_market::parse_scenario(loopback_scenario(static_cast<int>(state.range(1)))));
  server.start();
  {
    leap::testing::InstalledClient installed(
        std::make_shared<leap::YahooFinanceClient>(leap::YahooOptions::for_base_url(server.url())));
    const leap::CompareOptions options{.max_chains_in_flight = static_cast<int>(state.range(0))};
    check(leap::compare_leaps("ABC", options));  // the handshake is paid here
    for (auto _ : state) check(leap::compare_leaps("ABC", options));
  }
}
BENCHMARK(BM_CompareLoopback)
    ->ArgNames({"in_flight", "chain_delay_ms"})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({1, 20})
    ->Args({4, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

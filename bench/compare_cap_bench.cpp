// The comparison at its caps: 40 LEAP expirations of 125 strikes each, 5,000 rows in all, on
// the in-memory fake; then the same turned into leap-cli's JSON text, and a comparison of that
// size turned into its text table. Counters: rows per second and the process's peak resident
// memory after the runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <leap/analysis.hpp>
#include <memory>
#include <stdexcept>

#include "fake_market_data.hpp"
#include "json_output.hpp"
#include "leap_common/dates.hpp"

namespace {

constexpr int kStrikesPerChain = 125;

void install_capped_market() {
  auto market = std::make_shared<leap::testing::FakeMarketData>();
  leap::testing::FakeSymbol data{.last_price = 100.0};
  for (std::size_t i = 0; i < leap::MAX_COMPARED_EXPIRATIONS; ++i) {
    const auto expiration =
        leap::format_iso_date(leap::add_days(leap::today_local(), 300 + 7 * static_cast<int>(i)));
    data.expirations.push_back(expiration);
    auto& chain = data.chains[expiration];
    for (int k = 0; k < kStrikesPerChain; ++k) {
      const double strike = 50.0 + 0.8 * k;
      const double intrinsic = strike < 100 ? 100 - strike : 0.0;
      chain.push_back({strike, intrinsic + 5.0, intrinsic + 5.4, std::nullopt, 0.4});
    }
  }
  market->set_symbol("ABC", data);
  leap::set_market_data_client(market);
}

leap::LeapComparison capped_comparison() {
  auto comparison = leap::compare_leaps("ABC");
  if (comparison.rows.size() != leap::MAX_COMPARED_ROWS) {
    throw std::runtime_error("not at the cap: " + std::to_string(comparison.rows.size()) + " " +
                             comparison.message);
  }
  return comparison;
}

void report(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * leap::MAX_COMPARED_ROWS),
                         benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CompareAtTheCap(benchmark::State& state) {
  install_capped_market();
  for (auto _ : state) benchmark::DoNotOptimize(capped_comparison());
  report(state);
  leap::set_market_data_client(nullptr);
}
BENCHMARK(BM_CompareAtTheCap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompareAndJsonAtTheCap(benchmark::State& state) {
  install_capped_market();
  for (auto _ : state) {
    const auto text = leap_cli::json_text(leap_cli::comparison_json(capped_comparison()));
    benchmark::DoNotOptimize(text.data());
  }
  report(state);
  leap::set_market_data_client(nullptr);
}
BENCHMARK(BM_CompareAndJsonAtTheCap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table alone (leap-cli --compare, the chat bot's answer), every row with an open interest
// and a spread to print.
void BM_ComparisonTextAtTheCap(benchmark::State& state) {
  install_capped_market();
  auto comparison = capped_comparison();
  leap::set_market_data_client(nullptr);
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    comparison.rows[i].open_interest = static_cast<std::int64_t>(1000 + 37 * i);
    comparison.rows[i].spread_pct = 0.01 * static_cast<double>(i % 2000);
  }
  for (auto _ : state) {
    const auto text = leap::format_comparison(comparison);
    benchmark::DoNotOptimize(text.data());
  }
  report(state);
}
BENCHMARK(BM_ComparisonTextAtTheCap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

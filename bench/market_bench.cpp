// One evaluation and one listing of 8 LEAP expirations through YahooFinanceClient against the
// local market-data server on loopback: wall time, and the requests and TCP connections that
// each call costs. "warm" reuses one client (its connection and session) for every call, as a
// long-running front end does; "cold" starts each call with a new client.
#include <benchmark/benchmark.h>

#include <leap/leap.hpp>
#include <leap/yahoo.hpp>
#include <memory>
#include <stdexcept>

#include "leap_common/dates.hpp"
#include "market_fixture.hpp"

namespace {

using leap::testing::InstalledClient;

// The demo scenario lists 8 LEAP expirations; this one is 430 days away.
std::string leap_expiration() {
  return leap::format_iso_date(leap::add_days(leap::today_local(), 430));
}

void evaluate_once(const std::string& expiration) {
  const auto result = leap::evaluate_leap("NVDA", 150, expiration, 2);
  if (!result.setup) throw std::runtime_error("evaluation failed: " + result.error);
}

void list_once() {
  const auto result = leap::list_leap_expirations("NVDA");
  if (!result.references || result.references->size() != 8) {
    throw std::runtime_error("listing failed: " + result.error);
  }
}

std::shared_ptr<leap::YahooFinanceClient> client_of(const fake_market::FakeMarketServer& server) {
  return std::make_shared<leap::YahooFinanceClient>(leap::YahooOptions::for_base_url(server.url()));
}

template <typename Call>
void measure(benchmark::State& state, bool warm, Call call) {
  fake_market::FakeMarketServer server(fake_market::load_scenario_file(LEAP_DEMO_SCENARIO));
  server.start();
  {
    std::unique_ptr<InstalledClient> shared;
    if (warm) {
      shared = std::make_unique<InstalledClient>(client_of(server));
      call();  // the handshake and the first connection are paid here, outside the figures
    }
    const auto before = server.stats();
    for (auto _ : state) {
      if (warm) {
        call();
      } else {
        InstalledClient fresh(client_of(server));
        call();
      }
    }
    const auto after = server.stats();
    state.counters["requests"] = benchmark::Counter(
        static_cast<double>(after.requests - before.requests), benchmark::Counter::kAvgIterations);
    state.counters["connections"] =
        benchmark::Counter(static_cast<double>(after.connections - before.connections),
                           benchmark::Counter::kAvgIterations);
  }
}

void BM_Evaluation(benchmark::State& state) {
  const auto expiration = leap_expiration();
  measure(state, state.range(0) == 1, [&] { evaluate_once(expiration); });
}

void BM_ListingOf8Leaps(benchmark::State& state) {
  measure(state, state.range(0) == 1, list_once);
}

BENCHMARK(BM_Evaluation)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ListingOf8Leaps)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

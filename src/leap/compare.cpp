#include <algorithm>
#include <atomic>
#include <future>
#include <leap/analysis.hpp>
#include <optional>
#include <string>
#include <vector>

#include "leap_common/log.hpp"
#include "leap_detail/call_deadline.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/expiration_lookup.hpp"
#include "leap_detail/guarded.hpp"
#include "leap_detail/quotes.hpp"
#include "leap_detail/setup_arithmetic.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

constexpr int kMostChainsInFlight = 4;
constexpr double kLowestStrikeFactor = 0.5;
constexpr double kHighestStrikeFactor = 1.5;

struct ChainOutcome {
  std::vector<ComparedCall> rows;
  std::optional<SpanFailure> failure;
};

// What every worker reads; nothing in it changes while they run.
struct ChainRequest {
  const std::string& symbol;
  double price;
  const AnalysisOptions& analysis;
};

// The usable calls of one chain inside the strike window, by strike, as one-contract setups
// built the way evaluate_leap builds them.
std::vector<ComparedCall> compared_calls(const ChainRequest& request, const std::string& expiration,
                                         int dte, const std::vector<ChainRow>& chain) {
  const double low = kLowestStrikeFactor * request.price;
  const double high = kHighestStrikeFactor * request.price;
  std::vector<ComparedCall> rows;
  for (const auto& row : chain) {
    const auto strike = present(row.strike);
    if (!strike || *strike < low || *strike > high) continue;
    const Premium premium = _premium(row);
    if (!(premium.premium > 0)) continue;
    const double implied_vol = implied_vol_percent(row);
    const LeapSetup setup = compute_setup(request.symbol, request.price, expiration, dte, *strike,
                                          premium, implied_vol, 1);
    rows.push_back({expiration, dte, *strike, premium.premium, premium.bid, premium.ask,
                    implied_vol, analyze_setup(setup, request.analysis)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ComparedCall& a, const ComparedCall& b) {
    return a.strike < b.strike;
  });
  return rows;
}

// Fetches every chain, each expiration in a guarded span of its own. The calling thread works
// with the feed it already has; each further worker opens its own, since a feed serves one
// thread at a time. Workers take the next expiration not yet taken.
std::vector<ChainOutcome> fetch_chains(const ChainRequest& request,
                                       const DatedExpirations& expirations,
                                       std::unique_ptr<TickerFeed> own_feed, int chains_in_flight) {
  std::vector<ChainOutcome> outcomes(expirations.size());
  std::atomic<std::size_t> next{0};
  const CallShare call = CallDeadline::current();
  auto work = [&](std::unique_ptr<TickerFeed> feed) {
    const CallDeadline deadline(call);
    for (std::size_t i = next++; i < expirations.size(); i = next++) {
      // Plain names: clang 14 cannot capture a structured binding in the lambda below.
      const std::string& expiration = expirations[i].first;
      const int dte = expirations[i].second;
      auto& outcome = outcomes[i];
      outcome.failure = guarded([&] {
        if (!feed) feed = open_call_feed(request.symbol);
        outcome.rows = compared_calls(request, expiration, dte, feed->fetch_calls(expiration));
      });
      if (outcome.failure) outcome.rows.clear();
    }
  };

  const int workers = std::min<int>(std::clamp(chains_in_flight, 1, kMostChainsInFlight),
                                    static_cast<int>(expirations.size()));
  std::vector<std::future<void>> others;
  for (int k = 1; k < workers; ++k) {
    others.push_back(std::async(std::launch::async, work, nullptr));
  }
  work(std::move(own_feed));
  for (auto& other : others) other.get();
  return outcomes;
}

}  // namespace

LeapComparison compare_leaps_on(std::string_view raw_symbol, const CompareOptions& options,
                                Date today) {
  const CallDeadline deadline;
  const std::string symbol = normalize_symbol(raw_symbol);
  LeapComparison comparison;
  comparison.symbol = symbol;

  auto lookup = look_up_future_expirations(symbol, today);
  if (!lookup.error.empty()) {
    comparison.message = std::move(lookup.error);
    return comparison;
  }
  const double price = lookup.quote.price;
  comparison.current_price = price;

  DatedExpirations leaps;
  for (const auto& pair : lookup.future) {
    if (pair.second >= MIN_LEAP_DTE) leaps.push_back(pair);
  }
  if (leaps.empty()) {
    comparison.message = no_leap_message(symbol, lookup.future);
    return comparison;
  }
  // Without a price there is no strike window and nothing to value: no chain is asked for.
  if (!(price > 0)) {
    comparison.message = DATA_UNAVAILABLE;
    return comparison;
  }

  const ChainRequest request{symbol, price, options.analysis};
  auto outcomes =
      fetch_chains(request, leaps, std::move(lookup.quote.feed), options.max_chains_in_flight);
  // Warnings go out here, on the calling thread, in the order of the expirations.
  for (std::size_t i = 0; i < leaps.size(); ++i) {
    if (const auto& failed = outcomes[i].failure) {
      warn("Call chain unavailable for %s %s: %s", symbol, leaps[i].first, failed->message);
    }
  }

  std::vector<std::size_t> order(leaps.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return leaps[a].second < leaps[b].second; });
  for (std::size_t i : order) {
    auto& rows = outcomes[i].rows;
    comparison.rows.insert(comparison.rows.end(), std::make_move_iterator(rows.begin()),
                           std::make_move_iterator(rows.end()));
  }
  if (comparison.rows.empty()) comparison.message = DATA_UNAVAILABLE;
  return comparison;
}

LeapComparison compare_leaps(std::string_view symbol, const CompareOptions& options) {
  return compare_leaps_on(symbol, options, today_local());
}

}  // namespace leap

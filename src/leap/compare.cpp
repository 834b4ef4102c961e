#include <algorithm>
#include <atomic>
#include <future>
#include <leap/analysis.hpp>
#include <optional>
#include <string>
#include <vector>

#include "leap_common/log.hpp"
#include "leap_common/numbers.hpp"
#include "leap_detail/call_deadline.hpp"
#include "leap_detail/compare_entry.hpp"
#include "leap_detail/expiration_lookup.hpp"
#include "leap_detail/guarded.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/quotes.hpp"
#include "leap_detail/setup_arithmetic.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

constexpr int kMostChainsInFlight = 4;
constexpr double kLowestStrikeFactor = 0.5;
constexpr double kHighestStrikeFactor = 1.5;

// Why the workers stopped taking expirations before the last.
enum class GaveUp { no, out_of_time, stopped };

struct ChainOutcome {
  bool asked = false;
  std::vector<ComparedCall> rows;
  std::optional<SpanFailure> failure;
  std::optional<std::string> market_state;  // as the chain's answer gave it
};

// What every worker reads; nothing in it changes while they run.
struct ChainRequest {
  const std::string& symbol;
  double price;
  const AnalysisOptions& analysis;
  std::size_t max_rows;
  const std::stop_token& stop;
  ChainSlots* slots;
  Date today;
};

std::string count_text(std::size_t count) {
  return format_fixed(static_cast<double>(count), 0, Grouping::thousands);
}

// The usable calls of one chain inside the strike window, one per strike (the first listed, as
// the chain query keeps them), by strike, as one-contract setups built the way evaluate_leap
// builds them. Rows are thinned out before they are valued: a chain may repeat a strike
// thousands of times.
std::vector<ComparedCall> compared_calls(const ChainRequest& request, const std::string& expiration,
                                         int dte, const std::vector<ChainRow>& chain) {
  const double low = kLowestStrikeFactor * request.price;
  const double high = kHighestStrikeFactor * request.price;
  struct Usable {
    double strike;
    const ChainRow* row;
    Premium premium;
  };
  std::vector<Usable> usable;
  for (const auto& row : chain) {
    const auto strike = present(row.strike);
    if (!strike || *strike < low || *strike > high) continue;
    const Premium premium = _premium(row);
    if (!premium.usable()) continue;
    usable.push_back({*strike, &row, premium});
  }
  std::stable_sort(usable.begin(), usable.end(),
                   [](const Usable& a, const Usable& b) { return a.strike < b.strike; });
  usable.erase(std::unique(usable.begin(), usable.end(),
                           [](const Usable& a, const Usable& b) { return a.strike == b.strike; }),
               usable.end());
  if (usable.size() > request.max_rows) usable.resize(request.max_rows);

  std::vector<ComparedCall> rows;
  rows.reserve(usable.size());
  for (const auto& [strike, row, premium] : usable) {
    const double implied_vol = implied_vol_percent(*row);
    LeapSetup setup = compute_setup(request.symbol, request.price, expiration, dte, strike, premium,
                                    implied_vol, 1);
    setup.quality = quality_of(*row, request.price, dte, request.today);
    rows.push_back({expiration, dte, strike, premium.premium, premium.bid, premium.ask, implied_vol,
                    analyze_setup(setup, request.analysis), listed_count(row->open_interest),
                    listed_count(row->volume), spread_percent(premium), last_trade_time(*row),
                    setup.quality});
  }
  return rows;
}

// Holds one of the shared slots, if there are any, while a chain is asked for.
class SlotHold {
 public:
  SlotHold(ChainSlots* slots, const std::stop_token& stop, MarketDataClient::Deadline until)
      : slots_(slots), held_(!slots || slots->acquire(stop, until)) {}
  ~SlotHold() {
    if (slots_ && held_) slots_->release();
  }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;
  bool held() const { return held_; }

 private:
  ChainSlots* slots_;
  bool held_;
};

struct FetchedChains {
  std::vector<ChainOutcome> outcomes;
  GaveUp gave_up = GaveUp::no;
};

// Fetches the chains in date order, each expiration in a guarded span of its own. The calling
// thread works with the feed it already has; each further worker with a sibling of it, so that
// every chain is asked for as it was listed. Workers take the next expiration not yet taken
// and take none once the deadline has passed, the caller has stopped the comparison, or the
// chains read so far fill the table (every later expiration would fall after its last row).
FetchedChains fetch_chains(const ChainRequest& request, const DatedExpirations& expirations,
                           std::unique_ptr<TickerFeed> own_feed, int chains_in_flight) {
  FetchedChains fetched;
  fetched.outcomes.resize(expirations.size());
  auto& outcomes = fetched.outcomes;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> rows_read{0};
  std::atomic<GaveUp> gave_up{GaveUp::no};
  const CallShare call = CallDeadline::current();

  auto work = [&](std::unique_ptr<TickerFeed> feed) {
    const CallDeadline deadline(call);
    while (gave_up == GaveUp::no && rows_read < request.max_rows) {
      if (request.stop.stop_requested()) {
        gave_up = GaveUp::stopped;
        break;
      }
      const std::size_t i = next++;
      if (i >= expirations.size()) break;
      const std::string& expiration = expirations[i].first;
      const int dte = expirations[i].second;
      auto& outcome = outcomes[i];
      const SlotHold slot(request.slots, request.stop, call.deadline);
      if (!slot.held()) {
        gave_up = request.stop.stop_requested() ? GaveUp::stopped : GaveUp::out_of_time;
        break;
      }
      outcome.asked = true;
      outcome.failure = guarded([&] {
        if (!feed) feed = open_call_feed(request.symbol);
        outcome.rows = compared_calls(request, expiration, dte, feed->fetch_calls(expiration));
        outcome.market_state = market_state_of(feed.get());
      });
      if (!outcome.failure) {
        rows_read += outcome.rows.size();
        continue;
      }
      outcome.rows.clear();
      if (outcome.failure->stopped) gave_up = GaveUp::stopped;
      if (outcome.failure->out_of_time) gave_up = GaveUp::out_of_time;
    }
  };

  const int workers = std::min<int>(std::clamp(chains_in_flight, 1, kMostChainsInFlight),
                                    static_cast<int>(expirations.size()));
  std::vector<std::future<void>> others;
  for (int k = 1; k < workers; ++k) {
    std::unique_ptr<TickerFeed> sibling;
    guarded([&] { sibling = own_feed->open_sibling(); });
    try {
      others.push_back(std::async(std::launch::async, work, std::move(sibling)));
    } catch (const std::exception&) {
      // No thread to be had: the workers that did start, and this thread, share the chains.
      break;
    }
  }
  work(std::move(own_feed));
  for (auto& other : others) other.get();
  fetched.gave_up = gave_up;
  return fetched;
}

// Each listed date once, in date order; "YYYY-MM-DD" texts sort as dates.
DatedExpirations distinct_leaps(const DatedExpirations& future) {
  DatedExpirations leaps = split_leaps(future).leaps;
  std::sort(leaps.begin(), leaps.end());
  leaps.erase(std::unique(leaps.begin(), leaps.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              leaps.end());
  return leaps;
}

// How the expirations of a comparison ended up, for its message.
struct Tally {
  std::size_t read = 0;
  std::size_t late = 0;         // not answered within the call's deadline
  std::size_t unavailable = 0;  // the service failed them
  std::size_t past_row_limit = 0;
  std::size_t past_expiration_limit = 0;
  std::size_t stopped = 0;
};

std::string partial_message(const Tally& tally, std::size_t listed, const CompareOptions& options) {
  std::string text =
      count_text(tally.read) + " of " + count_text(listed) + " LEAP expirations read";
  if (tally.late > 0) text += "; " + count_text(tally.late) + " not answered in time";
  if (tally.unavailable > 0) text += "; " + count_text(tally.unavailable) + " unavailable";
  if (tally.past_row_limit > 0) {
    text += "; " + count_text(tally.past_row_limit) + " left out at the limit of " +
            count_text(options.max_rows) + " rows";
  }
  if (tally.past_expiration_limit > 0) {
    text += "; " + count_text(tally.past_expiration_limit) + " left out at the limit of " +
            count_text(options.max_expirations) + " expirations";
  }
  if (tally.stopped > 0) text += "; " + count_text(tally.stopped) + " not asked: stopped";
  return text;
}

}  // namespace

LeapComparison compare_leaps_on(std::string_view raw_symbol, const CompareOptions& options,
                                Date today) {
  const CallDeadline deadline(options.stop);
  const std::string symbol = normalize_symbol(raw_symbol);
  LeapComparison comparison;
  comparison.symbol = symbol;

  auto lookup = look_up_future_expirations(symbol, today);
  if (!lookup.error.empty()) {
    comparison.message = std::move(lookup.error);
    comparison.market_state = market_state_of(lookup.quote.feed.get());
    return comparison;
  }
  const double price = lookup.quote.price;
  comparison.current_price = price;
  comparison.market_state = market_state_of(lookup.quote.feed.get());

  DatedExpirations leaps = distinct_leaps(lookup.future);
  if (leaps.empty()) {
    comparison.message = no_leap_message(symbol, lookup.future);
    return comparison;
  }
  comparison.leap_expirations = leaps.size();
  // Without a price there is no strike window and nothing to value: no chain is asked for.
  if (!(price > 0)) {
    comparison.message = DATA_UNAVAILABLE;
    return comparison;
  }

  Tally tally;
  if (leaps.size() > options.max_expirations) {
    tally.past_expiration_limit = leaps.size() - options.max_expirations;
    leaps.resize(options.max_expirations);
  }
  const ChainRequest request{
      symbol, price, options.analysis, options.max_rows, options.stop, options.chain_slots.get(),
      today};
  auto fetched =
      fetch_chains(request, leaps, std::move(lookup.quote.feed), options.max_chains_in_flight);
  auto& outcomes = fetched.outcomes;
  // Workers answer in any order: the latest expiration read says what the market is, the same
  // on every run.
  for (const auto& outcome : outcomes) {
    if (outcome.market_state) comparison.market_state = outcome.market_state;
  }

  // Warnings go out here, on the calling thread, in date order; past the deadline one warning
  // stands for every expiration it cut off.
  std::optional<std::size_t> first_late;
  for (std::size_t i = 0; i < leaps.size(); ++i) {
    const auto& outcome = outcomes[i];
    if (outcome.failure && outcome.failure->stopped) {
      ++tally.stopped;
    } else if (outcome.failure && outcome.failure->out_of_time) {
      ++tally.late;
      if (!first_late) first_late = i;
    } else if (outcome.failure) {
      ++tally.unavailable;
      warn("Call chain unavailable for %s %s: %s", symbol, leaps[i].first,
           outcome.failure->message);
    } else if (!outcome.asked) {
      if (fetched.gave_up == GaveUp::out_of_time) {
        ++tally.late;
        if (!first_late) first_late = i;
      } else if (fetched.gave_up == GaveUp::stopped) {
        ++tally.stopped;
      } else {
        ++tally.past_row_limit;
      }
    } else if (comparison.rows.size() + outcome.rows.size() > options.max_rows) {
      ++tally.past_row_limit;
    } else {
      ++tally.read;
    }
    if (!outcome.failure && outcome.asked) {
      auto& rows = outcomes[i].rows;
      const std::size_t room =
          options.max_rows - std::min(options.max_rows, comparison.rows.size());
      const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min(room, rows.size()));
      comparison.rows.insert(comparison.rows.end(), std::make_move_iterator(rows.begin()),
                             std::make_move_iterator(end));
    }
    outcomes[i].rows = {};
  }
  if (first_late) {
    const auto& failure = outcomes[*first_late].failure;
    std::string why = failure ? failure->message
                              : messages::call_time_limit_passed(CallDeadline::current().limit);
    if (tally.late > 1) {
      why += "; " + count_text(tally.late - 1) + " later expiration" +
             (tally.late == 2 ? "" : "s") + " not read in time either";
    }
    warn("Call chain unavailable for %s %s: %s", symbol, leaps[*first_late].first, why);
  }

  comparison.expirations_read = tally.read;
  if (comparison.rows.empty()) {
    comparison.message = DATA_UNAVAILABLE;
  } else if (tally.read < comparison.leap_expirations) {
    comparison.message = partial_message(tally, comparison.leap_expirations, options);
  }
  return comparison;
}

LeapComparison compare_leaps(std::string_view symbol, const CompareOptions& options) {
  return compare_leaps_on(symbol, options, today_local());
}

}  // namespace leap

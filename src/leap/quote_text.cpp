/*
 * Turns quote findings into the text shown to the user, and stays silent when there is nothing to
 * say. The two quotes_text overloads gather calls that have a quality and pass them to
 * format_call_quotes for one setup or to format_list_quotes for many. Both formatters return an
 * empty string when the quotes are clean and the market counts as open, so callers can test for
 * empty. Otherwise they start with the same heading and market line. The small helpers each word
 * one part of a QuoteQuality and leave its figures as they are.
 */
#include <algorithm>
#include <leap/figures.hpp>
#include <leap/quote_text.hpp>

#include "leap_common/numbers.hpp"

namespace leap {
namespace {

const std::string kHeading = "\u26A0\uFE0F QUOTES";

std::string money(double value) {
  return format_figure(value, {FigureKind::money, 2}, Notation::terminal);
}

// Expects a value already in percent: 25.4 becomes "25.4%", not 2540%.
std::string percent(double value) {
  return format_fixed(value, 1) + "%";
}

// Empty for an absent state as well as for an open market, so the state can be read without a
// check in the sentence below.
std::string market_line(const std::optional<std::string>& state) {
  if (!state || market_open(state)) return {};
  return "Market " + *state + ": these are the quotes of the last session, not live ones.";
}

// Zero and negative ages both read as "today". A negative age arises when the trade's New York
// date is later than the day the caller counts from.
std::string days_ago(int days) {
  if (days <= 0) return "today";
  return std::to_string(days) + (days == 1 ? " day ago" : " days ago");
}

// The strings compared here are those that premium_source produces in the assessment. An empty
// source means no usable premium and falls through to the last sentence.
std::string source_text(const QuoteQuality& q) {
  if (q.premium_source == "mid") return "the midpoint of bid and ask";
  if (q.premium_source == "bid") return "the bid alone (no ask)";
  if (q.premium_source == "ask") return "the ask alone (no bid)";
  if (q.premium_source == "last") return "the last trade";
  return "nothing: no bid, ask or trade";
}

std::string last_trade_text(const QuoteQuality& q) {
  if (!q.last_trade) return "no trade date given";
  std::string text = "last trade " + *q.last_trade;
  if (q.last_trade_age_days) text += " (" + days_ago(*q.last_trade_age_days) + ")";
  return text;
}

std::string chain_iv_text(const QuoteQuality& q) {
  return "the chain lists " + percent(q.chain_iv) +
         (q.has(QuoteFlag::iv_unusable) ? ", not a market figure" : "");
}

// Tells three cases apart: a solved volatility, a premium under the floor of the model, and a
// solver that gave nothing for another reason.
std::string solved_text(const QuoteQuality& q) {
  if (q.solved_iv) return "the premium implies " + percent(*q.solved_iv);
  if (q.has(QuoteFlag::below_intrinsic)) {
    return "no volatility gives a premium this low (below the call's value at any volatility)";
  }
  return "no volatility solved from the premium";
}

// Without a model volatility the text says that figures are left out, so the user does not take
// the chain's doubtful value for the one in use.
std::string model_text(const QuoteQuality& q) {
  if (!q.model_iv) return "none: the figures that need a volatility are not given";
  return percent(*q.model_iv) +
         (q.model_iv_source == "solved" ? ", solved from the premium" : ", the chain's");
}

bool concerned(const QuoteQuality& q) {
  return !q.clean();
}

std::string call_name(const QuotedCall& call) {
  return call.expiration + " $" + format_general(call.strike);
}

// One line a call: why it is named.
std::string reason_line(const QuotedCall& call) {
  const QuoteQuality& q = call.quality;
  std::string reasons;
  // Puts "; " between reasons but not before the first, as in "no live quote; priced at its last
  // trade 2025-03-03 (4 days ago)".
  const auto add = [&reasons](const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
  };
  if (q.has(QuoteFlag::crossed_quote)) add("bid above ask");
  // A crossed quote always carries no_live_quote too. Naming both would give the same trouble
  // twice, so the more exact reason stands alone.
  if (q.has(QuoteFlag::no_live_quote) && !q.has(QuoteFlag::crossed_quote)) add("no live quote");
  if (q.has(QuoteFlag::last_trade_premium)) add("priced at its " + last_trade_text(q));
  // An unusable volatility may come with no solved one, so that is tested here. The branch for
  // iv_disagrees reads solved_iv without a test, because assess_quote sets that flag only when it
  // has a value.
  if (q.has(QuoteFlag::iv_unusable)) {
    add("IV " + percent(q.chain_iv) + " listed, " +
        (q.solved_iv ? percent(*q.solved_iv) + " implied" : std::string("none implied")));
  } else if (q.has(QuoteFlag::iv_disagrees)) {
    add("IV " + percent(q.chain_iv) + " listed, " + percent(*q.solved_iv) + " implied");
  }
  if (q.has(QuoteFlag::below_intrinsic)) add("premium below its value at any volatility");
  return "\u2022 " + call_name(call) + ": " + reasons;
}

std::size_t count_of(const std::vector<QuotedCall>& calls, QuoteFlag flag) {
  return static_cast<std::size_t>(std::count_if(
      calls.begin(), calls.end(), [flag](const QuotedCall& c) { return c.quality.has(flag); }));
}

}  // namespace

// An unknown state counts as open, so a feed that gives none causes no note about the market. Any
// state other than "REGULAR" counts as closed, and the comparison is exact in case.
bool market_open(const std::optional<std::string>& market_state) {
  return !market_state || *market_state == "REGULAR";
}

std::string format_call_quotes(const std::optional<std::string>& market_state,
                               const QuotedCall& call) {
  const QuoteQuality& q = call.quality;
  // A clean quote still gets its text while the market is closed, since the figures then date from
  // the last session.
  if (q.clean() && market_open(market_state)) return {};
  std::string text = kHeading;
  if (const auto line = market_line(market_state); !line.empty()) text += "\n" + line;
  // The last trade has its own wording because its date explains the premium itself. With a bid or
  // ask, the trade date is only added information after the source.
  if (q.premium_source == "last") {
    text += "\nPremium " + money(call.premium) + ": the last trade" +
            (q.last_trade ? ", on " + *q.last_trade : std::string()) +
            (q.last_trade_age_days ? " (" + days_ago(*q.last_trade_age_days) + ")" : "") +
            "; no bid and ask.";
  } else {
    text += "\nPremium " + money(call.premium) + ": " + source_text(q) + "; " +
            last_trade_text(q) + ".";
  }
  if (q.has(QuoteFlag::crossed_quote)) text += "\nThe bid is above the ask: a crossed quote.";
  text += "\nIV: " + chain_iv_text(q) + "; " + solved_text(q) + ".";
  text += "\nThe analysis and the chart use: " + model_text(q) + ".";
  return text;
}

std::string format_list_quotes(const std::optional<std::string>& market_state,
                               const std::vector<QuotedCall>& calls) {
  // Holds pointers into the caller's vector, which stays unchanged for the whole call, so sorting
  // moves no strings or qualities.
  std::vector<const QuotedCall*> named;
  for (const auto& call : calls) {
    if (concerned(call.quality)) named.push_back(&call);
  }
  if (named.empty() && market_open(market_state)) return {};
  std::string text = kHeading;
  if (const auto line = market_line(market_state); !line.empty()) text += "\n" + line;
  const std::string of = " of " + std::to_string(calls.size()) + " calls";
  if (named.empty())
    return text + "\nEvery one of the " + std::to_string(calls.size()) +
           " calls has a live quote and a usable volatility.";
  // The three counts overlap and need not add up to the first number: a call priced at its last
  // trade has no live quote either and is counted under both.
  text += "\n" + std::to_string(named.size()) + of +
          " have quotes to doubt: " + std::to_string(count_of(calls, QuoteFlag::no_live_quote)) +
          " no live quote, " + std::to_string(count_of(calls, QuoteFlag::last_trade_premium)) +
          " priced at the last trade, " + std::to_string(count_of(calls, QuoteFlag::iv_unusable)) +
          " with a volatility that is not a market figure.";
  // Dates written as YYYY-MM-DD sort by time when compared as text. Within one expiration the
  // lower strike comes first, and equal calls keep the order they arrived in.
  std::stable_sort(named.begin(), named.end(), [](const auto* a, const auto* b) {
    return a->expiration != b->expiration ? a->expiration < b->expiration : a->strike < b->strike;
  });
  // Sorting comes before the cut, so the calls named are the nearest expirations. If the cap were
  // 5, 8 named calls would give five lines and "and 3 more".
  const std::size_t shown = std::min(named.size(), QUOTE_TEXT_NAMED_CALLS);
  for (std::size_t i = 0; i < shown; ++i) text += "\n" + reason_line(*named[i]);
  if (named.size() > shown)
    text += "\n\u2026 and " + std::to_string(named.size() - shown) + " more.";
  return text;
}

// An error suppresses the quote text altogether. A setup with a quality takes precedence over
// references, and a setup without one falls through to them.
std::string quotes_text(const LeapResult& result) {
  if (!result.error.empty()) return {};
  if (result.setup && result.setup->quality) {
    const LeapSetup& s = *result.setup;
    return format_call_quotes(result.market_state, {s.expiration, s.strike, s.premium, *s.quality});
  }
  if (!result.references) return {};
  std::vector<QuotedCall> calls;
  for (const auto& r : *result.references) {
    // References without a quality are left out, so the total in "of N calls" counts only those
    // that were assessed.
    if (r.quality) calls.push_back({r.expiration, r.strike, r.premium, *r.quality});
  }
  if (calls.empty()) return {};
  return format_list_quotes(result.market_state, calls);
}

std::string quotes_text(const LeapComparison& comparison) {
  std::vector<QuotedCall> calls;
  for (const auto& row : comparison.rows) {
    if (row.quality) calls.push_back({row.expiration, row.strike, row.premium, *row.quality});
  }
  if (calls.empty()) return {};
  return format_list_quotes(comparison.market_state, calls);
}

}  // namespace leap

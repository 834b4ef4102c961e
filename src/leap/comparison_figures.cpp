/*
 * Keeps one constant table describing the figures of a compared call: key, labels, terminal
 * column, explanation, number format and the functions that read the value from a row.
 * comparison_text and comparison_number take a table entry and a ComparedCall and go through the
 * entry's functions, so a caller can loop over the span without knowing the row's fields. Values
 * travel as a FigureValue that may hold text, a double or a 64-bit count; one that holds none of
 * these is shown as a dash.
 */
#include <array>
#include <leap/figures.hpp>
#include <leap/liquidity.hpp>

#include "leap_common/numbers.hpp"

namespace leap {
namespace {

using N = Notation;
using K = FigureKind;
using S = FigureSource;

const std::string kDash = "\u2014";

// The terminal needs a one-byte "-" because its columns are padded by string length. The long dash
// takes three bytes in UTF-8, so in a 9-wide column it would get 6 spaces and fill only 7 places.
std::string absent(N n) {
  return n == N::terminal ? "-" : kDash;
}

// A default-built FigureValue means "not given", which keeps a missing count apart from a real
// count of 0.
FigureValue optional_count(const std::optional<std::int64_t>& value) {
  if (!value) return {};
  return *value;
}

FigureValue optional_number(const std::optional<double>& value) {
  if (!value) return {};
  return *value;
}

FigureValue expiration(const ComparedCall& c) {
  return c.expiration;
}
FigureValue dte(const ComparedCall& c) {
  // Widened to the integer type that comparison_number looks for; the braces make the compiler
  // reject a narrowing conversion.
  return std::int64_t{c.dte};
}
FigureValue strike(const ComparedCall& c) {
  return c.strike;
}
FigureValue premium(const ComparedCall& c) {
  return c.premium;
}
FigureValue bid(const ComparedCall& c) {
  return c.bid;
}
FigureValue ask(const ComparedCall& c) {
  return c.ask;
}
FigureValue implied_vol(const ComparedCall& c) {
  return c.implied_vol;
}
FigureValue open_interest(const ComparedCall& c) {
  return optional_count(c.open_interest);
}
FigureValue volume(const ComparedCall& c) {
  return optional_count(c.volume);
}
FigureValue spread_pct(const ComparedCall& c) {
  return optional_number(c.spread_pct);
}
// The figures that need the model's volatility are not given for a row the quotes price at none.
FigureValue delta(const ComparedCall& c) {
  if (!c.analysis.priced) return {};
  return delta_per_contract(c);
}
// Returned even when analysis.priced is false, as is breakeven_move_pct, unlike delta,
// probability_of_profit and leverage.
FigureValue extrinsic_per_month(const ComparedCall& c) {
  return c.analysis.extrinsic_per_month;
}
FigureValue breakeven_move_pct(const ComparedCall& c) {
  return c.analysis.breakeven_move_pct;
}
FigureValue probability_of_profit(const ComparedCall& c) {
  if (!c.analysis.priced) return {};
  return c.analysis.probability_of_profit;
}
FigureValue leverage(const ComparedCall& c) {
  if (!c.analysis.priced) return {};
  return c.analysis.leverage;
}

// The terminal writes a listed strike as listed ("$152.5"), the window as money.
std::string strike_text(const ComparedCall& c, N n) {
  if (n == N::terminal) return "$" + format_general(c.strike);
  return format_figure(c.strike, {K::money, 2}, n);
}

// Plain digits in both notations, without going through format_figure.
std::string dte_text(const ComparedCall& c, N) {
  return std::to_string(c.dte);
}

// The window marks a hard-to-trade cell by its colour, the terminal by a "!".
std::string open_interest_cell(const ComparedCall& c, N n) {
  const auto text = open_interest_text(c.open_interest);
  if (!text) return absent(n);
  // A cell without text has already returned, so a dash never carries the mark. A thin cell whose
  // text is 40 reads "!40" in the terminal and "40" in the window.
  return (n == N::terminal && is_thin(c.open_interest) ? "!" : "") + *text;
}

std::string spread_cell(const ComparedCall& c, N n) {
  const auto text = spread_text(c.spread_pct);
  if (!text) return absent(n);
  return (n == N::terminal && is_wide(c.spread_pct) ? "!" : "") + *text;
}

// Sits in the last slot of its table entry. It uses the same test as open_interest_cell, and wide
// the same as spread_cell, so the flag and the "!" follow one rule.
bool thin(const ComparedCall& c) {
  return is_thin(c.open_interest);
}
bool wide(const ComparedCall& c) {
  return is_wide(c.spread_pct);
}

// In the order of the JSON's rows; the figures of the row's analysis after them.
const std::array<ComparisonFigure, 15> kFigures = {{
    {"expiration",
     S::row,
     "Expiration",
     "",
     0,
     0,
     "Expiration: the day the call expires.",
     {K::number, 0},
     expiration},
    {"dte",
     S::row,
     "DTE",
     "",
     0,
     0,
     "Days to expiry: days from today to expiry.",
     {K::count, 0},
     dte,
     dte_text},
    {"strike",
     S::row,
     "Strike",
     "Strike",
     8,
     1,
     "Strike: the listed strike price.",
     {K::money, 2},
     strike,
     strike_text},
    {"premium",
     S::row,
     "Premium",
     "Premium",
     11,
     2,
     "Premium: the usable premium per share.",
     {K::money, 2},
     premium},
    {"bid",
     S::row,
     "Bid",
     "",
     0,
     0,
     "Bid: the best bid per share, 0 when none.",
     {K::money, 2},
     bid},
    {"ask",
     S::row,
     "Ask",
     "",
     0,
     0,
     "Ask: the best ask per share, 0 when none.",
     {K::money, 2},
     ask},
    {"implied_vol",
     S::row,
     "IV",
     "",
     0,
     0,
     "Implied volatility: in percent, as listed.",
     {K::percent, 1},
     implied_vol},
    {"open_interest",
     S::row,
     "OI",
     "OI",
     9,
     7,
     "Open interest: contracts open. Under {limit}, a quote may be stale and a fill far from "
     "the midpoint.",
     {K::count, 0},
     open_interest,
     open_interest_cell,
     thin},
    {"volume",
     S::row,
     "Volume",
     "",
     0,
     0,
     "Volume: contracts traded today.",
     {K::count, 0},
     volume},
    {"spread_pct",
     S::row,
     "Spread",
     "Spread",
     8,
     8,
     "Spread: ask \u2212 bid in percent of the premium. Above {limit}%, a buyer loses that "
     "much the moment the order fills.",
     {K::percent, 1},
     spread_pct,
     spread_cell,
     wide},
    {"delta_per_contract",
     S::derived,
     "Delta",
     "Delta",
     7,
     3,
     "Delta per contract: {delta} moves like {shares} shares of stock.",
     {K::number, 2},
     delta},
    {"extrinsic_per_month",
     S::analysis,
     "TV / mo",
     "Extrinsic/mo",
     14,
     4,
     "Time value / month: time value of one contract paid per month to expiry.",
     {K::money, 2},
     extrinsic_per_month},
    {"breakeven_move_pct",
     S::analysis,
     "BE move",
     "BE move",
     9,
     5,
     "Breakeven move: how far the stock must rise by expiry to break even.",
     {K::signed_percent, 1},
     breakeven_move_pct},
    {"probability_of_profit",
     S::analysis,
     "PoP",
     "PoP",
     8,
     6,
     "Chance of profit: the model's chance that the stock ends above the breakeven.",
     {K::probability, 1},
     probability_of_profit},
    {"leverage",
     S::analysis,
     "Lev.",
     "",
     0,
     0,
     "Leverage: dollars of stock exposure per dollar paid.",
     {K::multiple, 1},
     leverage},
}};

// Replaces the first occurrence only and returns the text unchanged when the field is absent. That
// lets comparison_explanation run its replacements on any figure without first checking which
// fields it uses.
std::string replaced(std::string text, std::string_view field, const std::string& value) {
  const auto at = text.find(field);
  if (at != std::string::npos) text.replace(at, field.size(), value);
  return text;
}

}  // namespace

// The span views an array with static storage, so pointers to its entries can be kept, as
// columns() in comparison_text.cpp does. The order is that of the table, not of the terminal
// columns.
std::span<const ComparisonFigure> comparison_figures() {
  return kFigures;
}

// Matches the whole key exactly, so the delta figure is found as "delta_per_contract", not
// "delta". An unknown key gives nullptr, which the caller must test for.
const ComparisonFigure* find_comparison_figure(std::string_view key) {
  for (const auto& figure : kFigures) {
    if (figure.key == key) return &figure;
  }
  return nullptr;
}

std::string comparison_explanation(const ComparisonFigure& figure) {
  std::string text(figure.explanation);
  // The key chooses the limit: open_interest gets the contract count, any other figure the spread
  // percentage, which has no effect where the text lacks "{limit}". A further figure with a limit
  // of its own needs its own case here.
  text = replaced(std::move(text), "{limit}",
                  figure.key == "open_interest" ? std::to_string(THIN_OPEN_INTEREST)
                                                : format_general(WIDE_SPREAD_PCT));
  text = replaced(std::move(text), "{delta}", stock_like_delta_text());
  // Computed from the constants so that the sentence follows a change to either one; a delta of
  // 0.8 on 100 shares, for example, would read 80.
  return replaced(std::move(text), "{shares}",
                  format_general(STOCK_LIKE_DELTA * SHARES_PER_CONTRACT));
}

// The entry's own text function wins, then a value that is already text, then a formatted number.
// The expiration therefore comes out as stored and its number format is not used. Entries that
// leave out the text function have an empty slot, which the first test skips.
std::string comparison_text(const ComparisonFigure& figure, const ComparedCall& call,
                            Notation notation) {
  if (figure.text) return figure.text(call, notation);
  const FigureValue value = figure.value(call);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto number = comparison_number(figure, call);
  return number ? format_figure(*number, figure.format, notation) : absent(notation);
}

// Reads the raw value and ignores the entry's text function, so the strike still yields a plain
// number. Both a text value and a missing one give nullopt, so the result alone does not tell them
// apart. Counts convert to double exactly up to 2^53.
std::optional<double> comparison_number(const ComparisonFigure& figure, const ComparedCall& call) {
  const FigureValue value = figure.value(call);
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* count = std::get_if<std::int64_t>(&value)) return static_cast<double>(*count);
  return std::nullopt;
}

}  // namespace leap

/*
 * Writes the messages for the outcome of a LEAP request. format_leap_result picks the form: an
 * error, one setup, or a list of reference expirations. A list that exceeds MESSAGE_LIMIT is built
 * again as several pieces, each with its own header and footer. Every message carries the shared
 * footer, and lengths are measured in code points.
 */
#include "leap_detail/result_text.hpp"

#include <leap/figures.hpp>

#include "leap_common/numbers.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

// Bound through the function because its static string is built on the first call, so the
// reference is valid whenever it is initialised during startup.
const std::string& kSep = _separator_line();

const std::string kFooter =
    "\U0001F4DA " + std::string(EDUCATIONAL_NOTE) +
    "\n"
    "LEAPs carry time decay and can expire worthless. Always do your own research.";

std::string contract_label(int contracts) {
  return std::to_string(contracts) + (contracts == 1 ? " contract" : " contracts");
}

std::string error_text(const std::string& message) {
  return "\u274C " + message + "\n\n" + kFooter;
}

std::string reference_line(const LeapReference& r) {
  return r.expiration + " (" + std::to_string(r.dte) + " DTE) | ATM $" + format_general(r.strike) +
         " call | premium $" + format_fixed(r.premium, 2) + " | IV " +
         format_fixed(r.implied_vol, 1) + "%";
}

std::string close_piece(const std::string& piece) {
  return piece + "\n\n" + kFooter;
}

// Pieces of a listing too long for one message: a short header, the lines, the footer.
std::vector<std::string> split_references(const LeapResult& result) {
  const std::string header = "\U0001F4C5 LEAP EXPIRATIONS \u2014 $" + result.symbol +
                             " | Reference only, not a suggested setup.";
  const std::size_t footer_length = code_point_length(kFooter);
  std::vector<std::string> pieces;
  std::string piece = header;
  std::size_t piece_length = code_point_length(piece);
  // Reads the references without a check, so they have to be present. format_leap_result makes
  // sure of that before it calls.
  for (const auto& reference : *result.references) {
    const std::string line = reference_line(reference);
    const std::size_t line_length = code_point_length(line);
    // The 4 covers the line break before the line and the two before the footer, with one to
    // spare. With a limit of 100, a piece of 60, a line of 30 and a footer of 20 come to 114, so
    // the piece is closed and the line opens the next one. Lines are never cut in two.
    if (piece_length + line_length + footer_length + 4 > MESSAGE_LIMIT) {
      pieces.push_back(close_piece(piece));
      piece = header;
      piece_length = code_point_length(header);
    }
    piece += "\n" + line;
    // Has to grow by exactly what was appended, the line break and the line, because the piece
    // itself is not measured again.
    piece_length += 1 + line_length;
  }
  pieces.push_back(close_piece(piece));
  return pieces;
}

}  // namespace

const std::string& _separator_line() {
  static const std::string line = [] {
    std::string strokes;
    for (int i = 0; i < 35; ++i) strokes += "\u2500";
    return strokes;
  }();
  return line;
}

// The signed form has thousands separators and a sign but no currency mark, so its callers write
// the $ themselves. The unsigned form is used without adding one.
std::string _money(double value, bool is_signed) {
  if (is_signed) return format_fixed(value, 2, Grouping::thousands, Sign::always);
  return format_figure(value, {FigureKind::money, 2}, Notation::terminal);
}

std::string _format_setup(const LeapSetup& s) {
  const std::string label = contract_label(s.contracts);
  const std::string strike = format_general(s.strike);
  std::string text;
  // Puts the line break before each line but the first, so the text does not end in one. An empty
  // string gives a blank line, provided something has been written already.
  auto line = [&text](const std::string& content) {
    if (!text.empty()) text += '\n';
    text += content;
  };
  line(kSep);
  line("\U0001F4C8 LEAP SETUP \u2014 $" + s.symbol + " | Strike $" + strike + " | Exp " +
       s.expiration + " (" + std::to_string(s.dte) + " DTE)");
  line(kSep);
  line("Current price:        " + _money(s.current_price));
  line("Premium:              " + _money(s.premium) + " (bid $" + format_fixed(s.bid, 2) +
       " / ask $" + format_fixed(s.ask, 2) + ")");
  line("Cost (" + label + "):  " + _money(s.total_cost));
  line("Breakeven at expiry:  " + _money(s.breakeven));
  line("Intrinsic value now:  " + _money(s.intrinsic_value));
  line("Time value paid:      " + _money(s.time_value));
  line("Cost as % of stock:   " + format_fixed(s.cost_pct, 1) + "%");
  line("IV:                   " + format_fixed(s.implied_vol, 1) + "%");
  line("");
  line("\U0001F4B0 PROFIT AT TARGET PRICES (at expiry, " + label + ")");
  // The percentages here come with the target prices, while those in the next block are marked
  // "BE" because they count from the breakeven.
  for (const auto& t : s.target_profits) {
    line(_money(t.target_price) + " (+" + std::to_string(t.gain) + "%):  $" +
         _money(t.profit, true));
  }
  line(_money(s.breakeven) + " (breakeven):  $0.00");
  line("");
  line("\U0001F4C8 HIGHER PROFIT SCENARIOS (above breakeven)");
  for (const auto& t : s.profitable_scenarios) {
    line(_money(t.target_price) + " (BE +" + std::to_string(t.gain) + "%):  $" +
         _money(t.profit, true));
  }
  // At or below the strike a call is worth nothing at expiry, so the loss is the whole cost and
  // grows no further.
  line("At/below $" + strike + ":  -" + _money(s.total_cost) + " (max loss \u2014 premium paid)");
  line("");
  line("\u26A0\uFE0F ALWAYS CHECK:");
  line("\u2022 Time decay accelerates in the final 60\u201390 days \u2014 plan your exit");
  line("\u2022 Upside is uncapped; max loss is capped at the premium paid");
  line("");
  line(kFooter);
  line(kSep);
  return text;
}

// The full form, with separators, stock price and the hint for running again. The split form
// leaves these out to save room for the lines.
std::string _format_references(const LeapResult& result) {
  std::string text = kSep + "\n\U0001F4C5 LEAP EXPIRATIONS \u2014 $" + result.symbol + " | Stock " +
                     _money(result.current_price) + "\nReference only, not a suggested setup.\n" +
                     kSep;
  for (const auto& reference : *result.references) text += "\n" + reference_line(reference);
  text += "\n\nRe-run with: /leap " + result.symbol + " [strike] [YYYY-MM-DD] [contracts]\n\n" +
          kFooter + "\n" + kSep;
  return text;
}

// The order decides: an error hides everything else, and a setup comes before references. The
// result always has at least one message, since absent or empty references end in the error for no
// data.
std::vector<std::string> format_leap_result(const LeapResult& result) {
  if (!result.error.empty()) return {error_text(result.error)};
  if (result.setup) return {_format_setup(*result.setup)};
  if (result.references && !result.references->empty()) {
    std::string whole = _format_references(result);
    if (code_point_length(whole) <= MESSAGE_LIMIT) return {std::move(whole)};
    return split_references(result);
  }
  return {error_text(messages::no_leap_data(result.symbol))};
}

}  // namespace leap

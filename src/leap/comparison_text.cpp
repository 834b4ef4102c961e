/*
 * Builds the terminal report of a comparison as one string: a title with its legend, a table
 * section per run of rows with the same expiration, and a footer on the marked pick. The columns
 * are chosen and ordered once, and headings and rows walk that same list with the same widths,
 * which keeps them aligned. Cell texts come from comparison_text, and rows are printed in the
 * order they arrive.
 */
#include <algorithm>
#include <cstddef>
#include <leap/analysis.hpp>
#include <leap/figures.hpp>
#include <leap/liquidity.hpp>
#include <string>
#include <vector>

#include "leap_common/numbers.hpp"
#include "leap_detail/result_text.hpp"

namespace leap {
namespace {

std::string money(double value) {
  return format_figure(value, {FigureKind::money, 2}, Notation::terminal);
}

// Right-aligned in `width` columns; the texts here are ASCII. A text too wide for its column
// still keeps a space before it, so that huge values never run into their neighbours.
std::string right(const std::string& text, std::size_t width) {
  // The width is counted in bytes. In a column of 8, "12.5%" gets three spaces in front, while a
  // text of 8 characters becomes 9 long and shifts the rest of its line by one.
  return text.size() >= width ? " " + text : std::string(width - text.size(), ' ') + text;
}

// The figures with a column, in column order: 76 columns in all after the two of the marker,
// so a line fits 80 columns.
std::vector<const ComparisonFigure*> columns() {
  std::vector<const ComparisonFigure*> shown;
  for (const auto& figure : comparison_figures()) {
    // An empty terminal heading is what keeps a figure out of the table.
    if (!figure.terminal_heading.empty()) shown.push_back(&figure);
  }
  // The figure table lists open interest and spread before delta, so sorting is what moves them to
  // the last two columns. The widths add up to 74, or 76 with the marker.
  std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
    return a->terminal_order < b->terminal_order;
  });
  return shown;
}

std::string table_heading(const std::vector<const ComparisonFigure*>& shown) {
  // Two blanks stand above the two-character marker that starts each row.
  std::string text = "  ";
  for (const auto* figure : shown) {
    text += right(std::string(figure->terminal_heading), figure->terminal_width);
  }
  return text;
}

std::string table_row(const std::vector<const ComparisonFigure*>& shown, const std::string& marker,
                      const ComparedCall& row) {
  std::string text = marker;
  for (const auto* figure : shown) {
    text += right(comparison_text(*figure, row, Notation::terminal), figure->terminal_width);
  }
  return text;
}

bool hard_to_trade(const ComparedCall& row) {
  return is_thin(row.open_interest) || is_wide(row.spread_pct);
}

bool no_live_quote(const ComparedCall& row) {
  return !live_quote(row);
}

bool stock_like(const ComparedCall& row) {
  // The small tolerance lets a delta that equals the limit except for floating-point error count:
  // with a limit of 0.8, 0.7999999999 passes and 0.799 does not.
  return shown_delta(row) >= STOCK_LIKE_DELTA - 1e-9;
}

// "* " on the pick, "? " on a row without a live quote, else blanks.
std::string marker(bool picked, const ComparedCall& row) {
  if (picked) return "* ";
  return no_live_quote(row) ? "? " : "  ";
}

}  // namespace

std::string format_comparison(const LeapComparison& comparison) {
  // A message without rows is a complete failure and is the whole answer. With rows present the
  // message becomes a warning line under the title instead.
  if (!comparison.message.empty() && comparison.rows.empty()) {
    return "\u274C " + comparison.message;
  }

  const std::string& separator = _separator_line();
  std::string text = separator;
  text += "\n\U0001F4CA LEAP COMPARISON \u2014 $" + comparison.symbol + " | Stock " +
          money(comparison.current_price);
  // Only a partial answer has a message and rows: it says what the table is missing.
  if (is_partial(comparison)) text += "\n\u26A0\uFE0F " + comparison.message;
  text += "\nOne contract per row; delta per share; extrinsic value per month of time;";
  text += "\nPoP: probability of ending above breakeven (Black-Scholes, r " +
          risk_free_rate_text(Notation::terminal) + ", IV held).";
  text += "\nOI: open interest; spread: ask - bid in % of the premium; -: not quoted.";
  if (std::any_of(comparison.rows.begin(), comparison.rows.end(), hard_to_trade)) {
    text += "\n!: hard to trade near the quote (open interest under " +
            std::to_string(THIN_OPEN_INTEREST) + ", spread over " +
            format_general(WIDE_SPREAD_PCT) + "%).";
  }
  if (std::any_of(comparison.rows.begin(), comparison.rows.end(), no_live_quote)) {
    text += "\n?: no live quote (a bid or an ask missing): the premium may be old.";
  }
  text += "\n";
  text += separator;

  const auto shown = columns();
  const auto marked = stock_like_pick(comparison.rows);
  std::string expiration;
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    const auto& row = comparison.rows[i];
    // A new section starts when the expiration differs from the row before, so rows of one
    // expiration must be adjacent or its heading is repeated. The test for the first row opens a
    // section even if its expiration is an empty text.
    if (i == 0 || row.expiration != expiration) {
      expiration = row.expiration;
      text += "\n\n" + row.expiration + " (" + std::to_string(row.dte) + " DTE)";
      text += "\n" + table_heading(shown);
    }
    // `marked` is an optional index; when it is empty the comparison is false for every i,
    // including 0, so no row gets the star.
    text += "\n" + table_row(shown, marker(marked == i, row), row);
  }

  text += "\n\n";
  const std::string delta = stock_like_delta_text();
  // The footer separates three outcomes: a pick, calls with enough delta but no pick among them,
  // and no call with enough delta.
  if (marked) {
    text += "* lowest extrinsic value per month among calls of delta " + delta + " or more\n" +
            "  with a live quote, open interest of " + std::to_string(THIN_OPEN_INTEREST) +
            " or more and a spread up to " + format_general(WIDE_SPREAD_PCT) + "%";
  } else if (std::any_of(comparison.rows.begin(), comparison.rows.end(), stock_like)) {
    text += "No call of delta " + delta + " or more trades near its quote.";
  } else {
    text += "No call has a delta of " + delta + " or more.";
  }
  text += "\n\U0001F4DA " + std::string(EDUCATIONAL_NOTE) + "\n";
  text += separator;
  return text;
}

}  // namespace leap

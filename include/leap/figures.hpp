#ifndef LEAP_FIGURES_HPP
#define LEAP_FIGURES_HPP

// The product's own figures, each defined once: its JSON key, its labels, its unit, what it
// means and how it is written. Every front end (the window, the terminal texts, the JSON, the
// bot) reads these tables, so a new figure is one entry here plus its computation.

#include <cstddef>
#include <cstdint>
#include <leap/analysis.hpp>
#include <leap/leap.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace leap {

// How a number is written. Percent kinds take the value in percent (12.3 for 12.3 %),
// `probability` a fraction (0.123).
enum class FigureKind {
  money,           // "$1,234.56"
  signed_money,    // the sign always written
  percent,         // "12.3%"
  signed_percent,  // "+12.3%"
  probability,     // a fraction written as a percent
  count,           // "3,545"
  number,          // "117.6"
  signed_number,   // "+117.6"
  multiple,        // "2.4×"
};

// The two ways of writing a figure. The terminal's follows the report: "$" stands before the
// sign ("$-7.81") and "%" follows the digits. The window's puts the sign first ("-$7.81",
// "+$1.00", never "-$0.00"), groups thousands everywhere and sets "%" after a no-break space,
// so a wrapped line never starts with it.
enum class Notation { terminal, window };

struct FigureFormat {
  FigureKind kind = FigureKind::number;
  int decimals = 2;
};

std::string format_figure(double value, FigureFormat format, Notation notation);

// Texts built from the model's constants, so they never disagree with them: "4%" (the rate,
// in the given notation) and "0.70" (the stock-like delta per contract).
std::string risk_free_rate_text(Notation notation);
std::string stock_like_delta_text();

// ---- The position: what analyze_setup says about one setup.

struct FigureContext {
  const LeapSetup& setup;
  const PositionAnalysis& analysis;
  std::size_t target = 0;  // for figures of each price target: the target's index
};

// Where the window shows a figure; `none`: it does not.
enum class FigureGroup { none, position, greeks, probabilities, costs, against_shares };
std::string_view group_title(FigureGroup group);

// A figure's text in a notation. Empty from a terminal text means "leave the line out".
using FigureTextFn = std::string (*)(const FigureContext&, Notation);
using FigureValueFn = std::optional<double> (*)(const FigureContext&);
using FigureWarningFn = std::optional<std::string> (*)(const FigureContext&);

struct PositionFigure {
  std::string_view key;             // the JSON key in "analysis"; empty: not in the JSON
  std::string_view name;            // the window's row: object name "analysis_" + name
  std::string_view label;           // the window's caption; "{gain}" for a target's gain
  std::string_view terminal_label;  // the --analysis line's label; empty: not there
  std::string_view unit;            // written after the number by the plain text
  std::string_view explanation;     // the tooltip and the legend; "{gain}" as in the label
  FigureFormat format;
  FigureGroup group = FigureGroup::none;
  int window_order = 0;     // rank within the group
  int terminal_order = 0;   // rank among the --analysis lines
  bool per_target = false;  // one row per entry of TARGET_GAINS, a list in the JSON
  FigureValueFn value = nullptr;
  FigureTextFn text = nullptr;        // null: the value in `format`, then the unit
  FigureWarningFn warning = nullptr;  // why the figure makes the call hard to trade, if it does
  bool model = false;  // needs the model's volatility: not given when the analysis is unpriced
};

// What a figure that needs a volatility says when the quotes support none.
inline constexpr std::string_view UNPRICED_FIGURE = "n/a: no volatility the quotes support";

// Every figure of the position, in the order of the JSON's "analysis" object (the figures
// without a key come last). The JSON's last member, "notes", is the analysis' notes.
std::span<const PositionFigure> position_figures();

// A figure's label or explanation with "{gain}" filled in for the context's target.
std::string figure_label(const PositionFigure& figure, std::size_t target);
std::string figure_explanation(const PositionFigure& figure, std::size_t target);

// The figure's value; none when it is absent (and always none without a value function).
std::optional<double> figure_value(const PositionFigure& figure, const FigureContext& context);
// The figure's text: its own text function, else the value in its format and its unit; an
// absent value reads as an em dash in the window and "n/a" in the terminal.
std::string figure_text(const PositionFigure& figure, const FigureContext& context,
                        Notation notation);

// The --analysis text: a heading, the figures with a terminal label in their order, the notes.
std::string format_position_analysis(const LeapSetup& setup, const PositionAnalysis& analysis);

// ---- A row of the comparison (compare_leaps).

// A value as the JSON holds it: null, a number, a whole number or a text.
using FigureValue = std::variant<std::monostate, double, std::int64_t, std::string>;

// Where a comparison figure's value lives in the JSON of a row.
enum class FigureSource {
  row,       // a member of the row
  analysis,  // the member of the row's "analysis" of the same key
  derived,   // computed from those, not in the JSON
};

struct ComparisonFigure {
  std::string_view key;  // the JSON key (see `source`)
  FigureSource source = FigureSource::row;
  std::string_view heading;           // the window's column heading
  std::string_view terminal_heading;  // the --compare column's heading; empty: not there
  std::size_t terminal_width = 0;     // columns of the --compare column, right-aligned
  int terminal_order = 0;             // rank among the --compare columns
  std::string_view explanation;       // what the figure means: the window's column tooltip
  FigureFormat format;
  FigureValue (*value)(const ComparedCall&) = nullptr;  // what the JSON holds, and what sorts
  std::string (*text)(const ComparedCall&, Notation) = nullptr;  // null: value in `format`
  bool (*warns)(const ComparedCall&) = nullptr;  // the cell makes the call hard to trade
};

// The row's figures in the order of the JSON rows; the figures of the row's analysis are in
// position_figures(). Texts of the columns that show in the window or the terminal.
std::span<const ComparisonFigure> comparison_figures();
const ComparisonFigure* find_comparison_figure(std::string_view key);
// The explanation with its thresholds filled in from the constants they name.
std::string comparison_explanation(const ComparisonFigure& figure);

// A figure's text for a row: its own text function, else its value in its format; "-" in the
// terminal and an em dash in the window where the value is absent.
std::string comparison_text(const ComparisonFigure& figure, const ComparedCall& call,
                            Notation notation);
// The value as a number for sorting; none when absent or a text.
std::optional<double> comparison_number(const ComparisonFigure& figure, const ComparedCall& call);

}  // namespace leap

#endif  // LEAP_FIGURES_HPP

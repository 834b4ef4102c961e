/*
 * Renders a position's analysis as plain text: one heading line, the figures that have a terminal
 * label, then the notes. What each figure says comes from figure_text; only selection, order and
 * layout are decided here.
 */
#include <algorithm>
#include <leap/figures.hpp>
#include <vector>

#include "leap_common/numbers.hpp"

namespace leap {
namespace {

// Labels in a column of 24, so the figures line up.
std::string line(std::string_view label, const std::string& value) {
  std::string text(label);
  // A 10-byte label gains 14 spaces; one of 24 bytes or more is never cut, so its value follows
  // with no gap.
  text.resize(std::max<std::size_t>(text.size(), 24), ' ');
  return text + value;
}

}  // namespace

std::string format_position_analysis(const LeapSetup& setup, const PositionAnalysis& analysis) {
  const double iv = analysis.model_iv.value_or(setup.implied_vol);
  const std::string held = analysis.priced ? "IV " + format_fixed(iv, 1) + "% held" : "no IV";
  std::string text = "\U0001F4D0 POSITION ANALYSIS (Black-Scholes, r " +
                     risk_free_rate_text(Notation::terminal) + ", " + held + ")";
  std::vector<const PositionFigure*> lines;
  for (const auto& figure : position_figures()) {
    if (!figure.terminal_label.empty()) lines.push_back(&figure);
  }
  // Stable, so figures sharing a terminal_order keep the order position_figures() gives them.
  std::stable_sort(lines.begin(), lines.end(), [](const auto* a, const auto* b) {
    return a->terminal_order < b->terminal_order;
  });
  const FigureContext context{setup, analysis};
  for (const auto* figure : lines) {
    const std::string value = figure_text(*figure, context, Notation::terminal);
    if (!value.empty()) text += "\n" + line(figure->terminal_label, value);
  }
  for (const auto& note : analysis.notes) text += "\nNote: " + note;
  return text;
}

}  // namespace leap

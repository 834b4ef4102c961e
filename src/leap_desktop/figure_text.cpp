/*
 * Turns figures into display text by passing a kind and a number of decimals to the leap library's
 * formatter, with one shared helper fixing the window notation.
 */
#include "leap_desktop/figure_text.hpp"

#include <leap/figures.hpp>

namespace leap_desktop {
namespace {

QString window_text(double value, leap::FigureKind kind, int decimals) {
  return QString::fromStdString(
      leap::format_figure(value, {kind, decimals}, leap::Notation::window));
}

}  // namespace

// Decimals are fixed at two here; signed_gain only switches the figure kind, leaving the value
// untouched.
QString money_text(double dollars, bool signed_gain) {
  return window_text(dollars,
                     signed_gain ? leap::FigureKind::signed_money : leap::FigureKind::money, 2);
}

QString percent_text(double percent, int decimals, bool signed_gain) {
  return window_text(percent,
                     signed_gain ? leap::FigureKind::signed_percent : leap::FigureKind::percent,
                     decimals);
}

QString number_text(double value, int decimals) {
  return window_text(value, leap::FigureKind::number, decimals);
}

}  // namespace leap_desktop

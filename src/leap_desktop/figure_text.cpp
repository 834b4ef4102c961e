/*
 * Formats money, percentages and plain numbers for display, with thousands grouped.
 */
#include "leap_desktop/figure_text.hpp"

#include <cmath>

#include "leap_common/numbers.hpp"

namespace leap_desktop {

// The sign goes before the dollar sign, so the digits come from the absolute value: -1234.5 gives
// "-$1,234.50", and -0.004 gives "$0.00".
QString money_text(double dollars, bool signed_gain) {
  const QString digits =
      QString::fromStdString(leap::format_fixed(std::abs(dollars), 2, leap::Grouping::thousands));
  // Rounds to zero cents: no sign, so "-$0.00" never shows.
  if (digits == QStringLiteral("0.00")) return QStringLiteral("$0.00");
  if (dollars < 0) return "-$" + digits;
  return (signed_gain ? "+$" : "$") + digits;
}

// Takes a value already in percent; the no-break space keeps number and sign on one line.
QString percent_text(double percent, int decimals, bool signed_gain) {
  const auto sign = signed_gain ? leap::Sign::always : leap::Sign::negative_only;
  return QString::fromStdString(
             leap::format_fixed(percent, decimals, leap::Grouping::thousands, sign)) +
         QStringLiteral("\u00a0%");
}

QString number_text(double value, int decimals) {
  return QString::fromStdString(leap::format_fixed(value, decimals, leap::Grouping::thousands));
}

}  // namespace leap_desktop

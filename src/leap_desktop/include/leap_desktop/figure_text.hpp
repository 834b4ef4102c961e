#ifndef LEAP_DESKTOP_FIGURE_TEXT_HPP
#define LEAP_DESKTOP_FIGURE_TEXT_HPP

#include <QString>

namespace leap_desktop {

// The library's figures in the window's notation (leap::format_figure): "$1,234.56"; a loss as
// "-$1,234.56". With `signed_gain`, a gain as "+$1,234.56".
QString money_text(double dollars, bool signed_gain = false);

// "12.3 %" from 12.3 (a percent, not a fraction), a no-break space before the sign so that a
// wrapped line never starts with it; with `signed_gain`, "+12.3 %".
QString percent_text(double percent, int decimals = 1, bool signed_gain = false);

// `value` with `decimals` digits and thousands grouped.
QString number_text(double value, int decimals);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_FIGURE_TEXT_HPP

#ifndef LEAP_DESKTOP_RESULT_LINES_HPP
#define LEAP_DESKTOP_RESULT_LINES_HPP

#include <QDate>
#include <QString>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <optional>

// The lines that say which setup a result tab shows, and what a what-if changed.
namespace leap_desktop {

// "$NVDA  •  $150 CALL  •  Exp 2028-02-19 (430 DTE)  •  2 contracts"
QString setup_line(const leap::LeapSetup& setup);

// A calculation asked for, before its days to expiry are known:
// "$NVDA  •  $150 CALL  •  Exp 2028-02-19  •  2 contracts"
QString request_line(const QString& symbol, double strike, const QString& expiration,
                     int contracts);

// "Showing the last successful calculation. The new one failed: {reason}"
QString stale_result_line(const QString& reason);

// What a what-if changes, for people: "IV 60.0 %, date line 2027-05-01, dividend yield
// 1.50 %"; empty for none.
// `today` is the day the setup's dte counts from.
QString what_if_text(const leap_chart::WhatIf& what_if, QDate today);

// The day a setup's dte counts from: its `as_of`, else today.
QDate setup_today(const leap::LeapSetup& setup);

// The CSV's file name, naming the setup and any what-if:
// "NVDA-150C-2028-02-19-x2-profit-grid.csv",
// "NVDA-150C-2028-02-19-x2-iv60.0-line2027-05-01-profit-grid.csv"; a dividend yield adds
// "-div1.50".
QString grid_file_name(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                       QDate today);

// The saved chart's suggested name, as the CSV's: "NVDA-150C-2028-02-19-x2-profit-chart.png".
QString chart_file_name(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                        QDate today);

// The dividend yield a chart is priced with: "dividend yield 1.50 %", or "assumes no dividend".
QString dividend_text(std::optional<double> dividend_yield);

// The CSV's first row: the setup (symbol, strike, expiration, contracts, IV) and any what-if, as
// "$NVDA 150 call, expiration 2028-02-19, 2 contracts, IV 48.0 %; what if: IV 60.0 %".
QString grid_setup_row(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                       QDate today);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_RESULT_LINES_HPP

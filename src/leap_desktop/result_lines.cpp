/*
 * Builds the texts that describe a setup, its what-if values or a failed calculation, and the
 * names of exported files. Small number formatters feed the line builders. what_if_text and
 * setup_file_stem each walk the same three optional what-if values, so a further value needs a
 * place in both. Date offsets count from the today argument, which setup_today can derive from a
 * setup.
 */
#include "leap_desktop/result_lines.hpp"

#include "leap_common/numbers.hpp"

namespace leap_desktop {
namespace {

const QString SEPARATOR = QStringLiteral("  \u2022  ");

QString general(double value) {
  return QString::fromStdString(leap::format_general(value));
}

QString one_decimal(double value) {
  return QString::fromStdString(leap::format_fixed(value, 1));
}

QString contracts_text(int contracts) {
  return QString::number(contracts) + (contracts == 1 ? " contract" : " contracts");
}

}  // namespace

QString setup_line(const leap::LeapSetup& setup) {
  return "$" + QString::fromStdString(setup.symbol) + SEPARATOR + "$" + general(setup.strike) +
         " CALL" + SEPARATOR + "Exp " + QString::fromStdString(setup.expiration) + " (" +
         QString::number(setup.dte) + " DTE)" + SEPARATOR + contracts_text(setup.contracts);
}

// Keeps the order of parts of setup_line but has no DTE, and needs no LeapSetup, so it can stand
// in until a calculated setup replaces it.
QString request_line(const QString& symbol, double strike, const QString& expiration,
                     int contracts) {
  return "$" + symbol + SEPARATOR + "$" + general(strike) + " CALL" + SEPARATOR + "Exp " +
         expiration + SEPARATOR + contracts_text(contracts);
}

QString stale_result_line(const QString& reason) {
  return "Showing the last successful calculation. The new one failed: " + reason;
}

// Lists the values that are set, in a fixed order; with none set the result is empty, which
// grid_setup_row relies on.
QString what_if_text(const leap_chart::WhatIf& what_if, QDate today) {
  QStringList parts;
  if (what_if.implied_vol) parts << "IV " + one_decimal(*what_if.implied_vol) + " %";
  if (what_if.date_line) {
    parts << "date line " + today.addDays(*what_if.date_line).toString(Qt::ISODate);
  }
  // For an empty yield dividend_text answers "assumes no dividend", so without this test an
  // unchanged setup would seem to have a change.
  if (what_if.dividend_yield) parts << dividend_text(what_if.dividend_yield);
  return parts.join(QStringLiteral(", "));
}

// An empty or non-ISO as_of gives an invalid QDate, and then the computer's own date is used.
QDate setup_today(const leap::LeapSetup& setup) {
  const QDate as_of = QDate::fromString(QString::fromStdString(setup.as_of), Qt::ISODate);
  return as_of.isValid() ? as_of : QDate::currentDate();
}

namespace {

QString setup_file_stem(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                        QDate today) {
  QString name = QString::fromStdString(setup.symbol) + "-" + general(setup.strike) + "C-" +
                 QString::fromStdString(setup.expiration) + "-x" + QString::number(setup.contracts);
  if (what_if.implied_vol) name += "-iv" + one_decimal(*what_if.implied_vol);
  if (what_if.date_line) {
    name += "-line" + today.addDays(*what_if.date_line).toString(Qt::ISODate);
  }
  if (what_if.dividend_yield) {
    name += "-div" + QString::fromStdString(leap::format_fixed(*what_if.dividend_yield, 2));
  }
  return name;
}

}  // namespace

QString grid_file_name(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                       QDate today) {
  return setup_file_stem(setup, what_if, today) + "-profit-grid.csv";
}

QString chart_file_name(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                        QDate today) {
  return setup_file_stem(setup, what_if, today) + "-profit-chart.png";
}

QString dividend_text(std::optional<double> dividend_yield) {
  if (!dividend_yield) return QStringLiteral("assumes no dividend");
  return "dividend yield " + QString::fromStdString(leap::format_fixed(*dividend_yield, 2)) + " %";
}

QString grid_setup_row(const leap::LeapSetup& setup, const leap_chart::WhatIf& what_if,
                       QDate today) {
  QString row = "$" + QString::fromStdString(setup.symbol) + " " + general(setup.strike) +
                " call, expiration " + QString::fromStdString(setup.expiration) + ", " +
                contracts_text(setup.contracts) + ", IV " + one_decimal(setup.implied_vol) + " %";
  const QString changed = what_if_text(what_if, today);
  // The setup's own volatility stays in the row, and the changed values follow it.
  if (!changed.isEmpty()) row += "; what if: " + changed;
  return row;
}

}  // namespace leap_desktop

/*
 * Builds the titles and texts of the program's messages, filling in contract limits, paths and
 * reasons where a text needs them.
 */
#include "leap_desktop/messages.hpp"

#include <leap/leap.hpp>

namespace leap_desktop {

QString invalid_ticker_title() {
  return QStringLiteral("Invalid ticker");
}

QString invalid_ticker_text() {
  return QStringLiteral("Use letters only, such as NVDA or BRK.B.");
}

QString invalid_contracts_title() {
  return QStringLiteral("Invalid contracts");
}

QString invalid_contracts_text() {
  // The limits are read from the library's constants, so the text follows when they change.
  return QStringLiteral("Enter a whole number from %1 through %2.")
      .arg(leap::MIN_CONTRACTS)
      .arg(leap::MAX_CONTRACTS);
}

QString data_error_title() {
  return QStringLiteral("Data error");
}

QString options_unavailable_title() {
  return QStringLiteral("Options unavailable");
}

QString calculation_error_title() {
  return QStringLiteral("Calculation error");
}

QString save_error_title() {
  return QStringLiteral("Save error");
}

QString chart_not_saved_text(const QString& path, const QString& reason) {
  // Both values go in with one arg() call, which fills the markers in a single pass: a path
  // holding "%2" stays as it is, where chained calls would put the reason into it.
  return QStringLiteral("The chart could not be saved to %1: %2").arg(path, reason);
}

QString chart_not_drawn_text(const QString& reason) {
  return QStringLiteral("The chart could not be drawn: %1").arg(reason);
}

QString export_grid_title() {
  return QStringLiteral("Export grid as CSV");
}

QString grid_not_written_text(const QString& path, const QString& reason) {
  return "The grid could not be written to " + path + ": " + reason;
}

}  // namespace leap_desktop

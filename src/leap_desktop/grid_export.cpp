/*
 * Puts a report on the clipboard and writes a chart's grid to a CSV file the user picks. An export
 * asks for the path, builds the text, then saves it, and its outcome tells cancelling from
 * failing.
 */
#include "leap_desktop/grid_export.hpp"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include "leap_desktop/dialogs.hpp"
#include "leap_desktop/file_saving.hpp"
#include "leap_desktop/messages.hpp"

namespace leap_desktop {

void copy_report(const QString& report) {
  QGuiApplication::clipboard()->setText(report);
}

// Quotes the field whatever it holds and doubles inner quotes, so commas and line breaks stay
// inside one cell: a "b" becomes "a ""b""".
std::string csv_field(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return ('"' + quoted + '"').toStdString();
}

ExportOutcome export_grid_csv(QWidget* parent, Dialogs& dialogs, const leap_chart::ChartGrid& grid,
                              const QString& file_name, const QString& setup_row,
                              QString* written_path) {
  const auto path = dialogs.ask_save_path(
      parent,
      {export_grid_title(), file_name, QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv")});
  if (!path) return ExportOutcome::cancelled;
  const std::string csv = csv_field(setup_row) + "\n" + leap_chart::grid_csv(grid);
  if (const auto failure = save_file(*path, csv)) {
    dialogs.show_error(parent, export_grid_title(),
                       grid_not_written_text(QDir::toNativeSeparators(*path), *failure), *failure);
    return ExportOutcome::failed;
  }
  // Set only after a successful save; on cancel or failure the caller's string keeps its old
  // value.
  if (written_path) *written_path = *path;
  return ExportOutcome::written;
}

}  // namespace leap_desktop

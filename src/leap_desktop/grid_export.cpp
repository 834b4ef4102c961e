#include "leap_desktop/grid_export.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QSaveFile>

#include "leap_desktop/dialogs.hpp"
#include "leap_desktop/messages.hpp"

namespace leap_desktop {

void copy_report(const QString& report) {
  QGuiApplication::clipboard()->setText(report);
}

std::string csv_field(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return ('"' + quoted + '"').toStdString();
}

ExportOutcome export_grid_csv(QWidget* parent, Dialogs& dialogs, const leap_chart::ChartGrid& grid,
                              const QString& file_name, const QString& setup_row) {
  const auto path = dialogs.ask_save_path(
      parent,
      {export_grid_title(), file_name, QStringLiteral("CSV file (*.csv)"), QStringLiteral("csv")});
  if (!path) return ExportOutcome::cancelled;
  const std::string csv = csv_field(setup_row) + "\n" + leap_chart::grid_csv(grid);
  // Written beside and moved into place, so a failed write never leaves half a file.
  QSaveFile file(*path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(csv.data(), qint64(csv.size())) != qint64(csv.size()) || !file.commit()) {
    dialogs.show_error(parent, export_grid_title(),
                       grid_not_written_text(*path, file.errorString()));
    return ExportOutcome::failed;
  }
  return ExportOutcome::written;
}

}  // namespace leap_desktop

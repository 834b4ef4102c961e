#ifndef LEAP_DESKTOP_GRID_EXPORT_HPP
#define LEAP_DESKTOP_GRID_EXPORT_HPP

#include <QString>
#include <leap_chart/profit_picture.hpp>
#include <string>

class QWidget;

namespace leap_desktop {

class Dialogs;

// Puts the report on the clipboard as plain text.
void copy_report(const QString& report);

enum class ExportOutcome { written, cancelled, failed };

// "Export grid as CSV": asks for a path through `dialogs` (suggesting `file_name`) and writes
// there a first row naming the setup (`setup_row`, one quoted field), then grid_csv(grid): stock
// price rows by date columns, profits in dollars. A file that cannot be written is reported
// through dialogs.show_error. Written, the path goes to `written_path` when given.
ExportOutcome export_grid_csv(QWidget* parent, Dialogs& dialogs, const leap_chart::ChartGrid& grid,
                              const QString& file_name, const QString& setup_row,
                              QString* written_path = nullptr);

// `text` as one CSV field, quoted, its quotes doubled.
std::string csv_field(const QString& text);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_GRID_EXPORT_HPP

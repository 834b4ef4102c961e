#ifndef LEAP_DESKTOP_MESSAGES_HPP
#define LEAP_DESKTOP_MESSAGES_HPP

#include <QString>

// The titles and texts of the window's error boxes. The texts the core writes (its answer
// messages and failure texts) are shown as they come and live in the core.
namespace leap_desktop {

// A typed ticker that is no symbol.
QString invalid_ticker_title();
QString invalid_ticker_text();

// A typed contract count outside leap::MIN_CONTRACTS through leap::MAX_CONTRACTS.
QString invalid_contracts_title();
QString invalid_contracts_text();

// A look-up that failed; the text is the failure's.
QString data_error_title();
// A look-up answered with a message instead of data; the text is the message.
QString options_unavailable_title();
// A calculation that failed; the text is the failure's.
QString calculation_error_title();

// The chart could not be written to `path` (as the system shows paths) for `reason`.
QString save_error_title();
QString chart_not_saved_text(const QString& path, const QString& reason);
// The chart on show could not be drawn again (for saving or showing) for `reason`.
QString chart_not_drawn_text(const QString& reason);

// The save dialog of the grid export and the box when its file could not be written.
QString export_grid_title();
QString grid_not_written_text(const QString& path, const QString& reason);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_MESSAGES_HPP

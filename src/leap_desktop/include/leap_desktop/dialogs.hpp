#ifndef LEAP_DESKTOP_DIALOGS_HPP
#define LEAP_DESKTOP_DIALOGS_HPP

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace leap_desktop {

// What the save dialog offers the user.
struct SaveRequest {
  QString title;
  QString suggested_name;  // file name only; the dialog chooses the folder
  QString filter;          // e.g. "PNG image (*.png)"
  QString default_suffix;  // added to a name typed without one, without the dot
};

// Every modal thing the window opens. Tests put a recording one in its place, so nothing waits
// for a person to click.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal error box with an error sign and one button; returns once it is closed. `details`,
  // when not empty, is what lies behind the text (the failure's own words), shown on request.
  virtual void show_error(QWidget* parent, const QString& title, const QString& text,
                          const QString& details = {}) = 0;
  // The platform's save-file dialog where it has one, else Qt's own at a size that shows its
  // title and columns whole; it replaces a file only after the user confirms. The chosen path,
  // or nothing when the user cancels.
  virtual std::optional<QString> ask_save_path(QWidget* parent, const SaveRequest& request) = 0;
};

std::shared_ptr<Dialogs> make_native_dialogs();

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_DIALOGS_HPP

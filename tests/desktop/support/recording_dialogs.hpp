#ifndef LEAP_TESTS_DESKTOP_RECORDING_DIALOGS_HPP
#define LEAP_TESTS_DESKTOP_RECORDING_DIALOGS_HPP

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "leap_desktop/dialogs.hpp"

namespace leap_desktop::testing {

// What the window shows in the controls that loading changes.
struct WindowState {
  QString price_line;
  bool load_enabled = false;
  bool expirations_enabled = false;
  int expiration_choices = 0;
  int table_rows = 0;
  bool calculate_enabled = false;
  Qt::CursorShape cursor = Qt::ArrowCursor;

  bool operator==(const WindowState&) const = default;
};

struct ShownError {
  QString title;
  QString text;
  QString details;
  WindowState state_when_shown;  // as `observe` saw it; default when nothing observes
};

// Records the boxes asked for instead of showing them and answers the save dialog as told; with
// `observe` set, also what the window showed at that moment.
class RecordingDialogs final : public Dialogs {
 public:
  std::function<WindowState()> observe;
  std::vector<ShownError> errors;
  std::vector<SaveRequest> save_requests;
  std::optional<QString> save_answer;  // nullopt: the user cancels

  void show_error(QWidget*, const QString& title, const QString& text,
                  const QString& details) override {
    errors.push_back({title, text, details, observe ? observe() : WindowState{}});
  }
  std::optional<QString> ask_save_path(QWidget*, const SaveRequest& request) override {
    save_requests.push_back(request);
    return save_answer;
  }
};

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_RECORDING_DIALOGS_HPP

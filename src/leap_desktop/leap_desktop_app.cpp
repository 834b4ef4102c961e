#include "leap_desktop/leap_desktop_app.hpp"

#include <QApplication>
#include <QPushButton>

#include "leap_desktop/constants.hpp"
#include "leap_desktop/keyboard_road.hpp"
#include "leap_desktop/left_column.hpp"
#include "leap_desktop/results_notebook.hpp"
#include "leap_desktop/styles.hpp"
#include "leap_desktop/window_icon.hpp"

namespace leap_desktop {

LeapDesktopApp::LeapDesktopApp(CoreCalls core_calls, std::shared_ptr<Dialogs> dialogs,
                               QWidget* parent)
    : QMainWindow(parent),
      core_calls_(std::move(core_calls)),
      dialogs_(std::move(dialogs)),
      context_(std::make_unique<QObject>()),
      mailbox_(std::make_shared<CompletionMailbox>(context_.get())) {
  record_logged_causes();
  setWindowTitle(QString::fromUtf8(APP_TITLE.data(), APP_TITLE.size()));
  resize(1280, 820);
  setMinimumSize(980, 680);

  configure_style(*this);
  present_charts_as_charts();
  if (auto icon = load_window_icon(QApplication::applicationDirPath())) {
    setWindowIcon(*icon);
    QApplication::setWindowIcon(*icon);  // for every window opened later, boxes included
  }
  build_ui();
  // Return presses the button that has the keyboard, as Space does (outside a dialog Qt's
  // buttons leave Return alone).
  for (auto* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
  lay_keyboard_road(*this);
  // Typing a ticker and Return is the first thing a user does.
  left_->focus_ticker();
  // Should the fonts at hand need more room than the minimum gives, the controls keep theirs.
  setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
}

LeapDesktopApp::~LeapDesktopApp() {
  // Workers still running must not post any more, and what they posted already must not run.
  mailbox_->close();
  context_.reset();
}

std::optional<QString> LeapDesktopApp::shown_expiration() const {
  return left_->shown_expiration();
}

const std::shared_ptr<const std::vector<std::uint8_t>>& LeapDesktopApp::chart_bytes() const {
  return results_->chart_bytes();
}

QString LeapDesktopApp::price_line() const {
  return left_->status_text();
}

void LeapDesktopApp::_show_error(const QString& title, const QString& text,
                                 const std::vector<std::string>& causes) {
  QStringList details;
  for (const std::string& cause : causes) details << QString::fromStdString(cause);
  dialogs_->show_error(this, title, text, details.join(QLatin1Char('\n')));
}

}  // namespace leap_desktop

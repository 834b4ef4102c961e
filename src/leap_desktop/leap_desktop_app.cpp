#include "leap_desktop/leap_desktop_app.hpp"

#include <QApplication>
#include <QMainWindow>

#include "leap_desktop/constants.hpp"
#include "leap_desktop/styles.hpp"
#include "leap_desktop/window_icon.hpp"

namespace leap_desktop {

LeapDesktopApp::LeapDesktopApp(QMainWindow& root_window, std::shared_ptr<Dialogs> dialogs)
    : root(&root_window),
      context_(std::make_unique<QObject>()),
      mailbox_(std::make_shared<CompletionMailbox>(context_.get())),
      dialogs_(std::move(dialogs)) {
  root->setWindowTitle(QString::fromUtf8(APP_TITLE.data(), APP_TITLE.size()));
  root->resize(1280, 820);
  root->setMinimumSize(980, 680);
  _configure_style();
  _set_icon();
  _build_ui();
  // Fonts that stand in for Segoe UI can need a little more room than the minimum allows;
  // squeezing the controls below their own minimum would clip them.
  root->setMinimumSize(root->minimumSize().expandedTo(root->minimumSizeHint()));
}

LeapDesktopApp::~LeapDesktopApp() {
  // Workers still running must not post any more, and what they posted already must not run.
  mailbox_->close();
  context_.reset();
}

void LeapDesktopApp::_configure_style() {
  QApplication::setStyle(widget_style_name());
  root->setStyleSheet(window_style_sheet());
}

void LeapDesktopApp::_set_icon() {
  auto icon = load_window_icon(QApplication::applicationDirPath());
  if (!icon) return;
  root->setWindowIcon(*icon);
  QApplication::setWindowIcon(*icon);  // for every window opened later, boxes included
  _icon_reference = std::move(icon);
}

void LeapDesktopApp::_show_error(const QString& title, const QString& text) {
  dialogs_->show_error(root, title, text);
}

}  // namespace leap_desktop

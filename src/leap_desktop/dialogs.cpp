#include "leap_desktop/dialogs.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace leap_desktop {
namespace {

// Room for a title in a window's title bar, besides its buttons.
int title_room(const QWidget& window, const QString& title) {
  return QFontMetrics(window.font()).horizontalAdvance(title) + 160;
}

// Qt's own file dialog (where the platform has none) comes up small, with the columns of its
// file list cut: give it the room its title and columns need.
void widen_file_list(QFileDialog& dialog, QTreeView& files) {
  QSize size(std::max(860, title_room(dialog, dialog.windowTitle())), 560);
  if (const QScreen* screen = dialog.screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  dialog.resize(size);
  files.header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < files.header()->count(); ++column) {
    files.header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

// Qt's own replace prompt, wide enough that its title shows whole.
bool confirm_replacing(QWidget* parent, const QString& title, const QString& path) {
  QMessageBox box(QMessageBox::Warning, title,
                  QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                      .arg(QFileInfo(path).fileName()),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  box.setStyleSheet(
      QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(title_room(box, title)));
  return box.exec() == QMessageBox::Yes;
}

class NativeDialogs final : public Dialogs {
 public:
  void show_error(QWidget* parent, const QString& title, const QString& text,
                  const QString& details) override {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
  }

  std::optional<QString> ask_save_path(QWidget* parent, const SaveRequest& request) override {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.default_suffix);
    dialog.selectFile(request.suggested_name);
    // Only Qt's own dialog has a file list of widgets; a platform dialog confirms by itself.
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (files != nullptr) {
      widen_file_list(dialog, *files);
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      const QString path = dialog.selectedFiles().front();
      if (files == nullptr || !QFileInfo::exists(path) ||
          confirm_replacing(&dialog, request.title, path)) {
        return path;
      }
    }
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<Dialogs> make_native_dialogs() {
  return std::make_shared<NativeDialogs>();
}

}  // namespace leap_desktop

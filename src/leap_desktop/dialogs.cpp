#include "leap_desktop/dialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>

namespace leap_desktop {
namespace {

class NativeDialogs final : public Dialogs {
 public:
  void show_error(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::critical(parent, title, text);
  }

  std::optional<QString> ask_save_path(QWidget* parent, const SaveRequest& request) override {
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.default_suffix);
    dialog.selectFile(request.suggested_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
  }
};

}  // namespace

std::shared_ptr<Dialogs> make_native_dialogs() {
  return std::make_shared<NativeDialogs>();
}

}  // namespace leap_desktop

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QSaveFile>
#include <exception>

#include "chart_view.hpp"
#include "leap/log.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

// The chart tab: the latest chart fitted to the space it has, and saving it as a PNG file.
namespace leap_desktop {

void LeapDesktopApp::_resize_chart() {
  if (!chart_bytes || chart_bytes->empty()) return;
  RgbImage shown;
  try {
    shown = fit_chart(*chart_bytes, {chart_label->width(), chart_label->height()});
  } catch (const std::exception& e) {
    // Runs inside the event loop, where nothing may be thrown; the picture on show stays.
    leap::warn("Chart could not be shown: %s", e.what());
    return;
  }
  // Rows of the scaled picture are packed, not padded to four bytes as QImage would assume.
  const QImage view(shown.pixels.data(), shown.width, shown.height, shown.width * 3,
                    QImage::Format_RGB888);
  chart_photo = QPixmap::fromImage(view);
  chart_label->setPixmap(*chart_photo);
}

void LeapDesktopApp::save_chart() {
  if (!chart_bytes || chart_bytes->empty()) return;
  const auto path = dialogs_->ask_save_path(
      root, {QStringLiteral("Save profit/loss chart"), symbol + "-leap-profit-chart.png",
             QStringLiteral("PNG image (*.png)"), QStringLiteral("png")});
  // A calculation that ended while the dialog was open may have replaced the chart.
  if (!path || !chart_bytes || chart_bytes->empty()) return;

  // Written beside the target and renamed over it, so a failure leaves any earlier file whole.
  QSaveFile file(*path);
  file.setDirectWriteFallback(true);
  const auto size = static_cast<qint64>(chart_bytes->size());
  const bool saved = file.open(QIODevice::WriteOnly) &&
                     file.write(reinterpret_cast<const char*>(chart_bytes->data()), size) == size &&
                     file.commit();
  if (!saved) {
    _show_error(QStringLiteral("Save error"),
                QStringLiteral("The chart could not be saved to %1: %2")
                    .arg(QDir::toNativeSeparators(*path), file.errorString()));
  }
}

}  // namespace leap_desktop

#include "leap_desktop/window_icon.hpp"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace leap_desktop {

std::optional<QIcon> load_window_icon(const QString& folder) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(ICON_FILE_NAME));
  if (!QFileInfo::exists(path)) return std::nullopt;
  QPixmap image;
  if (!image.load(path)) return std::nullopt;
  return QIcon(image);
}

}  // namespace leap_desktop

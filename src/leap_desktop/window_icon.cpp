#include "leap_desktop/window_icon.hpp"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace leap_desktop {

// Beside the program in a build tree; in share/leap next to bin/ when installed (/usr, /opt/…).
// A file there wins over the built-in copy, so a packager can put another picture in.
std::optional<QIcon> load_window_icon(const QString& folder) {
  const QString name = QString::fromLatin1(ICON_FILE_NAME);
  const QDir program_folder(folder);
  for (const QString& path : {program_folder.filePath(name),
                              program_folder.filePath(QStringLiteral("../share/leap/") + name),
                              QString::fromLatin1(BUILT_IN_ICON)}) {
    if (!QFileInfo::exists(path)) continue;
    QPixmap image;
    if (image.load(path)) return QIcon(image);
  }
  return std::nullopt;
}

}  // namespace leap_desktop

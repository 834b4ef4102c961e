#include "leap_desktop/file_saving.hpp"

#include <QSaveFile>

namespace leap_desktop {

// Returns nothing on success and the error text on failure.
std::optional<QString> save_file(const QString& path, std::string_view bytes) {
  QSaveFile file(path);
  // Allows saving where no temporary file can be created, giving up atomic replacement there.
  file.setDirectWriteFallback(true);
  const auto size = static_cast<qint64>(bytes.size());
  if (file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.commit()) {
    return std::nullopt;
  }
  return file.errorString();
}

}  // namespace leap_desktop

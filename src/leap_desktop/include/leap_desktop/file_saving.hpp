#ifndef LEAP_DESKTOP_FILE_SAVING_HPP
#define LEAP_DESKTOP_FILE_SAVING_HPP

#include <QString>
#include <optional>
#include <string_view>

namespace leap_desktop {

// Writes `bytes` beside `path` and renames the copy over it, so a failed write leaves any earlier
// file whole. Where no file can be made beside it (a folder the user may not write to, a file
// they may), writes in place. Returns the system's reason on failure, nothing on success.
std::optional<QString> save_file(const QString& path, std::string_view bytes);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_FILE_SAVING_HPP

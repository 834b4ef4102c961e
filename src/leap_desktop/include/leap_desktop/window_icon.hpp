#ifndef LEAP_DESKTOP_WINDOW_ICON_HPP
#define LEAP_DESKTOP_WINDOW_ICON_HPP

#include <QIcon>
#include <QString>
#include <optional>

namespace leap_desktop {

inline constexpr const char* ICON_FILE_NAME = "discord-app-icon-400.png";
// The same picture built into the program.
inline constexpr const char* BUILT_IN_ICON = ":/leap_desktop/discord-app-icon-400.png";

// The window icon from ICON_FILE_NAME in `folder` (or in ../share/leap/ from it), else the
// built-in one; a file that is not an image is passed over. Nothing only when even the built-in
// picture cannot be read.
std::optional<QIcon> load_window_icon(const QString& folder);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_WINDOW_ICON_HPP

#ifndef LEAP_DESKTOP_WINDOW_ICON_HPP
#define LEAP_DESKTOP_WINDOW_ICON_HPP

#include <QIcon>
#include <QString>
#include <optional>

namespace leap_desktop {

inline constexpr const char* ICON_FILE_NAME = "discord-app-icon-400.png";

// The window icon from ICON_FILE_NAME in `folder`; nothing when the file is missing or is not
// an image.
std::optional<QIcon> load_window_icon(const QString& folder);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_WINDOW_ICON_HPP

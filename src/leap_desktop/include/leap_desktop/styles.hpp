#ifndef LEAP_DESKTOP_STYLES_HPP
#define LEAP_DESKTOP_STYLES_HPP

#include <QString>

class QWidget;

namespace leap_desktop {

// The dynamic property that carries a widget's style name ("Title", "Accent", "Modern", ...).
inline constexpr const char* STYLE_PROPERTY = "leapStyle";

// Gives `widget` the named style.
void set_style_name(QWidget* widget, const char* style);

// The style sheet of the main window: "Segoe UI" for every widget, the background colour, and
// the font and padding of every named style. "Segoe UI" where the system has it; elsewhere Qt's
// font matching picks the nearest sans-serif family.
QString window_style_sheet();

// The native Windows style where Qt offers it, Fusion elsewhere.
QString widget_style_name();

// The widget style, the style sheet of `window`, and a stand-in for "Segoe UI" where the
// system lacks it.
void configure_style(QWidget& window);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_STYLES_HPP

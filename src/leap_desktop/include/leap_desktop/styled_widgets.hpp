#ifndef LEAP_DESKTOP_STYLED_WIDGETS_HPP
#define LEAP_DESKTOP_STYLED_WIDGETS_HPP

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The window's building blocks, each with its style name (see styles.hpp).
namespace leap_desktop {

QLabel* styled_label(const QString& text, const char* style);
QFrame* styled_frame(const char* name, const char* style);
// A button showing `text` as it is: an '&' in it is no shortcut.
QPushButton* styled_button(const char* name, const QString& text, const char* style);
// A column on `widget`, without spacing, with `padding` on every side.
QVBoxLayout* column_in(QWidget* widget, int padding = 0);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_STYLED_WIDGETS_HPP

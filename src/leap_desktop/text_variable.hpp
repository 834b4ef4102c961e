#ifndef LEAP_DESKTOP_TEXT_VARIABLE_HPP
#define LEAP_DESKTOP_TEXT_VARIABLE_HPP

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace leap_desktop {

// The text of one widget under a name of its own: set() changes what the widget shows at once,
// get() reads back what it shows, including what the user typed or picked.
class TextVariable {
 public:
  TextVariable() = default;
  static TextVariable of(QLineEdit* entry);
  static TextVariable of(QLabel* label);
  // A non-editable drop-down list. A text that is none of its choices is still shown (as its
  // placeholder), so emptying the choices need not blank what it shows.
  static TextVariable of(QComboBox* combo);

  QString get() const { return get_(); }
  void set(const QString& text) const { set_(text); }

 private:
  std::function<QString()> get_;
  std::function<void(const QString&)> set_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_TEXT_VARIABLE_HPP

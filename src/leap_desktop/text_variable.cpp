/*
 * Wraps a widget's text in a pair of closures, one to read and one to write. They hold the bare
 * widget pointer, so the widget must outlive the variable and its copies.
 */
#include "leap_desktop/text_variable.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace leap_desktop {

TextVariable TextVariable::of(QLineEdit* entry) {
  TextVariable variable;
  variable.get_ = [entry] { return entry->text(); };
  variable.set_ = [entry](const QString& text) { entry->setText(text); };
  return variable;
}

TextVariable TextVariable::of(QLabel* label) {
  TextVariable variable;
  variable.get_ = [label] { return label->text(); };
  variable.set_ = [label](const QString& text) { label->setText(text); };
  return variable;
}

TextVariable TextVariable::of(QComboBox* combo) {
  TextVariable variable;
  variable.get_ = [combo] {
    // With no choice selected, the placeholder is what the user sees.
    return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
  };
  variable.set_ = [combo](const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly);
    // An unknown text gives index -1, which deselects and so reveals the placeholder just set.
    if (index < 0) combo->setPlaceholderText(text);
    combo->setCurrentIndex(index);
  };
  return variable;
}

}  // namespace leap_desktop

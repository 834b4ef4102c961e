/*
 * Creates labels, frames and buttons that carry a style name for the window's style sheet, plus a
 * column layout; the widgets have no parent until the caller places them.
 */
#include "leap_desktop/styled_widgets.hpp"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "leap_desktop/styles.hpp"

namespace leap_desktop {

QLabel* styled_label(const QString& text, const char* style) {
  auto* label = new QLabel(text);
  set_style_name(label, style);
  return label;
}

QFrame* styled_frame(const char* name, const char* style) {
  auto* frame = new QFrame;
  frame->setObjectName(QString::fromLatin1(name));
  set_style_name(frame, style);
  return frame;
}

QPushButton* styled_button(const char* name, const QString& text, const char* style) {
  // Qt takes a single "&" in a button text as a shortcut mark, so "P&L" becomes "P&&L" to show as
  // written.
  auto* button = new QPushButton(QString(text).replace('&', QStringLiteral("&&")));
  button->setObjectName(QString::fromLatin1(name));
  set_style_name(button, style);
  return button;
}

// The widget owns the layout and must not have one already.
QVBoxLayout* column_in(QWidget* widget, int padding) {
  auto* column = new QVBoxLayout(widget);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(0);
  return column;
}

}  // namespace leap_desktop

#include "leap_desktop/status_line.hpp"

#include <QFontMetrics>

namespace leap_desktop {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setTextFormat(Qt::PlainText);
}

void StatusLine::set_full_text(const QString& text) {
  full_text_ = text;
  elide();
}

// One line in the label's font, whatever the text: the height never follows the text, and the
// width is the layout's to give.
QSize StatusLine::sizeHint() const {
  ensurePolished();
  const QMargins margins = contentsMargins();
  return {0, fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize StatusLine::minimumSizeHint() const {
  return sizeHint();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void StatusLine::elide() {
  const QString shown =
      fontMetrics().elidedText(full_text_, Qt::ElideMiddle, contentsRect().width());
  setText(shown);
  setToolTip(shown == full_text_ ? QString() : full_text_);
}

}  // namespace leap_desktop

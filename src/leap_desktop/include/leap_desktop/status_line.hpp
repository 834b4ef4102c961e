#ifndef LEAP_DESKTOP_STATUS_LINE_HPP
#define LEAP_DESKTOP_STATUS_LINE_HPP

#include <QLabel>

namespace leap_desktop {

// A one-line label whose text never changes the layout: the layout gives it its width, and a
// text longer than that loses its middle to "…" (so that its end, such as the seconds a load
// has waited, stays in view), with the whole text as the tooltip.
class StatusLine final : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  void set_full_text(const QString& text);
  const QString& full_text() const { return full_text_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  QString full_text_;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_STATUS_LINE_HPP

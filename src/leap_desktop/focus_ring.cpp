#include "leap_desktop/focus_ring.hpp"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace leap_desktop {
namespace {

constexpr int RING_WIDTH = 2;

// Lies over the target's children (a scroll area's viewport among them), takes no pointer and
// covers only the ring, so whatever lies under its middle shows and works as before.
class FocusRing final : public QWidget {
 public:
  explicit FocusRing(QWidget* target) : QWidget(target), target_(target) {
    setObjectName(QStringLiteral("focus_ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    fit();
    setVisible(target->hasFocus());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_) {
      switch (event->type()) {
        case QEvent::FocusIn:
          fit();
          raise();
          show();
          break;
        case QEvent::FocusOut:
          hide();
          break;
        case QEvent::Resize:
          fit();
          break;
        default:
          break;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), target_->palette().color(QPalette::Highlight));
  }

 private:
  void fit() {
    setGeometry(target_->rect());
    const QRect outer = rect();
    setMask(QRegion(outer) -
            QRegion(outer.adjusted(RING_WIDTH, RING_WIDTH, -RING_WIDTH, -RING_WIDTH)));
  }

  QWidget* target_;
};

}  // namespace

void show_focus_ring(QWidget* target) {
  new FocusRing(target);
}

}  // namespace leap_desktop

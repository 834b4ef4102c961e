/*
 * Lets a plain function act as a Qt event filter, wrapped in a small object that lives as long as
 * its owner.
 */
#include "leap_desktop/event_hook.hpp"

#include <QObject>

namespace leap_desktop {
namespace {

class EventHook final : public QObject {
 public:
  EventHook(QObject* target, QObject* owner, std::function<bool(QEvent*)> handler)
      : QObject(owner), handler_(std::move(handler)) {
    target->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

 private:
  std::function<bool(QEvent*)> handler_;
};

}  // namespace

void hook_events(QObject* target, QObject* owner, std::function<bool(QEvent*)> handler) {
  // Not a leak: the owner is its QObject parent and deletes it.
  new EventHook(target, owner, std::move(handler));
}

}  // namespace leap_desktop

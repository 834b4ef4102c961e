#ifndef LEAP_DESKTOP_EVENT_HOOK_HPP
#define LEAP_DESKTOP_EVENT_HOOK_HPP

#include <QEvent>
#include <functional>

class QObject;

namespace leap_desktop {

// Calls `handler` for every event that `target` receives, before the target itself; a handler
// that returns true consumes the event. The hook ends when `owner` is destroyed.
void hook_events(QObject* target, QObject* owner, std::function<bool(QEvent*)> handler);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_EVENT_HOOK_HPP

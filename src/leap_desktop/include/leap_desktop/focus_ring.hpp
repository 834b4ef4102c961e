#ifndef LEAP_DESKTOP_FOCUS_RING_HPP
#define LEAP_DESKTOP_FOCUS_RING_HPP

class QWidget;

namespace leap_desktop {

// A ring in the highlight colour inside `target`'s edge while it has the keyboard: the tables,
// the report and the payoff chart draw no focus of their own in the widget style used here.
// The ring belongs to `target`.
void show_focus_ring(QWidget* target);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_FOCUS_RING_HPP

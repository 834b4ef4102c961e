#ifndef LEAP_DESKTOP_KEYBOARD_ROAD_HPP
#define LEAP_DESKTOP_KEYBOARD_ROAD_HPP

#include <functional>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace leap_desktop {

// The window by the keyboard alone, once its layout is built: Tab goes ticker, Load, the
// expiration list, the call table, -, the count, +, calculate, the results' tabs and then the
// controls of the tab in front, top to bottom, and back to the ticker. Tables let Tab go at once
// (arrows move inside them), scroll areas that only hold other widgets are no stop, the tables
// and the report show a ring while they have the keyboard, and every input has an accessible
// name, the text of its label where it has one.
void lay_keyboard_road(QWidget& window);

// The profit chart view and the payoff chart take the accessible role of a chart. Before any
// widget of theirs exists: an interface once made for a widget is kept.
void present_charts_as_charts();

// Return or Enter on `view`'s current row calls `open` with it, as a double-click does.
void open_on_return(QAbstractItemView* view, std::function<void(const QModelIndex&)> open);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_KEYBOARD_ROAD_HPP

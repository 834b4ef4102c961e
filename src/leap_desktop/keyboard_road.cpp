#include "leap_desktop/keyboard_road.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <array>
#include <utility>

#include "leap_desktop/display_text.hpp"
#include "leap_desktop/focus_ring.hpp"

namespace leap_desktop {
namespace {

// Down the left column in the order of its numbered sections; the results' tab bar follows.
constexpr std::array<const char*, 8> LEFT_COLUMN_ROAD = {
    "ticker_entry", "load_button",     "expiration_combo", "contract_table",
    "minus_button", "contracts_entry", "plus_button",      "calculate_button",
};
// The stops after the results' tabs, in the order of the pages and, within a page, top to
// bottom; Tab skips those of the pages not in front. From the last, Tab wraps to the ticker.
constexpr std::array<const char*, 17> RESULTS_ROAD = {
    // Setup summary
    "summary_text", "copy_report_button",
    // Profit / loss chart
    "chart_what_if", "export_grid_button", "save_button", "what_if_volatility_slider",
    "what_if_volatility", "what_if_date_line_on", "what_if_date_slider", "what_if_reset",
    "chart_label",
    // Analysis
    "analysis_dividend_yield", "payoff_view",
    // Compare LEAPs
    "compare_delta_min", "compare_delta_max", "compare_expiration", "compare_table"};

struct AccessibleName {
  const char* object;
  QString name;
};

// The inputs whose label is a heading, a sign or a neighbour Qt does not take the name from.
std::array<AccessibleName, 13> accessible_names() {
  QString count = contracts_label().toLower();
  count[0] = count[0].toUpper();
  return {{
      {"ticker_entry", QStringLiteral("Ticker")},
      {"expiration_combo", QStringLiteral("Expiration")},
      {"contract_table", QStringLiteral("Call contracts")},
      {"minus_button", QStringLiteral("One contract fewer")},
      {"contracts_entry", count},
      {"plus_button", QStringLiteral("One contract more")},
      {"summary_text", QStringLiteral("Setup summary")},
      {"what_if_volatility_slider", QStringLiteral("What-if implied volatility slider")},
      {"analysis_dividend_yield", QStringLiteral("Dividend yield")},
      {"compare_delta_min", QStringLiteral("Delta from")},
      {"compare_delta_max", QStringLiteral("Delta to")},
      {"compare_expiration", QStringLiteral("Expiration shown")},
      {"compare_table", QStringLiteral("LEAP calls compared")},
  }};
}

constexpr std::array<const char*, 4> RINGED = {"contract_table", "compare_table", "summary_text",
                                               "payoff_view"};

QWidget* named(QWidget& window, const char* name) {
  return window.findChild<QWidget*>(QString::fromLatin1(name));
}

void chain(QWidget& window, QWidget* first, const char* const* names, std::size_t count) {
  QWidget* before = first;
  for (std::size_t i = 0; i < count; ++i) {
    QWidget* next = named(window, names[i]);
    if (next == nullptr) continue;
    if (before != nullptr) QWidget::setTabOrder(before, next);
    before = next;
  }
}

class ReturnOpens final : public QObject {
 public:
  ReturnOpens(QAbstractItemView* view, std::function<void(const QModelIndex&)> open)
      : QObject(view), view_(view), open_(std::move(open)) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && view_->currentIndex().isValid()) {
        open_(view_->currentIndex());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QAbstractItemView* view_;
  std::function<void(const QModelIndex&)> open_;
};

// The two charts say they are charts: a screen reader then reads their description, the cell or
// price the cursor is at, rather than an unnamed filler.
QAccessibleInterface* chart_interface(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  // The chart view is asked for while it is made, before it has its object name.
  const bool chart = widget->inherits("leap_desktop::ProfitChartView") ||
                     widget->objectName() == QLatin1String("payoff_view");
  return chart ? new QAccessibleWidget(widget, QAccessible::Chart) : nullptr;
}

}  // namespace

void present_charts_as_charts() {
  static const bool installed = [] {
    QAccessible::installFactory(chart_interface);
    return true;
  }();
  (void)installed;
}

void lay_keyboard_road(QWidget& window) {
  // A scroll area here only holds other widgets: its children take the keyboard, and it
  // scrolls to the one that has it.
  for (auto* area : window.findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
  for (auto* view : window.findChildren<QAbstractItemView*>()) view->setTabKeyNavigation(false);

  chain(window, nullptr, LEFT_COLUMN_ROAD.data(), LEFT_COLUMN_ROAD.size());
  if (auto* notebook = window.findChild<QTabWidget*>(QStringLiteral("notebook"))) {
    // The notebook hands the keyboard to its tab bar: left in the chain, it would be a second
    // stop on the tab bar after the page's last control. Arrow keys change tabs; the bar's
    // scroll buttons are for the pointer.
    notebook->setFocusPolicy(Qt::NoFocus);  // passed on to the tab bar, which keeps its own
    notebook->tabBar()->setFocusPolicy(Qt::TabFocus);
    for (auto* button : notebook->tabBar()->findChildren<QToolButton*>()) {
      button->setFocusPolicy(Qt::NoFocus);
    }
    QWidget::setTabOrder(named(window, LEFT_COLUMN_ROAD.back()), notebook->tabBar());
    notebook->tabBar()->setAccessibleName(QStringLiteral("Results"));
    chain(window, notebook->tabBar(), RESULTS_ROAD.data(), RESULTS_ROAD.size());
  }

  for (const auto& [object, name] : accessible_names()) {
    if (QWidget* widget = named(window, object)) widget->setAccessibleName(name);
  }
  for (const char* object : RINGED) {
    if (QWidget* widget = named(window, object)) show_focus_ring(widget);
  }
}

void open_on_return(QAbstractItemView* view, std::function<void(const QModelIndex&)> open) {
  new ReturnOpens(view, std::move(open));
}

}  // namespace leap_desktop

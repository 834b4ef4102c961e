// The window by the keyboard alone: the Tab road through every page of the results, Return on a
// Compare LEAPs row, the ticker ready to be typed over, the accessible names, and the payoff
// chart's price cursor.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <leap/analysis.hpp>

#include "desktop_test_main.hpp"
#include "leap_desktop/analysis_panel.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/compare_table_model.hpp"
#include "leap_desktop/payoff_chart.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

const std::vector<leap::ChainRow> CHAIN = {call_row(140, 21.0, 21.6, 0.45),
                                           call_row(150, 16.2, 16.8, 0.44),
                                           call_row(160, 12.1, 12.5, 0.43)};

const QStringList LEFT_COLUMN = {"ticker_entry",   "load_button",      "expiration_combo",
                                 "contract_table", "minus_button",     "contracts_entry",
                                 "plus_button",    "calculate_button", "qt_tabwidget_tabbar"};

// NVDA at $150 with three LEAP expirations, its $150 call calculated; the window active.
struct CalculatedWindow {
  CalculatedWindow() {
    window.market->set_symbol("NVDA", stock(150, {300, 400, 500}, CHAIN));
    window.app->activateWindow();
    if (!QTest::qWaitForWindowActive(window.app.get())) {
      QTest::qFail("the window never became active", __FILE__, __LINE__);
    }
    window.load(QStringLiteral("NVDA"));
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    if (!window.wait_for_jobs()) QTest::qFail("the calculation did not finish", __FILE__, __LINE__);
  }

  CompareLeapsTab* compare_tab() const { return window.app->findChild<CompareLeapsTab*>(); }
  // Brings the comparison to the front and waits until its table is filled.
  bool show_comparison() const {
    ui.notebook->setCurrentWidget(compare_tab()->parentWidget());
    return QTest::qWaitFor([this] { return !compare_tab()->loading(); }, 20000);
  }

  TestWindow window;
  const Controls& ui = *window.ui;
};

// The object names of the widgets Tab gives the keyboard to, from the ticker until it comes
// back (or 40 presses).
QStringList stops_of_tab(const Controls& ui, Qt::KeyboardModifiers modifiers = {}) {
  ui.ticker_entry->setFocus(Qt::OtherFocusReason);
  QStringList road;
  for (int press = 0; press < 40; ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    QWidget* focused = QApplication::focusWidget();
    road << (focused != nullptr ? focused->objectName() : QStringLiteral("(nothing)"));
    if (focused == ui.ticker_entry) break;
  }
  return road;
}

// The part of `widget` inside the window and each of its ancestors, in window coordinates.
QRect shown_area(const QWidget* widget) {
  QRect area = widget->rect();
  for (const QWidget* at = widget; !at->isWindow(); at = at->parentWidget()) {
    area = area.translated(at->pos()) & at->parentWidget()->rect();
  }
  return area;
}

QString accessible_name(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// Today's price $150.00: the setup's own figures are hand-made, only its price, strike, volatility
// and time matter here.
leap::LeapSetup at_150() {
  leap::LeapSetup s{};
  s.symbol = "TEST";
  s.current_price = 150.0;
  s.expiration = "2027-12-30";
  s.dte = 365;
  s.strike = 150.0;
  s.premium = 15.0;
  s.bid = 14.8;
  s.ask = 15.2;
  s.implied_vol = 20.0;
  s.contracts = 1;
  s.total_cost = 1500.0;
  s.breakeven = 165.0;
  s.time_value = 1500.0;
  s.cost_pct = 10.0;
  s.target_profits = {
      {10, 165.0, 0.0}, {20, 180.0, 1500.0}, {30, 195.0, 3000.0}, {50, 225.0, 6000.0}};
  s.open_interest = 2500;
  s.volume = 100;
  s.spread_pct = 2.7;
  return s;
}

class KeyboardTest : public QObject {
  Q_OBJECT

 private slots:
  // Tab goes down the left column, to the results' tabs and through the page in front, then
  // back to the ticker; Shift+Tab goes the same road backwards. The tables let Tab go at once.
  void tab_road_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("what_if");
    QTest::addColumn<QStringList>("page_road");
    QTest::newRow("setup summary")
        << 0 << false << QStringList{"summary_text", "copy_report_button"};
    QTest::newRow("chart") << 1 << false
                           << QStringList{"chart_what_if", "export_grid_button", "save_button",
                                          "chart_label"};
    QTest::newRow("chart with what-if")
        << 1 << true << QStringList{"chart_what_if",       "export_grid_button",
                                    "save_button",         "what_if_volatility_slider",
                                    "what_if_volatility",  "what_if_date_line_on",
                                    "what_if_date_slider", "what_if_reset",
                                    "chart_label"};
    QTest::newRow("analysis") << 2 << false
                              << QStringList{"analysis_dividend_yield", "payoff_view"};
    QTest::newRow("compare LEAPs") << 3 << false
                                   << QStringList{"compare_delta_min", "compare_delta_max",
                                                  "compare_expiration", "compare_table"};
  }
  void tab_road() {
    QFETCH(int, page);
    QFETCH(bool, what_if);
    QFETCH(QStringList, page_road);
    CalculatedWindow w;
    if (page == 3) {
      QVERIFY(w.show_comparison());
    } else {
      w.ui.notebook->setCurrentIndex(page);
    }
    if (what_if) w.window.app->findChild<QPushButton*>(QStringLiteral("chart_what_if"))->click();

    QStringList expected = LEFT_COLUMN.mid(1);
    expected << page_road << QStringLiteral("ticker_entry");
    const QStringList forwards = stops_of_tab(w.ui);
    QCOMPARE(forwards, expected);

    QStringList backwards;
    for (auto at = expected.rbegin() + 1; at != expected.rend(); ++at) backwards << *at;
    backwards << QStringLiteral("ticker_entry");
    QCOMPARE(stops_of_tab(w.ui, Qt::ShiftModifier), backwards);
  }

  // Every stop shows that it has the keyboard and says what it is; the tables, the report and
  // the payoff chart by a ring of the highlight colour.
  void every_stop_is_visible_and_named() {
    CalculatedWindow w;
    QVERIFY(w.show_comparison());
    for (int page = 0; page < w.ui.notebook->count(); ++page) {
      w.ui.notebook->setCurrentIndex(page);
      QTest::qWait(0);  // the page laid out
      w.ui.ticker_entry->setFocus(Qt::OtherFocusReason);
      QWidget* focused = w.ui.ticker_entry;
      for (int press = 0; press < 40; ++press) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        if (focused == w.ui.ticker_entry) break;
        const QString name = focused->objectName();
        QVERIFY2(focused->isVisible(), qPrintable(name));
        QVERIFY2(!shown_area(focused).isEmpty(), qPrintable(name));
        QVERIFY2(!accessible_name(focused).isEmpty(), qPrintable(name));
        static const QStringList ringed = {"contract_table", "summary_text", "payoff_view",
                                           "compare_table"};
        if (!ringed.contains(name)) continue;
        auto* ring = focused->findChild<QWidget*>(QStringLiteral("focus_ring"));
        QVERIFY2(ring != nullptr && ring->isVisible(), qPrintable(name));
        const QImage shot = focused->grab().toImage();
        QCOMPARE(shot.pixelColor(0, shot.height() / 2),
                 focused->palette().color(QPalette::Highlight));
        QCOMPARE(shot.pixelColor(shot.width() / 2, 1),
                 focused->palette().color(QPalette::Highlight));
      }
    }
    // Gone with the keyboard.
    auto* ring = w.ui.contract_table->findChild<QWidget*>(QStringLiteral("focus_ring"));
    w.ui.contract_table->setFocus(Qt::TabFocusReason);
    QVERIFY(ring->isVisible());
    w.ui.ticker_entry->setFocus(Qt::TabFocusReason);
    QVERIFY(!ring->isVisible());
  }

  // Return or Enter on a row takes its call into the controls, as a double-click does.
  void return_on_a_compare_row_opens_its_contract_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("days");
    QTest::addColumn<double>("strike");
    QTest::newRow("Return, another expiration") << int(Qt::Key_Return) << 400 << 160.0;
    QTest::newRow("Enter, the expiration shown") << int(Qt::Key_Enter) << 300 << 140.0;
  }
  void return_on_a_compare_row_opens_its_contract() {
    QFETCH(int, key);
    QFETCH(int, days);
    QFETCH(double, strike);
    CalculatedWindow w;
    QVERIFY(w.show_comparison());
    QTableView* table = w.compare_tab()->table();
    const QAbstractItemModel* rows = table->model();
    std::optional<int> found;
    for (int row = 0; row < rows->rowCount(); ++row) {
      const QModelIndex index = rows->index(row, 0);
      if (index.data(EXPIRATION_ROLE).toString() == qdate_in(days) &&
          index.data(STRIKE_ROLE).toDouble() == strike) {
        found = row;
      }
    }
    QVERIFY(found);
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(rows->index(*found, 0));
    QTest::keyClick(table, Qt::Key(key));
    QVERIFY(w.window.wait_for_jobs());
    QCOMPARE(w.window.app->shown_expiration(), std::optional(qdate_in(days)));
    QVERIFY(w.window.app->selected_call());
    QCOMPARE(w.window.app->selected_call()->strike, strike);
  }

  // "NVDA" is selected at start and what was typed after every failed load, so typing replaces
  // it.
  void ticker_selected_at_start_and_after_a_box_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");
    QTest::newRow("ticker not found") << "ZZZZ"
                                      << "Options unavailable";
    QTest::newRow("not a ticker") << "12"
                                  << "Invalid ticker";
  }
  void ticker_selected_at_start_and_after_a_box() {
    QFETCH(QString, typed);
    QFETCH(QString, box);
    TestWindow window;
    window.app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.app.get()));
    const Controls& ui = *window.ui;
    QVERIFY(ui.ticker_entry->hasFocus());
    QCOMPARE(ui.ticker_entry->text(), QStringLiteral("NVDA"));
    QCOMPARE(ui.ticker_entry->selectedText(), QStringLiteral("NVDA"));

    QTest::keyClicks(ui.ticker_entry, typed);
    QCOMPARE(ui.ticker_entry->text(), typed);
    QTest::mouseClick(ui.load_button, Qt::LeftButton);
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.dialogs->errors.size(), std::size_t{1});
    QCOMPARE(window.dialogs->errors[0].title, box);
    QVERIFY(ui.ticker_entry->hasFocus());
    QCOMPARE(ui.ticker_entry->selectedText(), ui.ticker_entry->text());
    QTest::keyClicks(ui.ticker_entry, QStringLiteral("AAPL"));
    QCOMPARE(ui.ticker_entry->text(), QStringLiteral("AAPL"));
  }

  // What a screen reader says for each input: its label's text, or what it is for where its
  // label is a heading or a sign.
  void inputs_have_accessible_names() {
    CalculatedWindow w;
    w.window.app->findChild<QPushButton*>(QStringLiteral("chart_what_if"))->click();
    const std::pair<const char*, const char*> named[] = {
        {"ticker_entry", "Ticker"},
        {"expiration_combo", "Expiration"},
        {"contract_table", "Call contracts"},
        {"minus_button", "One contract fewer"},
        {"contracts_entry", "Contracts (1\u2013500)"},
        {"plus_button", "One contract more"},
        {"summary_text", "Setup summary"},
        {"what_if_volatility_slider", "What-if implied volatility slider"},
        {"what_if_volatility", "What-if implied volatility"},
        {"what_if_date_slider", "What-if date line"},
        {"analysis_dividend_yield", "Dividend yield"},
        {"payoff_view", "Payoff chart"},
        {"chart_label", "Profit / loss chart"},
        {"compare_delta_min", "Delta from"},
        {"compare_delta_max", "Delta to"},
        {"compare_expiration", "Expiration shown"},
        {"compare_table", "LEAP calls compared"},
    };
    for (const auto& [object, name] : named) {
      auto* widget = w.window.app->findChild<QWidget*>(QString::fromLatin1(object));
      QVERIFY2(widget != nullptr, object);
      QCOMPARE(widget->accessibleName(), QString::fromUtf8(name));
    }
    // The charts say they are charts, not an unnamed filler.
    for (const char* chart : {"chart_label", "payoff_view"}) {
      auto* widget = w.window.app->findChild<QWidget*>(QString::fromLatin1(chart));
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
      QVERIFY2(face != nullptr && face->role() == QAccessible::Chart, chart);
    }
    // And no input the keyboard reaches is left without one.
    for (QWidget* widget : w.window.app->findChildren<QWidget*>()) {
      if (widget->window() != w.window.app.get()) continue;  // the lists that drop down
      // A widget with a focus proxy hands the keyboard on; scroll bars go with their view.
      if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() != nullptr ||
          qobject_cast<QScrollBar*>(widget)) {
        continue;
      }
      const bool input = qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                         qobject_cast<QAbstractSpinBox*>(widget) ||
                         qobject_cast<QAbstractSlider*>(widget) ||
                         qobject_cast<QAbstractItemView*>(widget);
      if (input) {
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
      } else {
        QVERIFY2(!accessible_name(widget).isEmpty(), qPrintable(widget->objectName()));
      }
    }
  }

  // The whole window speaks in one typeface, the pages and the what-if row included.
  void one_typeface_for_the_window() {
    CalculatedWindow w;
    w.window.app->findChild<QPushButton*>(QStringLiteral("chart_what_if"))->click();
    QVERIFY(w.show_comparison());
    QMap<QString, QStringList> families;
    for (QWidget* widget : w.window.app->findChildren<QWidget*>()) {
      if (widget->window() != w.window.app.get()) continue;
      families[QFontInfo(widget->font()).family()] << widget->objectName();
    }
    QCOMPARE(families.keys(), QStringList{QFontInfo(QFont(QStringLiteral("Segoe UI"))).family()});
  }

  // The payoff chart's cursor starts at today's price and steps through the heat map's rows
  // ($105 to $325 for a stock at $150, $150 replacing $145); the readout and the accessible
  // description read it.
  void payoff_cursor_keys_move_its_readout() {
    AnalysisPanel panel;
    panel.resize(900, 600);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    panel.set_setup(at_150());
    PayoffChart* chart = panel.payoff_chart();
    QWidget* view = chart->view();
    auto* readout = chart->findChild<QLabel*>(QStringLiteral("payoff_readout"));
    const auto reads = [&](const char* price) {
      const QString text = readout->text();
      if (!text.startsWith("Stock at " + QString::fromLatin1(price) + ":")) return false;
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
      return view->accessibleDescription() == text && face != nullptr &&
             face->text(QAccessible::Description) == text;
    };
    QVERIFY(!chart->cursor_price());

    view->setFocus(Qt::TabFocusReason);
    QVERIFY2(reads("$150.00"), qPrintable(readout->text()));
    const std::pair<Qt::Key, const char*> steps[] = {
        {Qt::Key_Right, "$155.00"}, {Qt::Key_Right, "$165.00"},    {Qt::Key_Left, "$155.00"},
        {Qt::Key_Left, "$150.00"},  {Qt::Key_Left, "$135.00"},     {Qt::Key_PageDown, "$105.00"},
        {Qt::Key_Left, "$105.00"},  {Qt::Key_PageUp, "$155.00"},   {Qt::Key_End, "$325.00"},
        {Qt::Key_Right, "$325.00"}, {Qt::Key_PageDown, "$275.00"}, {Qt::Key_Home, "$105.00"},
    };
    for (const auto& [key, price] : steps) {
      QTest::keyClick(view, key);
      QVERIFY2(reads(price), qPrintable(QString::fromLatin1(price) + " / " + readout->text()));
    }
    // A new setup starts the cursor again at its price.
    leap::LeapSetup again = at_150();
    again.contracts = 2;
    again.total_cost = 3000.0;
    panel.set_setup(again);
    QVERIFY2(reads("$150.00"), qPrintable(readout->text()));
  }
};

}  // namespace
}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::KeyboardTest)
#include "keyboard_test.moc"

// The left column alone: what each control asks for, and what its setters show.
#include "leap_desktop/left_column.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "desktop_test_main.hpp"
#include "leap_desktop/status_line.hpp"

namespace leap_desktop::testing {
namespace {

// Looks the widget up by object name and type; findChild yields null when either fails to match.
// qFatal then ends the whole run with the missing name, so callers use the pointer without a
// check. The parent keeps ownership.
template <typename T>
T* child(QWidget& parent, const char* name) {
  auto* widget = parent.findChild<T*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("the left column has no %s", name);
  return widget;
}

// Only the strike varies between calls, so it is what tells rows apart. The premium is the
// midpoint of the quotes: (12.0 + 13.0) / 2 = 12.5.
leap::CallChoice call_at(double strike) {
  leap::CallChoice call;
  call.strike = strike;
  call.premium = 12.5;
  call.bid = 12.0;
  call.ask = 13.0;
  call.implied_vol = 41.2;
  return call;
}

// The labels share no text with their dates, so a column that mixed the two up would fail the
// comparisons. Positions matter: index 1 is January, index 2 the later June.
const std::vector<ExpirationChoice> THREE_DATES = {
    {QStringLiteral("2026-06-19"), QStringLiteral("June label")},
    {QStringLiteral("2027-01-15"), QStringLiteral("January label")},
    {QStringLiteral("2027-06-17"), QStringLiteral("later June label")},
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Every test builds its own column, so no state passes between them.
class LeftColumnTest : public QObject {
  Q_OBJECT

 private slots:
  // The column passes the text on as typed: the window normalises it and refuses it.
  void return_and_load_ask_for_the_typed_ticker() {
    LeftColumn column;
    column.show();
    QSignalSpy asked(&column, &LeftColumn::loadRequested);
    auto* entry = child<QLineEdit>(column, "ticker_entry");
    // Key clicks type into whatever text is there, so any starting text would end up in the
    // signal's argument.
    entry->clear();
    QTest::keyClicks(entry, QStringLiteral("  brk.b "));
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("  brk.b "));

    column.set_loading(true);
    auto* load = child<QPushButton>(column, "load_button");
    QVERIFY(!load->isEnabled());
    // A disabled button ignores the click, so the count must stay at 1.
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(asked.count(), 1);
    // Return still asks while Load waits.
    QTest::keyClick(entry, Qt::Key_Return);
    QCOMPARE(asked.count(), 2);

    column.set_loading(false);
    entry->setText(QStringLiteral("spy"));
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(asked.count(), 3);
    // The spy keeps every emission in order: 0 is the first Return, 1 the Return during loading, 2
    // this click.
    QCOMPARE(asked.at(2).at(0).toString(), QStringLiteral("spy"));
  }

  void calculating_asks_with_the_count_data() {
    QTest::addColumn<QString>("typed");
    // Zero can mark a rejection because the accepted counts run from 1 to 500.
    QTest::addColumn<int>("count");  // 0: rejected
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("spaces around") << " 12 " << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("largest") << "500" << 500;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("above the largest") << "501" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("empty") << "" << 0;
  }
  void calculating_asks_with_the_count() {
    QFETCH(QString, typed);
    QFETCH(int, count);
    // Column and spies are new in each pass, so the expected numbers are per route and do not add
    // up over the two.
    for (const bool by_return : {false, true}) {
      LeftColumn column;
      column.show();
      // Without a selected call the calculate button is disabled, and the click below would raise
      // neither signal.
      column.show_selected_call(call_at(150.0), QStringLiteral("the chosen call"));
      QSignalSpy asked(&column, &LeftColumn::calculateRequested);
      QSignalSpy rejected(&column, &LeftColumn::countRejected);
      auto* entry = child<QLineEdit>(column, "contracts_entry");
      entry->setText(typed);
      if (by_return) {
        QTest::keyClick(entry, Qt::Key_Return);
      } else {
        QTest::mouseClick(child<QPushButton>(column, "calculate_button"), Qt::LeftButton);
      }
      // Exactly one of the two signals fires: " 12 " gives asked 1 with the number 12 and rejected
      // 0, while "501" gives asked 0 and rejected 1.
      QCOMPARE(asked.count(), count > 0 ? 1 : 0);
      QCOMPARE(rejected.count(), count > 0 ? 0 : 1);
      if (count > 0) QCOMPARE(asked.at(0).at(0).toInt(), count);
    }
  }

  // Calculating waits for a call: the button starts disabled and a cleared table disables it.
  void calculate_waits_for_a_selected_call() {
    LeftColumn column;
    column.show();
    auto* calculate = child<QPushButton>(column, "calculate_button");
    auto* line = child<StatusLine>(column, "selection_label");
    QVERIFY(!calculate->isEnabled());
    QCOMPARE(line->full_text(), QStringLiteral("Select a call contract above"));

    column.show_selected_call(call_at(150.0), QStringLiteral("$NVDA  the $150 call"));
    QVERIFY(calculate->isEnabled());
    QCOMPARE(line->full_text(), QStringLiteral("$NVDA  the $150 call"));

    column.clear_calls();
    QVERIFY(!calculate->isEnabled());
    QCOMPARE(line->full_text(), QStringLiteral("Select a call contract above"));
  }

  void fill_calls_selects_the_given_row() {
    LeftColumn column;
    column.show();
    // The spy must exist before the table is filled, since filling with a row to select already
    // emits.
    QSignalSpy selected(&column, &LeftColumn::callSelected);
    auto* table = child<QTreeView>(column, "contract_table");

    column.fill_calls({call_at(140.0), call_at(150.0), call_at(160.0)}, 2);
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 2);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().at(0).row(), 2);

    // Choosing the row already selected still says so, once.
    column.select_call(2);
    // Qt's selection model reports no change when the same row is set again, so relying on that
    // alone would leave the count at 1.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).toInt(), 2);

    // The user's click says which row.
    const QRect first = table->visualRect(table->model()->index(0, 0));
    // visualRect is in viewport coordinates and item views take their mouse input there, so the
    // click goes to the viewport and not to the table itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(selected.count(), 3);
    QCOMPARE(selected.at(2).at(0).toInt(), 0);

    column.clear_calls();
    column.fill_calls({call_at(140.0)}, std::nullopt);
    QCOMPARE(table->model()->rowCount(), 1);
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    // Still 3: neither clearing the table nor filling it without a row to select counts as a
    // choice.
    QCOMPARE(selected.count(), 3);
  }

  void expirations_show_labels_and_answer_dates() {
    LeftColumn column;
    column.show();
    QSignalSpy chosen(&column, &LeftColumn::expirationChosen);
    auto* combo = child<QComboBox>(column, "expiration_combo");
    QVERIFY(!column.expirations_enabled());
    QCOMPARE(column.shown_expiration(), std::nullopt);

    column.fill_expirations(THREE_DATES, 1);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->currentText(), QStringLiteral("January label"));
    QCOMPARE(column.shown_expiration(), std::optional(QStringLiteral("2027-01-15")));
    QCOMPARE(column.index_of_expiration(QStringLiteral("2027-06-17")), std::optional(2));
    // A date that is not listed gives an empty optional, not an index such as -1.
    QCOMPARE(column.index_of_expiration(QStringLiteral("2028-01-21")), std::nullopt);
    QCOMPARE(chosen.count(), 0);  // filling is no pick by the user

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(chosen.count(), 1);
    // Down moves from index 1 to 2, and the signal carries that entry's date, not its label.
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("2027-06-17"));

    // A new ticker: no choices, but the label stays in view until nothing is listed.
    column.empty_expirations();
    QVERIFY(!combo->isEnabled());
    QCOMPARE(combo->count(), 0);
    // The list is empty, so the label can only survive as placeholder text. It is the one picked
    // last by key, not the January one set by filling.
    QCOMPARE(combo->placeholderText(), QStringLiteral("later June label"));
    column.forget_expiration_label();
    QCOMPARE(combo->placeholderText(), QString());
  }

  // A chain load takes the list's keyboard away and gives it back when it is in.
  void held_expirations_get_the_keyboard_back() {
    LeftColumn column;
    column.show();
    // Qt gives keyboard focus only within the active window; without this wait the hasFocus checks
    // could fail for no fault of the column.
    QVERIFY(QTest::qWaitForWindowActive(&column));
    auto* combo = child<QComboBox>(column, "expiration_combo");
    column.fill_expirations(THREE_DATES, 0);
    combo->setFocus();
    QVERIFY(combo->hasFocus());

    column.hold_expirations();
    QVERIFY(!column.expirations_enabled());
    // Disabling a focused widget takes its focus, and enabling it again does not return it, so the
    // column itself has to hand it back on release.
    QVERIFY(!combo->hasFocus());
    column.release_expirations();
    QVERIFY(column.expirations_enabled());
    QVERIFY(combo->hasFocus());
  }

  void count_steps_with_buttons_and_arrow_keys() {
    LeftColumn column;
    column.show();
    auto* entry = child<QLineEdit>(column, "contracts_entry");
    auto* plus = child<QPushButton>(column, "plus_button");
    auto* minus = child<QPushButton>(column, "minus_button");
    QCOMPARE(entry->text(), QStringLiteral("1"));
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(entry->text(), QStringLiteral("2"));
    QTest::keyClick(entry, Qt::Key_Up);
    QCOMPARE(entry->text(), QStringLiteral("3"));
    QTest::keyClick(entry, Qt::Key_Down);
    QTest::keyClick(entry, Qt::Key_Down);
    // From 3 the three presses give 2, 1 and 1 again: the last one is stopped at the lower limit.
    QTest::keyClick(entry, Qt::Key_Down);
    QCOMPARE(entry->text(), QStringLiteral("1"));  // never below one
    entry->setText(QStringLiteral("500"));
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(entry->text(), QStringLiteral("500"));  // nor above five hundred
    entry->setText(QStringLiteral("abc"));
    QTest::mouseClick(minus, Qt::LeftButton);
    // Text that is no number does not block stepping; the step puts a valid count of 1 in its
    // place.
    QCOMPARE(entry->text(), QStringLiteral("1"));
  }
};

}  // namespace leap_desktop::testing

// The moc include after this is needed because the Q_OBJECT class is declared in a source file;
// without it the meta-object that lists the test slots would be undefined.
LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::LeftColumnTest)
#include "left_column_test.moc"

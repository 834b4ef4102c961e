// Loading an expiration's calls: the table cells, the nearest-strike selection, picks in the
// list and the table, and every failure.
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <stdexcept>

#include "desktop_test_main.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

std::vector<leap::ChainRow> chain_of_strikes(const std::vector<double>& strikes) {
  std::vector<leap::ChainRow> chain;
  for (const double strike : strikes) chain.push_back(call_row(strike, 2.0, 2.5, 0.3));
  return chain;
}

// Lists the selected row numbers in ascending order, whatever order they were clicked in, for
// example "0,2"; with nothing selected the result is empty. A row counts only when the whole row
// is selected, not a single cell of it.
QString selected_rows(const QTreeView* table) {
  QStringList ids;
  for (int i = 0; i < table->model()->rowCount(); ++i) {
    if (table->selectionModel()->isRowSelected(i)) ids << QString::number(i);
  }
  return ids.join(',');
}

// visualRect() answers in viewport coordinates, so the click goes to the viewport and not to the
// table itself. Nothing is scrolled here: the row must already be in view, as it is in the
// three-row table this is used on.
void click_row(QTreeView* table, int row, Qt::KeyboardModifiers modifiers = {}) {
  const QRect rect = table->visualRect(table->model()->index(row, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// A QString rather than a plain literal, so that narrow literals can be joined to it with + in the
// expected texts.
const QString BULLET = QStringLiteral("  \u2022  ");

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of cases
// for the slot it is named after. Each test builds its own TestWindow, so none depends on what
// another left behind.
class ChainLoadTest : public QObject {
  Q_OBJECT

 private slots:
  void table_cells() {
    TestWindow window;
    // Built by hand so that the implied volatility is left unset; its cell must then read "0.0%".
    leap::ChainRow no_volatility;
    no_volatility.strike = 160;
    no_volatility.bid = 3.1;
    no_volatility.ask = 3.3;
    // The strikes are handed over out of order, 152.5 before 150, to show that the table sorts
    // them.
    window.market->set_symbol(
        "NVDA", stock(150, {300},
                      {call_row(152.5, 0, 1.2, 0.2834), call_row(150, 10.0, 10.5, 0.45),
                       no_volatility, call_row(1500, 1.00, 1.01, 1.0)}));
    window.load(QStringLiteral("NVDA"));

    // The premium is the midpoint when both sides are quoted: 10.00 and 10.50 give $10.25. With a
    // bid of 0 it is the ask, $1.20, not half of it. The last row's midpoint of 1.005 has to read
    // $1.00.
    const std::vector<QStringList> expected = {
        {"$150", "$10.25", "$10.00 / $10.50", "45.0%"},
        {"$152.5", "$1.20", "$0.00 / $1.20", "28.3%"},
        {"$160", "$3.20", "$3.10 / $3.30", "0.0%"},
        {"$1500", "$1.00", "$1.00 / $1.01", "100.0%"},
    };
    QCOMPARE(table_rows(*window.ui), expected);
    const auto* table = window.ui->contract_table;
    const int alignments[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                              Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter};
    for (int i = 0; i < table->model()->rowCount(); ++i) {
      for (int column = 0; column < 4; ++column) {
        const QModelIndex cell = table->model()->index(i, column);
        QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), alignments[column]);
        QCOMPARE(table->visualRect(cell).height(), 25);
      }
      // calls() must run in the same order as the table rows, or a row number would lead to
      // another contract. mid(1) drops the dollar sign, so "$152.5" is compared as 152.5.
      QCOMPARE(window.app->calls()[static_cast<std::size_t>(i)].strike,
               expected[static_cast<std::size_t>(i)][0].mid(1).toDouble());
    }
  }

  // Outside the session: the line above the table says so, and a call without a live quote is
  // greyed with the reason and its last trade in the tooltip; its cells keep their texts.
  void closed_session_quotes() {
    TestWindow window;
    leap::ChainRow last_trade_only;
    last_trade_only.strike = 160;
    last_trade_only.bid = 0.0;
    last_trade_only.ask = 0.0;
    last_trade_only.last_price = 3.2;
    last_trade_only.implied_volatility = 0.125009;  // a placeholder of the service
    last_trade_only.last_trade_date = 1737487202;   // 2025-01-21 in New York
    // The first call has a live quote and serves as the contrast: it must not be greyed although
    // the market is closed.
    auto symbol = stock(150, {300}, {call_row(150, 10.0, 10.5, 0.45), last_trade_only});
    symbol.market_state = "CLOSED";
    window.market->set_symbol("NVDA", symbol);
    window.load(QStringLiteral("NVDA"));

    const auto* line = window.app->findChild<QLabel*>(QStringLiteral("market_line"));
    QVERIFY(line != nullptr);
    // Asks whether the line is hidden within the window, which does not depend on the window
    // itself being on screen.
    QVERIFY(line->isVisibleTo(window.app.get()));
    QCOMPARE(line->text(),
             QStringLiteral("Market CLOSED: quotes of the last session, not live ones."));

    const auto* model = window.ui->contract_table->model();
    QCOMPARE(table_rows(*window.ui)[1], (QStringList{"$160", "$3.20", "$0.00 / $0.00", "12.5%"}));
    QCOMPARE(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
    // An invalid value means the model names no colour, so the view draws the row in its usual
    // one.
    QVERIFY(!model->index(0, 0).data(Qt::ForegroundRole).isValid());
    const QString tip = model->index(1, 3).data(Qt::ToolTipRole).toString();
    // Only the start is compared, because the text goes on with the volatility computed from the
    // premium.
    QVERIFY2(tip.startsWith("No live quote: the bid or the ask is missing. The premium is the "
                            "last trade of 2025-01-21.\nThe chain's IV 12.5% is no market figure; "
                            "the premium implies "),
             qPrintable(tip));
  }

  void nearest_strike_is_selected_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<std::vector<double>>("strikes");
    QTest::addColumn<int>("selected");
    // Both strikes are 5 away from 150, so this case fixes which one wins.
    QTest::newRow("tie goes to the lower") << 150.0 << std::vector<double>{145, 155} << 0;
    QTest::newRow("exact strike wins") << 150.0 << std::vector<double>{140, 145, 150, 155} << 2;
    QTest::newRow("below every strike") << 10.0 << std::vector<double>{50, 60} << 0;
    QTest::newRow("above every strike") << 900.0 << std::vector<double>{50, 60} << 1;
    // 190 is 2 away from 188 and 185 is 3 away, so row (190 - 100) / 5 = 18 is expected. The long
    // list also makes the table scroll to show it.
    QTest::newRow("far down the table")
        << 188.0 << std::vector<double>{100, 105, 110, 115, 120, 125, 130, 135, 140, 145, 150,
                                        155, 160, 165, 170, 175, 180, 185, 190, 195, 200}
        << 18;
  }
  void nearest_strike_is_selected() {
    QFETCH(double, price);
    QFETCH(std::vector<double>, strikes);
    QFETCH(int, selected);
    TestWindow window;
    window.market->set_symbol("NVDA", stock(price, {300}, chain_of_strikes(strikes)));
    window.load(QStringLiteral("NVDA"));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;

    // Comparing the whole list also proves that no second row is selected.
    QCOMPARE(selected_rows(ui.contract_table), QString::number(selected));
    const QModelIndex row = ui.contract_table->model()->index(selected, 0);
    QCOMPARE(ui.contract_table->currentIndex().row(), selected);
    QVERIFY(ui.contract_table->viewport()->rect().contains(ui.contract_table->visualRect(row)));
    // QVERIFY leaves the test when it fails, so the next line never reads an empty choice.
    QVERIFY(app.selected_call().has_value());
    QCOMPARE(app.selected_call()->strike, strikes[static_cast<std::size_t>(selected)]);
    const QString strike = QString::number(strikes[static_cast<std::size_t>(selected)]);
    QCOMPARE(ui.selection_label->full_text(),
             "$NVDA" + BULLET + "$" + strike + " CALL" + BULLET + "$2.25 premium");
    QVERIFY(ui.calculate_button->isEnabled());
  }

  void picking_rows() {
    TestWindow window;
    window.market->set_symbol("NVDA", stock(150, {300}, chain_of_strikes({140, 150, 160})));
    window.load(QStringLiteral("NVDA"));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;
    // The stock's price has already selected the middle row, so the click on row 2 is a real
    // change.
    QCOMPARE(app.selected_call()->strike, 150.0);

    click_row(ui.contract_table, 2);
    QCOMPARE(app.selected_call()->strike, 160.0);
    QCOMPARE(ui.selection_label->full_text(),
             "$NVDA" + BULLET + "$160 CALL" + BULLET + "$2.25 premium");

    // With several rows selected, the first in table order counts.
    click_row(ui.contract_table, 0, Qt::ControlModifier);
    QCOMPARE(selected_rows(ui.contract_table), QStringLiteral("0,2"));
    QCOMPARE(app.selected_call()->strike, 140.0);

    // No row selected: the last choice stays.
    ui.contract_table->clearSelection();
    QCOMPARE(selected_rows(ui.contract_table), QString());
    QCOMPARE(app.selected_call()->strike, 140.0);
    QCOMPARE(ui.selection_label->full_text(),
             "$NVDA" + BULLET + "$140 CALL" + BULLET + "$2.25 premium");
    QVERIFY(ui.calculate_button->isEnabled());
  }

  // Arrow keys in the list pick and load; the list keeps the keyboard all along.
  void picking_an_expiration() {
    TestWindow window;
    auto listing = stock(150, {100, 300}, chain_of_strikes({140, 150}));
    // The two expirations get chains of different lengths, 2 calls at 100 days and 3 at 300, so
    // the row count tells which one is loaded.
    listing.chains[date_in(300)] = chain_of_strikes({150, 200, 250});
    window.market->set_symbol("NVDA", listing);
    window.load(QStringLiteral("NVDA"));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;
    QCOMPARE(window.state().table_rows, 3);  // the LEAP's chain

    // Holds the market's answers back, so that the state during loading can be checked before
    // release_all() lets them through.
    window.market->hold();
    ui.expiration_combo->setFocus();
    // Focus may arrive only through the event loop, hence the retrying check.
    QTRY_VERIFY(ui.expiration_combo->hasFocus());
    QTest::keyClick(ui.expiration_combo, Qt::Key_Up);
    QCOMPARE(shown_label(ui.expiration_combo),
             qdate_in(100) + BULLET + "100 DTE" + BULLET + "shorter-dated reference");
    // Loading a chain: the list is locked with its choices, Load stays usable, no wait cursor.
    QCOMPARE(window.state(),
             (WindowState{"Loading $NVDA call chain for " + qdate_in(100) + "\u2026", true, false,
                          2, 0, false, Qt::ArrowCursor}));
    QVERIFY(!app.selected_call());
    QCOMPARE(ui.selection_label->full_text(), QStringLiteral("Select a call contract above"));

    window.market->release_all();
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.state(), (WindowState{QStringLiteral("$NVDA current price: $150.00"), true,
                                          true, 2, 2, true, Qt::ArrowCursor}));
    QCOMPARE(app.calls().size(), std::size_t{2});
    // Qt takes the focus from a widget that is disabled, so it has to be back on the list once
    // loading has unlocked it.
    QVERIFY(ui.expiration_combo->hasFocus());

    // A second step goes on from there.
    QTest::keyClick(ui.expiration_combo, Qt::Key_Down);
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(app.shown_expiration(), std::optional(qdate_in(300)));
    QCOMPARE(window.state().table_rows, 3);
    QVERIFY(ui.expiration_combo->hasFocus());

    // Picking the entry already shown loads it again.
    const int requests = window.market->requests();
    // Emitted by hand because the index does not change here; the request count shows that the
    // chain was fetched again.
    emit ui.expiration_combo->activated(ui.expiration_combo->currentIndex());
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.market->requests(), requests + 1);
    QCOMPARE(window.state().table_rows, 3);
  }

  // Each failure leaves the "Chain failed" state, in place before its box is shown.
  void chain_failures_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("job failed") << 0 << "Data error"
                                << "chain parser crashed";
    QTest::newRow("market failure")
        << 1 << "Options unavailable" << QString::fromUtf8(leap::DATA_UNAVAILABLE.data());
    QTest::newRow("no calls listed") << 2 << "Options unavailable"
                                     << "No calls are currently listed at that expiration.";
    QTest::newRow("no usable price")
        << 3 << "Options unavailable"
        << "No calls with usable pricing are available at that expiration.";
  }
  void chain_failures() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TestWindow window;
    // The listing is sound for kind 0; kinds 1 to 3 each spoil the chain at 300 days before the
    // symbol is set.
    auto listing = stock(99.5, {300}, chain_of_strikes({100}));
    if (kind == 1) listing.chain_failures[date_in(300)] = {};
    if (kind == 2) listing.chains[date_in(300)] = {};
    if (kind == 3) listing.chains[date_in(300)] = {call_row(100, 0, 0, 0.3)};
    window.market->set_symbol("NVDA", listing);
    if (kind == 0) {
      // Only the call for the chain is replaced, and before the load. The ticker itself still
      // loads, which is why the failed state shows the price and one expiration.
      window.core->replace([](CoreCalls& calls) {
        calls.get_call_choices = [](std::string_view, std::string_view) -> leap::CallChoicesAnswer {
          throw std::runtime_error("chain parser crashed");
        };
      });
    }
    window.load(QStringLiteral("NVDA"));

    const WindowState failed{
        QStringLiteral("$NVDA current price: $99.50"), true, true, 1, 0, false, Qt::ArrowCursor};
    QCOMPARE(window.dialogs->errors.size(), std::size_t{1});
    const ShownError& error = window.dialogs->errors.front();
    QCOMPARE(error.title, title);
    QCOMPARE(error.text, text);
    // The state recorded as the box opened and the state afterwards must both equal `failed`, so
    // nothing may be left to tidy up once the box is closed.
    QCOMPARE(error.state_when_shown, failed);
    QCOMPARE(window.state(), failed);
    QVERIFY(window.app->calls().empty());
    QVERIFY(!window.app->selected_call());
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::ChainLoadTest)
#include "chain_load_test.moc"

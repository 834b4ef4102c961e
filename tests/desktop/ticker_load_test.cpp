// Loading a ticker: validation, the busy state, the expiration list and every failure.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <leap/yahoo.hpp>
#include <stdexcept>

#include "desktop_test_main.hpp"
#include "leap_desktop/display_text.hpp"
#include "test_window.hpp"

using ExpirationList = std::vector<std::pair<std::string, int>>;
// The alias keeps the comma of std::pair out of the macro's argument, and the registration lets
// the list be a test data column.
Q_DECLARE_METATYPE(ExpirationList)

namespace leap_desktop::testing {
namespace {

// Two contracts, so a loaded table has two rows in the tests below.
const std::vector<leap::ChainRow> SMALL_CHAIN = {call_row(140, 12, 13, 0.4),
                                                 call_row(160, 5, 6, 0.38)};

// fromUtf8 gets only a pointer here and reads up to the first zero byte, so the constant's text
// must end in one.
QString ticker_not_found() {
  return QString::fromUtf8(leap::TICKER_NOT_FOUND.data());
}

}  // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
// Because Q_OBJECT stands in a source file, the moc output has to be included at the end of it.
class TickerLoadTest : public QObject {
  Q_OBJECT

 private slots:
  void normalizing_tickers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("symbol");  // empty: refused
    QTest::newRow("spaces and lower case") << "  brk.b "
                                           << "BRK.B";
    // Letters of any script count, and they are put in upper case like Latin ones.
    QTest::newRow("other scripts") << QStringLiteral("\u00e4bc") << QStringLiteral("\u00c4BC");
    QTest::newRow("greek") << QStringLiteral("\u03b1\u03b2\u03b3")
                           << QStringLiteral("\u0391\u0392\u0393");
    // An ideographic space in front and a no-break space behind are trimmed as ordinary blanks
    // are.
    QTest::newRow("unicode white space") << QStringLiteral("\u3000nvda\u00a0") << "NVDA";
    // One letter may become two in upper case, so the symbol can be longer than the typed text.
    QTest::newRow("full case mapping") << QStringLiteral("stra\u00dfe") << "STRASSE";
    // Dots are kept wherever they stand, even at the ends, as long as there is a letter too.
    QTest::newRow("dots between letters") << ".a.b."
                                          << ".A.B.";
    QTest::newRow("hyphen") << "BRK-B"
                            << "";
    QTest::newRow("digit") << "SPY1"
                           << "";
    QTest::newRow("caret") << "^GSPC"
                           << "";
    QTest::newRow("inner space") << "A B"
                                 << "";
    // A dot is an allowed character, but dots without a letter make no ticker.
    QTest::newRow("one dot") << "."
                             << "";
    QTest::newRow("dots only") << "..."
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("astral non-letter") << QStringLiteral("A\U0001F600") << "";
    // This letter takes two UTF-16 units, so a check that looked at one QChar at a time would
    // refuse it. The row above has such a pair that is no letter.
    QTest::newRow("astral letter") << QStringLiteral("\U00010400") << QStringLiteral("\U00010400");
  }
  void normalizing_tickers() {
    QFETCH(QString, typed);
    QFETCH(QString, symbol);
    const auto normalized = normalized_ticker(typed);
    // A refused ticker has no value and becomes a null QString, which compares equal to the empty
    // text in the table.
    QCOMPARE(normalized.value_or(QString()), symbol);
  }

  void load_by_return_or_button_data() {
    QTest::addColumn<bool>("by_return");
    QTest::newRow("Return key") << true;
    QTest::newRow("Load button") << false;
  }
  void load_by_return_or_button() {
    QFETCH(bool, by_return);
    TestWindow window;
    window.market->set_symbol("BRK.B", stock(1234.5, {30, 300}, SMALL_CHAIN));
    // Holding the market before the load starts keeps the answer back, so the busy state can be
    // compared without a race.
    window.market->hold();
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;

    // The entry already holds a ticker when the window opens; return_while_load_is_disabled relies
    // on that. Without clearing it, the typed keys would mix with that text.
    ui.ticker_entry->clear();
    QTest::keyClicks(ui.ticker_entry, QStringLiteral("  brk.b "));
    if (by_return) {
      QTest::keyClick(ui.ticker_entry, Qt::Key_Return);
    } else {
      QTest::mouseClick(ui.load_button, Qt::LeftButton);
    }
    // The symbol and the entry take the normalized form at once, while the market has not answered
    // yet.
    QCOMPARE(app.symbol(), QStringLiteral("BRK.B"));
    QCOMPARE(ui.ticker_entry->text(), QStringLiteral("BRK.B"));
    QCOMPARE(window.state(), (WindowState{QStringLiteral("Loading $BRK.B expirations\u2026"), false,
                                          false, 0, 0, false, Qt::WaitCursor}));
    // The request comes from a job, so its arrival in the market has to be waited for.
    QTRY_COMPARE(window.market->waiting(), 1);

    window.market->release_all();
    QVERIFY(window.wait_for_jobs());
    // The two choices are the 30 and 300 day expirations, and the two rows are the contracts of
    // SMALL_CHAIN.
    QCOMPARE(window.state(), (WindowState{QStringLiteral("$BRK.B current price: $1,234.50"), true,
                                          true, 2, 2, true, Qt::ArrowCursor}));
    QCOMPARE(app.current_price(), 1234.5);
    QVERIFY(window.dialogs->errors.empty());
  }

  // Return reaches load_ticker even while Load is disabled by a load under way.
  void return_while_load_is_disabled() {
    TestWindow window;
    window.market->set_symbol("NVDA", stock(100, {300}, SMALL_CHAIN));
    window.market->hold();
    // Nothing is typed: the ticker the entry starts with is NVDA, the symbol set up above.
    QTest::keyClick(window.ui->ticker_entry, Qt::Key_Return);
    QVERIFY(!window.ui->load_button->isEnabled());
    QTest::keyClick(window.ui->ticker_entry, Qt::Key_Return);
    // Two requests waiting together show that the second Return started a job of its own and did
    // not wait for the first.
    QTRY_COMPARE(window.market->waiting(), 2);
    QCOMPARE(window.app->jobs_in_flight(), 2);
    window.market->release_all();
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.state().price_line, QStringLiteral("$NVDA current price: $100.00"));
    // Two rows and not four: the overlapping loads leave the chain in the table once.
    QCOMPARE(window.state().table_rows, 2);
  }

  void invalid_ticker_changes_nothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("hyphen") << "BRK-B";
    QTest::newRow("digit") << "SPY1";
    QTest::newRow("caret") << "^GSPC";
    QTest::newRow("inner space") << "A B";
    QTest::newRow("one dot") << ".";
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
  }
  void invalid_ticker_changes_nothing() {
    QFETCH(QString, typed);
    TestWindow window;
    window.market->set_symbol("NVDA", stock(150, {40, 300}, SMALL_CHAIN));
    // A good load comes first, so that there is a price, a list and a selected contract that a
    // refused ticker could disturb.
    window.load(QStringLiteral("NVDA"));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;
    const WindowState before = window.state();
    const QStringList dates_before = combo_dates(ui);
    const QString shown_before = shown_label(ui.expiration_combo);
    const int requests_before = window.market->requests();

    ui.ticker_entry->setText(typed);
    QTest::mouseClick(ui.load_button, Qt::LeftButton);
    QTest::keyClick(ui.ticker_entry, Qt::Key_Return);

    // The click and the Return key are each refused with a box of their own, hence two.
    QCOMPARE(window.dialogs->errors.size(), std::size_t{2});
    for (const auto& error : window.dialogs->errors) {
      QCOMPARE(error.title, QStringLiteral("Invalid ticker"));
      QCOMPARE(error.text, QStringLiteral("Use letters only, such as NVDA or BRK.B."));
    }
    // The refused text stays in the entry as typed, while the symbol remains that of the last good
    // load.
    QCOMPARE(ui.ticker_entry->text(), typed);
    QCOMPARE(app.symbol(), QStringLiteral("NVDA"));
    QCOMPARE(window.state(), before);
    QCOMPARE(shown_label(ui.expiration_combo), shown_before);
    QCOMPARE(combo_dates(ui), dates_before);
    QVERIFY(app.selected_call().has_value());
    QCOMPARE(app.jobs_in_flight(), 0);
    // An unchanged request count shows that the ticker was refused before anything was asked of
    // the market.
    QCOMPARE(window.market->requests(), requests_before);
  }

  void expiration_labels_and_first_chain() {
    TestWindow window;
    // The dates are given out of order to show that the list comes out sorted, and 269 and 270
    // days stand on either side of the LEAP limit.
    window.market->set_symbol("NVDA", stock(150, {600, 40, 270, 269}, SMALL_CHAIN));
    window.load(QStringLiteral("NVDA"));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;

    const QString bullet = QStringLiteral("  \u2022  ");
    const QStringList expected = {
        qdate_in(40) + bullet + "40 DTE" + bullet + "shorter-dated reference",
        qdate_in(269) + bullet + "269 DTE" + bullet + "shorter-dated reference",
        qdate_in(270) + bullet + "270 DTE" + bullet + "LEAP",
        qdate_in(600) + bullet + "600 DTE" + bullet + "LEAP",
    };
    QCOMPARE(combo_choices(ui), expected);
    // Each entry carries its date.
    QCOMPARE(combo_dates(ui),
             (QStringList{qdate_in(40), qdate_in(269), qdate_in(270), qdate_in(600)}));
    // The first LEAP is shown and its chain loaded without a pick; the references stay first.
    QCOMPARE(app.shown_expiration(), qdate_in(270));
    QCOMPARE(shown_label(ui.expiration_combo), expected[2]);
    // The last request is the chain of the 270 day expiration, and the count below allows no other
    // chain request, so none is fetched for the shorter-dated entries.
    const auto log = window.market->request_log();
    QCOMPARE(QString::fromStdString(log.back()), "NVDA calls " + qdate_in(270));
    QCOMPARE(std::count_if(
                 log.begin(), log.end(),
                 [](const std::string& entry) { return entry.find("calls") != std::string::npos; }),
             1);
  }

  // The first LEAP wherever it stands; a list without one (the core never gives it) falls back
  // to its first entry.
  void first_leap_is_current_data() {
    QTest::addColumn<ExpirationList>("expirations");
    QTest::addColumn<int>("current");
    using List = ExpirationList;
    // The names are no dates, so the index can only come from the days: 10 and 269 fall short, and
    // 270 at index 2 is the first that counts.
    QTest::newRow("references first") << List{{"a", 10}, {"b", 269}, {"c", 270}, {"d", 400}} << 2;
    QTest::newRow("LEAP first") << List{{"a", 300}, {"b", 400}} << 0;
    QTest::newRow("no LEAP") << List{{"a", 10}, {"b", 200}} << 0;
    // Index 0 is also the answer for an empty list, where it points at no entry, so a caller has
    // to check for that itself.
    QTest::newRow("empty") << List{} << 0;
  }
  void first_leap_is_current() {
    QFETCH(ExpirationList, expirations);
    QFETCH(int, current);
    QCOMPARE(first_leap_index(expirations), current);
  }

  // Each failure leaves the "Ticker failed" state, in place before its box is shown.
  void ticker_failures_data() {
    QTest::addColumn<QString>("ticker");
    QTest::addColumn<bool>("job_fails");
    QTest::addColumn<QString>("price_line");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // When the job throws, the box shows the exception's own message. The other two rows are
    // answers the core gives without throwing, and they share another price line and title.
    QTest::newRow("job failed") << "NVDA" << true << "Could not load ticker"
                                << "Data error"
                                << "connection reset by peer";
    QTest::newRow("ticker not found") << "ZZZZ" << false << "No usable options data"
                                      << "Options unavailable" << ticker_not_found();
    // SHORT lists 30 and 200 days, both under the limit of 270, and the message names the longer
    // one.
    QTest::newRow("no LEAP listed")
        << "SHORT" << false << "No usable options data"
        << "Options unavailable"
        << "No LEAP-length options currently listed for $SHORT. Longest available: " +
               qdate_in(200) + " (200 DTE).";
  }
  void ticker_failures() {
    QFETCH(QString, ticker);
    QFETCH(bool, job_fails);
    QFETCH(QString, price_line);
    QFETCH(QString, title);
    QFETCH(QString, text);
    TestWindow window;
    window.market->set_symbol("NVDA", stock(150, {40, 300}, SMALL_CHAIN));
    window.market->set_symbol("SHORT", stock(20, {30, 200}, SMALL_CHAIN));
    LeapDesktopApp& app = *window.app;
    const Controls& ui = *window.ui;
    // A text planted in the summary shows at the end that a failed load leaves the last report
    // alone.
    ui.summary_text->setPlainText(QStringLiteral("the last report"));
    if (job_fails) {
      // The window's calls forward to whatever core holds when they run, so a replacement made
      // after the window was built still reaches the next load.
      window.core->replace([](CoreCalls& calls) {
        calls.get_leap_expirations = [](std::string_view) -> leap::ExpirationsAnswer {
          throw std::runtime_error("connection reset by peer");
        };
      });
    }

    window.load(ticker);

    // Load is enabled again and the cursor is back to normal, so another ticker can be tried,
    // while the list and the table are empty.
    const WindowState failed{price_line, true, false, 0, 0, false, Qt::ArrowCursor};
    QCOMPARE(window.dialogs->errors.size(), std::size_t{1});
    const ShownError& error = window.dialogs->errors.front();
    QCOMPARE(error.title, title);
    QCOMPARE(error.text, text);
    // The state recorded when the box was asked for equals the final one, so no cleanup is left
    // until after the box closes.
    QCOMPARE(error.state_when_shown, failed);
    QCOMPARE(window.state(), failed);
    // Unlike a refused ticker, one that fails to load does become the current symbol.
    QCOMPARE(app.symbol(), ticker);
    QCOMPARE(ui.summary_text->toPlainText(), QStringLiteral("the last report"));
  }

  // A failed load keeps the last good price; the list shows nothing (no stale expiration of
  // the ticker before) and stays unusable until the next good load.
  void failed_load_after_a_good_one() {
    TestWindow window;
    window.market->set_symbol("NVDA", stock(150, {40, 300}, SMALL_CHAIN));
    window.load(QStringLiteral("NVDA"));
    QVERIFY(!shown_label(window.ui->expiration_combo).isEmpty());

    window.load(QStringLiteral("ZZZZ"));
    // 150 is the price of NVDA, kept although the symbol is now ZZZZ.
    QCOMPARE(window.app->current_price(), 150.0);
    QCOMPARE(shown_label(window.ui->expiration_combo), QString());
    QCOMPARE(window.ui->expiration_combo->currentText(), QString());
    QVERIFY(!window.app->shown_expiration());
    QCOMPARE(window.state(), (WindowState{QStringLiteral("No usable options data"), true, false, 0,
                                          0, false, Qt::ArrowCursor}));
    QVERIFY(!window.app->selected_call());

    window.load(QStringLiteral("NVDA"));
    QCOMPARE(window.state(), (WindowState{QStringLiteral("$NVDA current price: $150.00"), true,
                                          true, 2, 2, true, Qt::ArrowCursor}));
    // Index 1 is the 300 day expiration: the one at 40 days stands first in the list but is no
    // LEAP.
    QCOMPARE(shown_label(window.ui->expiration_combo), combo_choices(*window.ui)[1]);
  }

  // With the network down the box keeps its text and tells, as its details, what the core
  // logged about the failure.
  void offline_box_tells_the_cause() {
    // The window comes first because setting it up installs the in-memory market, which would take
    // the place of a client set earlier.
    TestWindow window;
    // Nothing listens on port 1 of the loopback address.
    leap::set_market_data_client(std::make_shared<leap::YahooFinanceClient>(
        leap::YahooOptions::for_base_url("http://127.0.0.1:1")));
    window.load(QStringLiteral("NVDA"));
    QTRY_COMPARE(window.dialogs->errors.size(), std::size_t{1});
    const ShownError& error = window.dialogs->errors.front();
    // The failed connection arrives as an answer of the core and not as an exception, so the title
    // is not the "Data error" of a job that throws.
    QCOMPARE(error.title, QStringLiteral("Options unavailable"));
    QCOMPARE(error.text, QString::fromUtf8(leap::DATA_UNAVAILABLE.data()));
    QVERIFY2(error.details.contains(QStringLiteral("127.0.0.1")), qPrintable(error.details));
    // The details add to the message and must not repeat it.
    QVERIFY(!error.details.contains(error.text));
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::TickerLoadTest)
#include "ticker_load_test.moc"

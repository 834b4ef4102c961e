// Loads that overlap, and a window that goes away while a load is under way.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "desktop_test_main.hpp"
#include "leap_desktop/display_text.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

const std::vector<leap::ChainRow> OLD_CHAIN = {
    call_row(10, 1, 1.2, 0.5), call_row(20, 0.5, 0.6, 0.5), call_row(30, 0.1, 0.2, 0.5)};
const std::vector<leap::ChainRow> NEW_CHAIN = {call_row(400, 50, 52, 0.3),
                                               call_row(450, 30, 31, 0.3)};

// Rows and calls stay one to one, row i showing calls[i], and the choice is one of them.
void verify_table_matches_calls(const TestWindow& window) {
  const LeapDesktopApp& app = *window.app;
  const auto rows = table_rows(*window.ui);
  QCOMPARE(rows.size(), app.calls().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto cells = call_row_cells(app.calls()[i]);
    QCOMPARE(rows[i], QStringList(cells.begin(), cells.end()));
  }
  if (app.selected_call()) {
    QVERIFY(std::any_of(app.calls().begin(), app.calls().end(), [&](const leap::CallChoice& call) {
      return call.strike == app.selected_call()->strike;
    }));
  }
}

}  // namespace

class OverlapTest : public QObject {
  Q_OBJECT

 private slots:
  // An older ticker load that ends after a newer one is dropped whole.
  void outdated_ticker_load() {
    TestWindow window;
    window.market->set_symbol("OLD", stock(25, {300}, OLD_CHAIN));
    window.market->hold();
    window.ui->ticker_entry->setText(QStringLiteral("OLD"));
    QTest::mouseClick(window.ui->load_button, Qt::LeftButton);
    QTRY_COMPARE(window.market->waiting(), 1);
    const auto old_market = window.market;

    window.replace_market();
    window.market->set_symbol("NEW", stock(420, {300}, NEW_CHAIN));
    window.ui->ticker_entry->setText(QStringLiteral("NEW"));
    QTest::keyClick(window.ui->ticker_entry, Qt::Key_Return);
    QVERIFY(window.wait_for_jobs(1));  // the new ticker and its chain are in
    const WindowState newest = window.state();
    QCOMPARE(newest, (WindowState{QStringLiteral("$NEW current price: $420.00"), true, true, 1, 2,
                                  true, Qt::ArrowCursor}));

    old_market->release_all();
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.state(), newest);
    QCOMPARE(window.app->symbol(), QStringLiteral("NEW"));
    QCOMPARE(window.app->current_price(), 420.0);
    verify_table_matches_calls(window);
    QCOMPARE(window.app->calls().front().strike, 400.0);
    QVERIFY(window.dialogs->errors.empty());
    // The old load did finish behind the scenes.
    QTRY_COMPARE(old_market->requests(), 2);
  }

  // A chain load that ends after a newer ticker load started is dropped whole, whether the
  // newer load succeeded or failed.
  void outdated_chain_load_data() {
    QTest::addColumn<QString>("newer");
    QTest::addColumn<WindowState>("expected");
    QTest::newRow("newer load succeeded")
        << "NEW" << WindowState{QStringLiteral("$NEW current price: $420.00"),
                                true,
                                true,
                                1,
                                2,
                                true,
                                Qt::ArrowCursor};
    QTest::newRow("newer load failed")
        << "GONE"
        << WindowState{
               QStringLiteral("No usable options data"), true, false, 0, 0, false, Qt::ArrowCursor};
  }
  void outdated_chain_load() {
    QFETCH(QString, newer);
    QFETCH(WindowState, expected);
    TestWindow window;
    window.market->set_symbol("OLD", stock(25, {300}, OLD_CHAIN));
    window.market->hold();
    window.ui->ticker_entry->setText(QStringLiteral("OLD"));
    QTest::mouseClick(window.ui->load_button, Qt::LeftButton);
    // Let the price and the expirations through; the chain request then waits.
    window.market->release(2);
    QTRY_COMPARE(window.market->request_log().size(), std::size_t{3});
    QTRY_COMPARE(window.market->waiting(), 1);
    QCOMPARE(window.app->jobs_in_flight(), 1);
    QCOMPARE(window.state().price_line, "Loading $OLD call chain for " + qdate_in(300) + "\u2026");
    const auto old_market = window.market;

    window.replace_market();
    window.market->set_symbol("NEW", stock(420, {300}, NEW_CHAIN));
    window.load(newer, 1);
    QCOMPARE(window.app->jobs_in_flight(), 1);
    QCOMPARE(window.state(), expected);

    old_market->release_all();
    QVERIFY(window.wait_for_jobs());
    QCOMPARE(window.state(), expected);
    verify_table_matches_calls(window);
    QCOMPARE(window.dialogs->errors.size(), static_cast<std::size_t>(newer == "GONE" ? 1 : 0));
  }

  // Closing and destroying the window while a load waits: the job ends later, and its
  // completion never runs.
  void window_gone_during_a_load() {
    // An unknown ticker: had its completion run, it would have asked for a box.
    auto window = std::make_unique<TestWindow>();
    window->market->hold();
    window->ui->ticker_entry->setText(QStringLiteral("ZZZZ"));
    QTest::mouseClick(window->ui->load_button, Qt::LeftButton);
    QTRY_COMPARE(window->market->waiting(), 1);
    const auto market = window->market;
    const auto dialogs = window->dialogs;

    window->app->close();
    window->app.reset();
    market->release_all();
    QTRY_COMPARE(market->requests(), 2);
    // Give the worker time to try to post, and the event loop time to run what it posted.
    QTest::qWait(200);
    QVERIFY(dialogs->errors.empty());
    QCOMPARE(market->request_log().back(), std::string("ZZZZ closes 5d"));
    window.reset();
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::OverlapTest)
#include "overlap_test.moc"

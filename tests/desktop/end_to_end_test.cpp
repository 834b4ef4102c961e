// The whole road with real HTTP: the local market-data server in a process of its own, the
// window in this one on the default market-data client, pointed at the server through
// LEAP_MARKET_DATA_URL. A ticker is loaded, a LEAP expiration picked, and a call calculated;
// then a call is taken from the comparison and its chart asked "what if".
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <stdexcept>

#include "child_process.hpp"
#include "desktop_test_main.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

using chart_view::decode_png;
using chart_view::RgbImage;

// Every wait is bounded; a loopback answer takes milliseconds.
constexpr int STEP_TIMEOUT_MS = 30'000;

// The window on the default market-data client, shown, with dialogs that only record.
struct ShownWindow {
  ShownWindow() { app.show(); }
  bool idle() const { return app.jobs_in_flight() == 0; }

  std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
  LeapDesktopApp app{CoreCalls{}, dialogs};
  const Controls ui{app};
};

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    try {
      server_ = std::make_unique<leap::testing::RunningProgram>(
          leap::testing::Command{FAKE_MARKET_SERVER, {END_TO_END_SCENARIO, "--port", "0"}, {}},
          leap::testing::RunningProgram::Options{.stderr_to_parent = true});
    } catch (const std::runtime_error& e) {
      QFAIL(e.what());
    }
    const QByteArray url = QByteArray::fromStdString(server_->first_line()).trimmed();
    QVERIFY2(url.startsWith("http://127.0.0.1:"), url.constData());
    // Read by the default client when it is made, at the first request.
    qputenv("LEAP_MARKET_DATA_URL", url);
  }

  void cleanupTestCase() {
    // The default client lives as long as the process and keeps its connections open, which
    // the server would wait out; nothing of the server's is checked after the test.
    if (server_) server_->kill();
  }

  void ticker_to_chart() {
    ShownWindow window;
    const auto& dialogs = window.dialogs;
    LeapDesktopApp& app = window.app;
    const Controls& ui = window.ui;
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto idle = [&window] { return window.idle(); };

    // The ticker, typed as a user would, and its first (nearest) expiration.
    ui.ticker_entry->clear();
    QTest::keyClicks(ui.ticker_entry, QStringLiteral(" nvda"));
    QTest::keyClick(ui.ticker_entry, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor(idle, STEP_TIMEOUT_MS));
    QVERIFY2(dialogs->errors.empty(),
             qPrintable(dialogs->errors.empty() ? QString() : dialogs->errors[0].text));
    QCOMPARE(app.price_line(), QStringLiteral("$NVDA current price: $140.25"));
    QCOMPARE(ui.expiration_combo->count(), 3);
    QVERIFY(ui.contract_table->model()->rowCount() > 0);

    // The LEAP 430 days out, picked in the list.
    const QString leap_date = QString::fromStdString(date_in(430));
    const int index = ui.expiration_combo->findText(
        leap_date + QStringLiteral("  \u2022  430 DTE  \u2022  LEAP"));
    QVERIFY(index >= 0);
    ui.expiration_combo->setCurrentIndex(index);
    emit ui.expiration_combo->activated(index);
    QVERIFY(QTest::qWaitFor(idle, STEP_TIMEOUT_MS));
    QVERIFY(app.selected_call().has_value());
    QCOMPARE(app.selected_call()->strike, 140.0);  // nearest the price
    QVERIFY(ui.calculate_button->isEnabled());

    ui.contracts_entry->setText(QStringLiteral("2"));
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor(idle, STEP_TIMEOUT_MS));
    QVERIFY(dialogs->errors.empty());

    // The report, as the core writes it for the same contract from the same server.
    const QString summary = ui.summary_text->toPlainText();
    const leap::LeapResult expected = leap::evaluate_leap("NVDA", 140, leap_date.toStdString(), 2);
    QVERIFY2(expected.error.empty(), expected.error.c_str());
    QCOMPARE(summary, report_of(expected));
    QVERIFY(summary.contains(QStringLiteral("$NVDA | Strike $140 | Exp ") + leap_date +
                             QStringLiteral(" (430 DTE)")));
    QVERIFY(summary.contains(QStringLiteral("$140.25")));
    QVERIFY(summary.contains(QStringLiteral("Cost (2 contracts)")));

    // The chart: drawn, shown fitted on the chart tab in front, ready to be saved.
    QVERIFY(app.chart_bytes() != nullptr);
    const RgbImage chart = decode_png(*app.chart_bytes());
    QCOMPARE(chart.width, 1840);
    QCOMPARE(chart.height, 1446);
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
    QCOMPARE(ui.chart_status->text(), QStringLiteral("Estimated P/L by stock price and date"));
    QVERIFY(ui.save_button->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return ui.chart_label->showing_held_png(); }, STEP_TIMEOUT_MS));
    QVERIFY(ui.chart_label->picture().width() > 300);
    QCOMPARE(app.cursor().shape(), Qt::ArrowCursor);
  }

  // The comparison over HTTP, a call taken from it into the controls, and a what-if redraw of
  // its chart.
  void compare_to_what_if() {
    ShownWindow window;
    const auto& dialogs = window.dialogs;
    LeapDesktopApp& app = window.app;
    const Controls& ui = window.ui;
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto idle = [&window] { return window.idle(); };
    ui.ticker_entry->setText(QStringLiteral("NVDA"));
    QTest::keyClick(ui.ticker_entry, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor(idle, STEP_TIMEOUT_MS));

    auto* compare = app.findChild<CompareLeapsTab*>();
    ui.notebook->setCurrentWidget(compare->parentWidget());
    QVERIFY(QTest::qWaitFor([&] { return !compare->loading(); }, STEP_TIMEOUT_MS));
    QVERIFY(compare->comparison().has_value());
    QVERIFY2(compare->comparison()->message.empty(), compare->comparison()->message.c_str());
    QVERIFY(!compare->comparison()->rows.empty());
    for (const auto& row : compare->comparison()->rows) QVERIFY(row.dte >= leap::MIN_LEAP_DTE);

    // The last row in the table's order: a later expiration than the one loaded first.
    auto* table = compare->table();
    const QModelIndex index = table->model()->index(table->model()->rowCount() - 1, 3);
    const auto& call =
        compare->comparison()
            ->rows[qobject_cast<QSortFilterProxyModel*>(table->model())->mapToSource(index).row()];
    table->scrollTo(index);
    const QPoint at = table->visualRect(index).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(QTest::qWaitFor(idle, STEP_TIMEOUT_MS));
    QCOMPARE(app.shown_expiration(), std::optional(QString::fromStdString(call.expiration)));
    QVERIFY(app.selected_call().has_value());
    QCOMPARE(app.selected_call()->strike, call.strike);

    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor(idle, STEP_TIMEOUT_MS));
    QVERIFY(dialogs->errors.empty());
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
    app.findChild<QPushButton*>(QStringLiteral("chart_what_if"))->click();
    auto* volatility = app.findChild<QDoubleSpinBox*>(QStringLiteral("what_if_volatility"));
    volatility->setValue(volatility->value() + 20.0);
    ProfitChartView* redrawn = ui.chart_label;
    QVERIFY(QTest::qWaitFor(
        [&] { return redrawn->grid() && redrawn->shown_generation() == redrawn->generation(); },
        STEP_TIMEOUT_MS));
    QCOMPARE(redrawn->grid()->implied_vol, volatility->value());
  }

 private:
  std::unique_ptr<leap::testing::RunningProgram> server_;
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::EndToEndTest)
#include "end_to_end_test.moc"

// The contract count and the calculation: the count's edits and checks, a calculation from the
// button to the chart, error results, failed jobs and calculations that overlap.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <leap/analysis.hpp>
#include <leap_chart/leap_chart.hpp>
#include <mutex>
#include <stdexcept>

#include "desktop_test_main.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/status_line.hpp"
#include "test_window.hpp"

namespace leap_desktop::testing {
namespace {

using chart_view::decode_png;
using chart_view::RgbImage;

const std::vector<leap::ChainRow> CHAIN = {call_row(140, 21.0, 21.6, 0.45),
                                           call_row(150, 16.2, 16.8, 0.44),
                                           call_row(160, 12.1, 12.5, 0.43)};
const QString CALCULATING =
    QStringLiteral("Calculating live option P/L and generating chart\u2026");
const QString THIRTY_NINES = QString(30, QLatin1Char('9'));
const QString BULLET = QStringLiteral("  \u2022  ");

// The arguments of every evaluation the window asked for, in order.
struct Evaluation {
  std::string symbol;
  double strike = 0.0;
  std::string expiration;
  int contracts = 0;
};

class EvaluationLog {
 public:
  // Puts a recording evaluation in the window's place; the real one still answers.
  void install(TestWindow& window) {
    window.core->replace([this](CoreCalls& calls) {
      calls.evaluate_leap = [this](std::string_view symbol, double strike,
                                   std::string_view expiration, int contracts) {
        {
          std::lock_guard lock(mutex_);
          calls_.push_back({std::string(symbol), strike, std::string(expiration), contracts});
        }
        return leap::evaluate_leap(symbol, strike, expiration, contracts);
      };
    });
  }
  std::vector<Evaluation> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Evaluation> calls_;
};

// A window with NVDA at $150 loaded: one expiration 300 days out, the $150 call selected.
struct LoadedWindow {
  LoadedWindow() {
    window.market->set_symbol("NVDA", stock(150, {300}, CHAIN));
    window.load(QStringLiteral("NVDA"));
    log.install(window);
  }

  // Calculates, and waits until the chart view shows the newest picture it asked for.
  void calculate() {
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    if (!window.wait_for_jobs()) QFAIL("the calculation did not finish");
    const ProfitChartView& view = *ui.chart_label;
    if (!QTest::qWaitFor([&] { return view.shown_generation() == view.generation(); }, 20000))
      QFAIL("the chart view did not settle");
  }

  void pick_row(int row) {
    const QRect rect = ui.contract_table->visualRect(ui.contract_table->model()->index(row, 0));
    QTest::mouseClick(ui.contract_table->viewport(), Qt::LeftButton, {}, rect.center());
  }

  EvaluationLog log;  // outlives the window, whose workers may still use it
  TestWindow window;
  LeapDesktopApp& app = *window.app;
  const Controls& ui = *window.ui;
};

// What the chart tab shows, to compare before and after.
struct ChartState {
  std::optional<std::vector<std::uint8_t>> bytes;
  // The held PNG is what the view shows (scaled anew whenever the room it has changes).
  bool held_png_shown = false;
  QString setup_line;
  QString status;
  bool save_enabled = false;
  QWidget* tab_in_front = nullptr;

  bool operator==(const ChartState&) const = default;
};

ChartState chart_state(const TestWindow& window) {
  const LeapDesktopApp& app = *window.app;
  const Controls& ui = *window.ui;
  return {app.chart_bytes() ? std::optional(*app.chart_bytes()) : std::nullopt,
          ui.chart_label->showing_held_png(),
          window.app->findChild<StatusLine*>(QStringLiteral("chart_setup_line"))->full_text(),
          ui.chart_status->text(),
          ui.save_button->isEnabled(),
          ui.notebook->currentWidget()};
}

// The lines saying what the chart and the analysis show when a later calculation failed;
// empty while hidden.
QStringList stale_lines(const TestWindow& window) {
  QStringList lines;
  for (const char* name : {"chart_stale_line", "analysis_stale_line"}) {
    const auto* line = window.app->findChild<StatusLine*>(QString::fromLatin1(name));
    lines << (line->isHidden() ? QString() : line->full_text());
  }
  return lines;
}

QString setup_line_of(const char* name, const TestWindow& window) {
  return window.app->findChild<StatusLine*>(QString::fromLatin1(name))->full_text();
}

leap::LeapResult evaluated(double strike, int contracts = 1) {
  return leap::evaluate_leap("NVDA", strike, date_in(300), contracts);
}

std::vector<std::uint8_t> chart_of(const leap::LeapResult& result) {
  return leap_chart::build_profit_chart(*result.setup, BRAND);
}

}  // namespace

class CalculationTest : public QObject {
  Q_OBJECT

 private slots:
  // The count check of the calculate button: accepted counts start a job with that count,
  // refused ones give the box and change nothing.
  void count_check_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");  // 0: refused
    QTest::newRow("spaces around") << " 12 " << 12;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("smallest") << "1" << 1;
    QTest::newRow("largest") << "500" << 500;
    QTest::newRow("other white space") << QStringLiteral("\u00a09\t") << 9;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("above the limit") << "501" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("plus sign") << "+3" << 0;
    QTest::newRow("decimal") << "3.0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("inner space") << "1 2" << 0;
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << 0;
    QTest::newRow("thirty nines") << THIRTY_NINES << 0;
  }
  void count_check() {
    QFETCH(QString, typed);
    QFETCH(int, count);
    LoadedWindow loaded;
    loaded.ui.contracts_entry->setText(typed);
    const QString summary_before = loaded.ui.summary_text->toPlainText();
    loaded.calculate();

    if (count == 0) {
      QCOMPARE(loaded.window.dialogs->errors.size(), std::size_t{1});
      QCOMPARE(loaded.window.dialogs->errors[0].title, QStringLiteral("Invalid contracts"));
      QCOMPARE(loaded.window.dialogs->errors[0].text,
               QStringLiteral("Enter a whole number from 1 through 500."));
      QVERIFY(loaded.log.calls().empty());
      QCOMPARE(loaded.ui.summary_text->toPlainText(), summary_before);
      QVERIFY(loaded.ui.calculate_button->isEnabled());
      QCOMPARE(loaded.ui.contracts_entry->text(), typed);
      return;
    }
    QVERIFY(loaded.window.dialogs->errors.empty());
    QCOMPARE(loaded.log.calls().size(), std::size_t{1});
    QCOMPARE(loaded.log.calls()[0].contracts, count);
  }

  // An invalid count is refused before anything else is looked at, even with no call chosen
  // (Return in the count entry calculates, also while the button is disabled).
  void count_refused_without_a_call() {
    TestWindow window;
    window.ui->contracts_entry->setText(QStringLiteral("0"));
    QTest::keyClick(window.ui->contracts_entry, Qt::Key_Return);
    QCOMPARE(window.dialogs->errors.size(), std::size_t{1});
    QCOMPARE(window.dialogs->errors[0].title, QStringLiteral("Invalid contracts"));
    QCOMPARE(window.app->jobs_in_flight(), 0);

    // A valid count with no call chosen does nothing at all.
    window.ui->contracts_entry->setText(QStringLiteral("3"));
    QTest::keyClick(window.ui->contracts_entry, Qt::Key_Return);
    QCOMPARE(window.dialogs->errors.size(), std::size_t{1});
    QCOMPARE(window.app->jobs_in_flight(), 0);
    QVERIFY(window.ui->summary_text->toPlainText().isEmpty());
    QCOMPARE(window.app->cursor().shape(), Qt::ArrowCursor);
  }

  void minus_and_plus_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QString>("shown");
    QTest::newRow("- 1") << "1" << false << "1";
    QTest::newRow("- 0") << "0" << false << "1";
    QTest::newRow("- abc") << "abc" << false << "1";
    QTest::newRow("- empty") << "" << false << "1";
    QTest::newRow("- spaced 7") << " 7 " << false << "6";
    QTest::newRow("- 999") << "999" << false << "500";
    QTest::newRow("- thirty nines") << THIRTY_NINES << false << "500";
    QTest::newRow("- 007") << "007" << false << "6";
    QTest::newRow("+ 500") << "500" << true << "500";
    QTest::newRow("+ 0") << "0" << true << "1";
    QTest::newRow("+ abc") << "abc" << true << "2";
    QTest::newRow("+ empty") << "" << true << "2";
    QTest::newRow("+ 999") << "999" << true << "500";
    QTest::newRow("+ thirty nines") << THIRTY_NINES << true << "500";
    QTest::newRow("+ -3") << "-3" << true << "2";
    QTest::newRow("+ 499") << "499" << true << "500";
  }
  void minus_and_plus() {
    QFETCH(QString, typed);
    QFETCH(bool, plus);
    QFETCH(QString, shown);
    TestWindow window;
    const Controls& ui = *window.ui;
    window.app->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.app.get()));
    ui.ticker_entry->setFocus();
    ui.contracts_entry->setText(typed);

    QTest::mouseClick(plus ? ui.plus_button : ui.minus_button, Qt::LeftButton);
    QCOMPARE(ui.contracts_entry->text(), shown);
    // Ready to be typed over.
    QVERIFY(ui.contracts_entry->hasFocus());
    QCOMPARE(ui.contracts_entry->selectedText(), shown);
    QVERIFY(window.dialogs->errors.empty());
  }

  // Up and Down in the count entry step it as + and - do, and leave it ready to be typed over.
  void up_and_down_step_the_count_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up") << "7" << int(Qt::Key_Up) << "8";
    QTest::newRow("down") << " 7 " << int(Qt::Key_Down) << "6";
    QTest::newRow("down at 1") << "1" << int(Qt::Key_Down) << "1";
    QTest::newRow("up at 500") << "500" << int(Qt::Key_Up) << "500";
    QTest::newRow("up from text") << "abc" << int(Qt::Key_Up) << "2";
  }
  void up_and_down_step_the_count() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, shown);
    TestWindow window;
    const Controls& ui = *window.ui;
    ui.contracts_entry->setText(typed);
    QTest::keyClick(ui.contracts_entry, Qt::Key(key));
    QCOMPARE(ui.contracts_entry->text(), shown);
    QCOMPARE(ui.contracts_entry->selectedText(), shown);
    QVERIFY(window.dialogs->errors.empty());
  }

  // Return in the count entry does what the calculate button does.
  void return_in_the_count_entry_calculates() {
    LoadedWindow loaded;
    loaded.ui.contracts_entry->setText(QStringLiteral("4"));
    QTest::keyClick(loaded.ui.contracts_entry, Qt::Key_Return);
    QVERIFY(loaded.window.wait_for_jobs());
    QCOMPARE(loaded.log.calls().size(), std::size_t{1});
    QCOMPARE(loaded.log.calls()[0].contracts, 4);
    QCOMPARE(loaded.ui.summary_text->toPlainText(), report_of(evaluated(150, 4)));
    QVERIFY(loaded.app.chart_bytes() != nullptr);
  }

  // The Analysis tab follows the calculated setup: before any calculation it shows a dash,
  // after one the setup's delta in shares.
  void analysis_tab_shows_calculated_delta() {
    LoadedWindow loaded;
    const Controls& ui = loaded.ui;
    auto* delta = loaded.window.app->findChild<QLabel*>(QStringLiteral("analysis_delta"));
    QVERIFY(delta != nullptr);
    QCOMPARE(delta->text(), QStringLiteral("\u2014"));

    ui.contracts_entry->setText(QStringLiteral("3"));
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    QVERIFY(loaded.window.wait_for_jobs());

    const leap::LeapResult expected = evaluated(150, 3);
    QVERIFY(expected.setup.has_value());
    const double shares = leap::analyze_setup(*expected.setup).delta;
    QVERIFY(shares > 0.0);
    QCOMPARE(delta->text(), QString::number(shares, 'f', 1) + QStringLiteral(" shares"));
  }

  // From the button to the chart: the state while the job runs, the job's inputs, and
  // everything the result changes.
  void calculation_to_chart() {
    LoadedWindow loaded;
    LeapDesktopApp& app = loaded.app;
    const Controls& ui = loaded.ui;
    ui.contracts_entry->setText(QStringLiteral(" 3"));
    const ChartState before = chart_state(loaded.window);
    loaded.window.market->hold();
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);

    QCOMPARE(ui.summary_text->toPlainText(), CALCULATING);
    // The report's line names the calculation asked for.
    QCOMPARE(
        setup_line_of("summary_setup_line", loaded.window),
        "$NVDA" + BULLET + "$150 CALL" + BULLET + "Exp " + qdate_in(300) + BULLET + "3 contracts");
    QVERIFY(ui.summary_text->isReadOnly());
    QCOMPARE(loaded.window.app->cursor().shape(), Qt::WaitCursor);
    QVERIFY(!ui.calculate_button->isEnabled());
    for (QWidget* usable : std::initializer_list<QWidget*>{
             ui.load_button, ui.expiration_combo, ui.contract_table, ui.contracts_entry,
             ui.minus_button, ui.plus_button, ui.ticker_entry}) {
      QVERIFY2(usable->isEnabled(), qPrintable(usable->objectName()));
    }
    QCOMPARE(chart_state(loaded.window), before);

    loaded.window.market->release_all();
    QVERIFY(loaded.window.wait_for_jobs());
    const auto calls = loaded.log.calls();
    QCOMPARE(calls.size(), std::size_t{1});
    QCOMPARE(calls[0].symbol, std::string("NVDA"));
    QCOMPARE(calls[0].strike, 150.0);
    QCOMPARE(calls[0].expiration, date_in(300));
    QCOMPARE(calls[0].contracts, 3);

    const leap::LeapResult expected = evaluated(150, 3);
    QVERIFY(expected.setup.has_value());
    QCOMPARE(ui.summary_text->toPlainText(), report_of(expected));
    QVERIFY(ui.summary_text->toPlainText().contains(QStringLiteral("$NVDA")));
    QVERIFY(ui.summary_text->isReadOnly());
    QCOMPARE(loaded.window.app->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(ui.calculate_button->isEnabled());
    QVERIFY(loaded.window.dialogs->errors.empty());

    // The chart drawn with the window's brand line, kept as drawn and shown fitted.
    QVERIFY(app.chart_bytes() != nullptr);
    QVERIFY(*app.chart_bytes() == chart_of(expected));
    const RgbImage full = decode_png(*app.chart_bytes());
    QCOMPARE(full.width, 1840);
    QCOMPARE(full.height, 1446);
    QCOMPARE(ui.chart_status->text(), QStringLiteral("Estimated P/L by stock price and date"));
    QVERIFY(ui.save_button->isEnabled());
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
    // Fitted: the held PNG scaled down, within the view (the fit rules' sizes are pinned in
    // ChartTabTest).
    QTRY_VERIFY(ui.chart_label->showing_held_png());
    const QSize shown = ui.chart_label->picture().deviceIndependentSize().toSize();
    QVERIFY(shown.width() > 300);  // the tab in front gave the view its real size
    QVERIFY(shown.width() < ui.chart_label->width() && shown.height() < ui.chart_label->height());

    // Each result tab names the setup it shows.
    const QString setup = "$NVDA" + BULLET + "$150 CALL" + BULLET + "Exp " + qdate_in(300) +
                          " (300 DTE)" + BULLET + "3 contracts";
    QCOMPARE(setup_line_of("summary_setup_line", loaded.window), setup);
    // The calculated chart says which dividend it assumes: none.
    QCOMPARE(setup_line_of("chart_setup_line", loaded.window),
             setup + BULLET + "assumes no dividend");
    QCOMPARE(app.findChild<QLabel*>(QStringLiteral("analysis_title"))->text(), setup);
    QCOMPARE(stale_lines(loaded.window), (QStringList{QString(), QString()}));
  }

  // A data problem shows in the summary only; the chart area stays as it was, with either tab
  // in front.
  void error_result_data() {
    QTest::addColumn<bool>("summary_in_front");
    QTest::newRow("chart tab in front") << false;
    QTest::newRow("summary tab in front") << true;
  }
  void error_result() {
    QFETCH(bool, summary_in_front);
    LoadedWindow loaded;
    LeapDesktopApp& app = loaded.app;
    const Controls& ui = loaded.ui;
    loaded.calculate();
    QVERIFY(app.chart_bytes() != nullptr);
    if (summary_in_front) ui.notebook->setCurrentWidget(ui.summary_tab);
    const ChartState before = chart_state(loaded.window);

    auto failing = stock(150, {300}, CHAIN);
    failing.chain_failures[date_in(300)] = {};
    loaded.window.market->set_symbol("NVDA", failing);
    loaded.calculate();

    const leap::LeapResult expected = evaluated(150);
    QCOMPARE(QString::fromStdString(expected.error),
             QString::fromUtf8(leap::DATA_UNAVAILABLE.data()));
    const QString summary = ui.summary_text->toPlainText();
    QCOMPARE(summary, report_of(expected));
    QVERIFY(
        summary.section(QLatin1Char('\n'), 0, 0).contains(QString::fromStdString(expected.error)));
    QVERIFY(summary.contains(QStringLiteral("\n\n")));
    QVERIFY(loaded.window.dialogs->errors.empty());
    QCOMPARE(chart_state(loaded.window), before);
    // The chart and the analysis say they show the calculation before, and why.
    const QString stale = "Showing the last successful calculation. The new one failed: " +
                          QString::fromUtf8(leap::DATA_UNAVAILABLE.data());
    QCOMPARE(stale_lines(loaded.window), (QStringList{stale, stale}));
    QCOMPARE(loaded.window.app->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(ui.calculate_button->isEnabled());
  }

  // Anything thrown by the evaluation or the drawing fails the job: the summary line and the
  // box, shown once the window is back to normal; the earlier chart stays.
  void failed_job_data() {
    QTest::addColumn<bool>("in_drawing");
    QTest::addColumn<QString>("message");
    QTest::newRow("evaluation throws") << false << "quote service exploded";
    QTest::newRow("drawing throws") << true << "no canvas for the chart";
  }
  void failed_job() {
    QFETCH(bool, in_drawing);
    QFETCH(QString, message);
    LoadedWindow loaded;
    const Controls& ui = loaded.ui;
    loaded.calculate();
    const ChartState before = chart_state(loaded.window);
    QVERIFY(before.bytes.has_value());

    const std::string what = message.toStdString();
    if (in_drawing) {
      loaded.window.core->replace([what](CoreCalls& calls) {
        calls.build_profit_chart = [what](const leap::LeapSetup&,
                                          std::string_view) -> std::vector<std::uint8_t> {
          throw std::invalid_argument(what);
        };
      });
    } else {
      loaded.window.core->replace([what](CoreCalls& calls) {
        calls.evaluate_leap = [what](std::string_view, double, std::string_view,
                                     int) -> leap::LeapResult { throw std::runtime_error(what); };
      });
    }
    loaded.calculate();

    QCOMPARE(ui.summary_text->toPlainText(), "Calculation failed: " + message);
    QCOMPARE(loaded.window.dialogs->errors.size(), std::size_t{1});
    const ShownError& error = loaded.window.dialogs->errors[0];
    QCOMPARE(error.title, QStringLiteral("Calculation error"));
    QCOMPARE(error.text, message);
    QCOMPARE(error.state_when_shown.cursor, Qt::ArrowCursor);
    QVERIFY(error.state_when_shown.calculate_enabled);
    QCOMPARE(chart_state(loaded.window), before);
    const QString stale = "Showing the last successful calculation. The new one failed: " + message;
    QCOMPARE(stale_lines(loaded.window), (QStringList{stale, stale}));
    QVERIFY(ui.summary_text->isReadOnly());

    // The next good calculation takes the lines away.
    loaded.window.core->replace([](CoreCalls& calls) {
      calls.evaluate_leap = [](std::string_view symbol, double strike, std::string_view expiration,
                               int contracts) {
        return leap::evaluate_leap(symbol, strike, expiration, contracts);
      };
      calls.build_profit_chart = [](const leap::LeapSetup& setup, std::string_view branding) {
        return leap_chart::build_profit_chart(setup, branding);
      };
    });
    loaded.calculate();
    QCOMPARE(stale_lines(loaded.window), (QStringList{QString(), QString()}));
  }

  // A second calculation started while the first runs: each completion is applied as it comes,
  // so the one that finishes last leaves its summary and chart.
  void overlapping_calculations() {
    LoadedWindow loaded;
    LeapDesktopApp& app = loaded.app;
    const Controls& ui = loaded.ui;
    const auto first_market = loaded.window.market;
    first_market->hold();
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);  // the $150 call
    QTRY_COMPARE(first_market->waiting(), 1);

    loaded.window.replace_market();
    loaded.window.market->set_symbol("NVDA", stock(150, {300}, CHAIN));
    loaded.pick_row(2);  // choosing a call enables the button again
    QVERIFY(ui.calculate_button->isEnabled());
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);  // the $160 call
    QVERIFY(loaded.window.wait_for_jobs(1));

    const leap::LeapResult second = evaluated(160);
    QCOMPARE(ui.summary_text->toPlainText(), report_of(second));
    QVERIFY(*app.chart_bytes() == chart_of(second));
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
    // Each completion sets the cursor back, whatever still runs.
    QCOMPARE(loaded.window.app->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(ui.calculate_button->isEnabled());

    ui.notebook->setCurrentWidget(ui.summary_tab);
    first_market->release_all();
    QVERIFY(loaded.window.wait_for_jobs());
    const leap::LeapResult first = evaluated(150);
    QCOMPARE(ui.summary_text->toPlainText(), report_of(first));
    QVERIFY(*app.chart_bytes() == chart_of(first));
    QCOMPARE(ui.notebook->currentWidget(), ui.chart_tab);
    QVERIFY(loaded.window.dialogs->errors.empty());
    const auto calls = loaded.log.calls();
    QCOMPARE(calls.size(), std::size_t{2});
    QCOMPARE(calls[0].strike, 150.0);
    QCOMPARE(calls[1].strike, 160.0);
  }

  // A completion enables the button even after the table was emptied by another load; a press
  // then starts nothing.
  void completion_after_the_table_was_cleared() {
    LoadedWindow loaded;
    LeapDesktopApp& app = loaded.app;
    const Controls& ui = loaded.ui;
    const auto first_market = loaded.window.market;
    first_market->hold();
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    QTRY_COMPARE(first_market->waiting(), 1);

    loaded.window.replace_market();
    loaded.window.market->set_symbol("NVDA", stock(150, {300}, CHAIN));
    loaded.window.load(QStringLiteral("ZZZZ"), 1);  // unknown: the table stays empty
    QCOMPARE(loaded.window.state().table_rows, 0);
    QVERIFY(!ui.calculate_button->isEnabled());
    QVERIFY(!app.selected_call());

    first_market->release_all();
    QVERIFY(loaded.window.wait_for_jobs());
    QVERIFY(ui.calculate_button->isEnabled());
    QCOMPARE(ui.summary_text->toPlainText(), report_of(evaluated(150)));

    const QString summary = ui.summary_text->toPlainText();
    const std::size_t boxes = loaded.window.dialogs->errors.size();
    QTest::mouseClick(ui.calculate_button, Qt::LeftButton);
    QCOMPARE(app.jobs_in_flight(), 0);
    QCOMPARE(ui.summary_text->toPlainText(), summary);
    QCOMPARE(loaded.window.dialogs->errors.size(), boxes);
    QCOMPARE(loaded.log.calls().size(), std::size_t{1});
  }
};

}  // namespace leap_desktop::testing

LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::CalculationTest)
#include "calculation_test.moc"

/*
 * Drives a real desktop window from tests and reads back what it shows. The window gets core calls
 * that look up their target each time they run, so a test can swap one while the window lives.
 * Jobs started by a click finish later, so loading waits on the window's job count before a test
 * reads the controls. The free functions at the end build market data for a test and turn widgets
 * and results into plain strings to compare.
 */
#include "test_window.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <leap/quote_text.hpp>

#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/status_line.hpp"

namespace leap_desktop::testing {
namespace {

// The search covers nested children and needs both the name and the widget class to match. A
// control that is renamed or changes its class therefore ends the program here with its name,
// instead of leaving a null pointer in Controls.
template <typename Widget>
Widget* named(QWidget& window, const char* name) {
  auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("the window has no %s", name);
  return widget;
}

}  // namespace

// Each lambda holds a share of `self`, so the object outlives the window for as long as a copy of
// these calls exists. None of them keeps a target: current() is asked on each run, which lets
// replace() take effect on a window already built.
CoreCalls ReplaceableCalls::forwarding(std::shared_ptr<ReplaceableCalls> self) {
  CoreCalls calls;
  calls.get_leap_expirations = [self](std::string_view symbol) {
    return self->current().get_leap_expirations(symbol);
  };
  calls.get_call_choices = [self](std::string_view symbol, std::string_view expiration) {
    return self->current().get_call_choices(symbol, expiration);
  };
  calls.evaluate_leap = [self](std::string_view symbol, double strike, std::string_view expiration,
                               int contracts) {
    return self->current().evaluate_leap(symbol, strike, expiration, contracts);
  };
  calls.build_profit_chart = [self](const leap::LeapSetup& setup, std::string_view branding) {
    return self->current().build_profit_chart(setup, branding);
  };
  calls.compare_leaps = [self](std::string_view symbol, const leap::CompareOptions& options) {
    return self->current().compare_leaps(symbol, options);
  };
  return calls;
}

// `change` edits the stored calls in place, so those it does not assign stay as they were. It runs
// with the mutex held and must not call replace() or a forwarded call on the same object, which
// would lock the mutex again.
void ReplaceableCalls::replace(const std::function<void(CoreCalls&)>& change) {
  std::lock_guard lock(mutex_);
  change(calls_);
}

// Returns a copy, so the lock is released before the call itself runs. A call that blocks for long
// does not hold up replace(), and one already running keeps its own functions.
CoreCalls ReplaceableCalls::current() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

Controls::Controls(QWidget& window)
    : ticker_entry(named<QLineEdit>(window, "ticker_entry")),
      load_button(named<QPushButton>(window, "load_button")),
      price_label(named<StatusLine>(window, "price_label")),
      expiration_combo(named<QComboBox>(window, "expiration_combo")),
      contract_table(named<QTreeView>(window, "contract_table")),
      selection_label(named<StatusLine>(window, "selection_label")),
      contracts_entry(named<QLineEdit>(window, "contracts_entry")),
      minus_button(named<QPushButton>(window, "minus_button")),
      plus_button(named<QPushButton>(window, "plus_button")),
      calculate_button(named<QPushButton>(window, "calculate_button")),
      notebook(named<QTabWidget>(window, "notebook")),
      summary_tab(named<QWidget>(window, "summary_tab")),
      chart_tab(named<QWidget>(window, "chart_tab")),
      summary_text(named<QPlainTextEdit>(window, "summary_text")),
      chart_status(named<QLabel>(window, "chart_status")),
      save_button(named<QPushButton>(window, "save_button")),
      chart_label(named<ProfitChartView>(window, "chart_label")),
      controls(named<QWidget>(window, "controls")),
      results(named<QWidget>(window, "results")),
      footer(named<QLabel>(window, "footer")) {}

TestWindow::TestWindow() {
  // The market comes first, so the core has a client before the window exists.
  replace_market();
  app = std::make_unique<LeapDesktopApp>(core->forwarding(core), dialogs);
  ui = std::make_unique<Controls>(*app);
  // Set after `app` and `ui`, because state() dereferences both.
  dialogs->observe = [this] { return state(); };
  app->show();
  // A constructor cannot return from the test: record the failure, the test reports it.
  if (!QTest::qWaitForWindowExposed(app.get())) {
    QTest::qFail("the test window was never exposed", __FILE__, __LINE__);
  }
}

TestWindow::~TestWindow() {
  // Controls holds plain pointers to widgets of the window, so it goes before the window does.
  ui.reset();
  app.reset();
  // Let held workers run to their end; their completions have nowhere to go now.
  for (const auto& used : markets_) used->release_all();
}

// The values fill WindowState by position. Keep them in the order of its fields: two swapped bools
// would still compile.
WindowState TestWindow::state() const {
  return {app->price_line(),
          ui->load_button->isEnabled(),
          ui->expiration_combo->isEnabled(),
          ui->expiration_combo->count(),
          ui->contract_table->model()->rowCount(),
          ui->calculate_button->isEnabled(),
          app->cursor().shape()};
}

void TestWindow::load(const QString& ticker, int jobs_left) {
  ui->ticker_entry->setText(ticker);
  QTest::mouseClick(ui->load_button, Qt::LeftButton);
  // QFAIL returns from this function only, so the calling test function has to check for the
  // failure itself if it must stop.
  if (!wait_for_jobs(jobs_left)) QFAIL("the load did not finish");
}

bool TestWindow::wait_for_jobs(int jobs_left) const {
  return QTest::qWaitFor([this, jobs_left] { return app->jobs_in_flight() <= jobs_left; }, 5000);
}

void TestWindow::replace_market() {
  market = std::make_shared<leap::testing::FakeMarketData>();
  // Earlier markets are kept too, since the destructor releases the workers held in each of them,
  // not just in the latest.
  markets_.push_back(market);
  leap::set_market_data_client(market);
}

QString qdate_in(int days) {
  return QString::fromStdString(date_in(days));
}

leap::testing::FakeSymbol stock(double price, std::initializer_list<int> days_to_expiry,
                                const std::vector<leap::ChainRow>& chain) {
  leap::testing::FakeSymbol symbol;
  symbol.last_price = price;
  for (const int days : days_to_expiry) {
    // Dates keep the order given. A day count given twice is listed twice but has one chain entry.
    symbol.expirations.push_back(date_in(days));
    symbol.chains[date_in(days)] = chain;
  }
  return symbol;
}

QString report_of(const leap::LeapResult& result) {
  QStringList texts;
  for (const auto& text : leap::format_leap_result(result)) texts << QString::fromStdString(text);
  // Added only when not empty, so the report has no trailing blank lines: texts A and B with
  // quotes Q give A, B and Q with an empty line between each two.
  if (const auto quotes = leap::quotes_text(result); !quotes.empty()) {
    texts << QString::fromStdString(quotes);
  }
  return texts.join(QStringLiteral("\n\n"));
}

QString shown_label(const QComboBox* combo) {
  // The index is -1 while nothing is selected, and the placeholder is what the user then sees.
  return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
}

QStringList combo_choices(const Controls& ui) {
  QStringList choices;
  for (int i = 0; i < ui.expiration_combo->count(); ++i) {
    choices << ui.expiration_combo->itemText(i);
  }
  return choices;
}

QStringList combo_dates(const Controls& ui) {
  QStringList dates;
  for (int i = 0; i < ui.expiration_combo->count(); ++i) {
    // Reads the data stored with the item, not its visible text.
    dates << ui.expiration_combo->itemData(i).toString();
  }
  return dates;
}

std::vector<QStringList> table_rows(const Controls& ui) {
  std::vector<QStringList> rows;
  const QAbstractItemModel* model = ui.contract_table->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) {
      cells << model->index(row, column).data().toString();
    }
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace leap_desktop::testing

/*
 * Runs the real window on an in-memory market and turns what it shows into plain values that tests
 * can compare. A load goes in through the ticker entry and a click on Load, then waits until the
 * count of jobs in flight has dropped far enough. The same snapshot of the controls serves the
 * tests directly and the dialog recorder at the moment an error is raised. The remaining helpers
 * build market data dated from today and read the choices and rows back as text.
 */
#include "test_window.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "leap/dates.hpp"

namespace leap_desktop::testing {

TestWindow::TestWindow() {
  // The market is installed before the window exists, so the core already has it when the window
  // is built.
  replace_market();
  app = std::make_unique<LeapDesktopApp>(root, dialogs);
  // The snapshot reads the window's controls through app, so it is hooked up only once app is set.
  dialogs->observe = [this] { return state(); };
  root.show();
  if (!QTest::qWaitForWindowExposed(&root)) qWarning("the test window was never exposed");
}

TestWindow::~TestWindow() {
  app.reset();
  // Let held workers run to their end; their completions have nowhere to go now.
  for (const auto& used : markets_) used->release_all();
}

WindowState TestWindow::state() const {
  return {app->price_var.get(),
          app->load_button->isEnabled(),
          app->expiration_combo->isEnabled(),
          app->expiration_combo->count(),
          app->contract_table->topLevelItemCount(),
          app->calculate_button->isEnabled(),
          root.cursor().shape()};
}

void TestWindow::load(const QString& ticker, int jobs_left) {
  app->ticker_var.set(ticker);
  QTest::mouseClick(app->load_button, Qt::LeftButton);
  if (!wait_for_jobs(jobs_left)) qWarning("the load did not finish");
}

bool TestWindow::wait_for_jobs(int jobs_left) const {
  // Waiting keeps processing events, which lets completions arrive meanwhile. With jobs_left at 1,
  // one job held in the market does not use up the 5000 ms.
  return QTest::qWaitFor([this, jobs_left] { return app->jobs_in_flight() <= jobs_left; }, 5000);
}

void TestWindow::replace_market() {
  market = std::make_shared<leap::testing::FakeMarketData>();
  // Earlier markets are kept so that the destructor can release workers still held in them.
  markets_.push_back(market);
  leap::set_market_data_client(market);
}

std::string date_in(int days) {
  return leap::format_iso_date(leap::add_days(leap::today_local(), days));
}

QString qdate_in(int days) {
  return QString::fromStdString(date_in(days));
}

leap::ChainRow call_row(double strike, double bid, double ask, double implied_volatility) {
  leap::ChainRow row;
  row.strike = strike;
  row.bid = bid;
  row.ask = ask;
  row.implied_volatility = implied_volatility;
  return row;
}

leap::testing::FakeSymbol stock(double price, std::initializer_list<int> days_to_expiry,
                                const std::vector<leap::ChainRow>& chain) {
  leap::testing::FakeSymbol symbol;
  symbol.last_price = price;
  for (const int days : days_to_expiry) {
    symbol.expirations.push_back(date_in(days));
    // The chain is filed under the same date text that the expiration list holds.
    symbol.chains[date_in(days)] = chain;
  }
  return symbol;
}

QString report_of(const leap::LeapResult& result) {
  QStringList texts;
  for (const auto& text : leap::format_leap_result(result)) texts << QString::fromStdString(text);
  return texts.join(QStringLiteral("\n\n"));
}

QStringList combo_choices(const LeapDesktopApp& app) {
  QStringList choices;
  for (int i = 0; i < app.expiration_combo->count(); ++i) {
    choices << app.expiration_combo->itemText(i);
  }
  return choices;
}

std::vector<QStringList> table_rows(const LeapDesktopApp& app) {
  std::vector<QStringList> rows;
  for (int i = 0; i < app.contract_table->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = app.contract_table->topLevelItem(i);
    QStringList cells;
    for (int column = 0; column < item->columnCount(); ++column) cells << item->text(column);
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace leap_desktop::testing

#ifndef LEAP_TESTS_DESKTOP_TEST_WINDOW_HPP
#define LEAP_TESTS_DESKTOP_TEST_WINDOW_HPP

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_market_data.hpp"
#include "leap_desktop/core_calls.hpp"
#include "leap_desktop/leap_desktop_app.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/status_line.hpp"
#include "recording_dialogs.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace leap_desktop::testing {

// The window's core calls, which a test may replace at any time between jobs.
class ReplaceableCalls {
 public:
  // Calls that forward to whatever this holds when they run.
  CoreCalls forwarding(std::shared_ptr<ReplaceableCalls> self);
  void replace(const std::function<void(CoreCalls&)>& change);

 private:
  CoreCalls current() const;

  mutable std::mutex mutex_;
  CoreCalls calls_;
};

// The controls of a window, found by their object names.
struct Controls {
  explicit Controls(QWidget& window);

  QLineEdit* ticker_entry;
  QPushButton* load_button;
  StatusLine* price_label;
  QComboBox* expiration_combo;
  QTreeView* contract_table;
  StatusLine* selection_label;
  QLineEdit* contracts_entry;
  QPushButton* minus_button;
  QPushButton* plus_button;
  QPushButton* calculate_button;
  QTabWidget* notebook;
  QWidget* summary_tab;
  QWidget* chart_tab;
  QPlainTextEdit* summary_text;
  QLabel* chart_status;
  QPushButton* save_button;
  ProfitChartView* chart_label;  // the one chart view
  QWidget* controls;
  QWidget* results;
  QLabel* footer;
};

// The real window, shown offscreen, on a fresh in-memory market.
class TestWindow {
 public:
  TestWindow();
  ~TestWindow();

  WindowState state() const;
  // Types `ticker` into the entry, presses Load and waits until no more than `jobs_left` jobs
  // (held elsewhere) are still to deliver their completion; fails the test when they do not.
  void load(const QString& ticker, int jobs_left = 0);
  // Waits until no more than `jobs_left` jobs are still to deliver their completion; false when
  // they do not within 5 s.
  [[nodiscard]] bool wait_for_jobs(int jobs_left = 0) const;
  // Places another market behind the core; the one before keeps what it holds.
  void replace_market();

  std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
  std::shared_ptr<ReplaceableCalls> core = std::make_shared<ReplaceableCalls>();
  std::shared_ptr<leap::testing::FakeMarketData> market;
  std::unique_ptr<LeapDesktopApp> app;
  std::unique_ptr<Controls> ui;

 private:
  std::vector<std::shared_ptr<leap::testing::FakeMarketData>> markets_;
};

using leap::testing::call_row;
using leap::testing::date_in;
// date_in as a QString.
QString qdate_in(int days);

// A stock at `price` listing each of `days_to_expiry` with the same call chain.
leap::testing::FakeSymbol stock(double price, std::initializer_list<int> days_to_expiry,
                                const std::vector<leap::ChainRow>& chain);

// What the summary shows for a result: its texts, then what its quotes do not support when
// anything, with an empty line between two.
QString report_of(const leap::LeapResult& result);

// The label the drop-down list shows, also while it has no choices.
QString shown_label(const QComboBox* combo);
// The texts of the combo's choices, their dates, and the cells of each table row.
QStringList combo_choices(const Controls& ui);
QStringList combo_dates(const Controls& ui);
std::vector<QStringList> table_rows(const Controls& ui);

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_TEST_WINDOW_HPP

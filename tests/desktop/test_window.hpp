#ifndef LEAP_TESTS_DESKTOP_TEST_WINDOW_HPP
#define LEAP_TESTS_DESKTOP_TEST_WINDOW_HPP

#include <QMainWindow>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_market_data.hpp"
#include "leap_desktop/dialogs.hpp"
#include "leap_desktop/leap_desktop_app.hpp"

namespace leap_desktop::testing {

// What the window shows in the controls that loading changes.
struct WindowState {
  QString price_line;
  bool load_enabled = false;
  bool expirations_enabled = false;
  int expiration_choices = 0;
  int table_rows = 0;
  bool calculate_enabled = false;
  Qt::CursorShape cursor = Qt::ArrowCursor;

  bool operator==(const WindowState&) const = default;
};

struct ShownError {
  QString title;
  QString text;
  WindowState state_when_shown;
};

// Records the boxes asked for instead of showing them, with the window's state at that moment.
class RecordingDialogs final : public Dialogs {
 public:
  std::function<WindowState()> observe;
  std::vector<ShownError> errors;
  std::vector<SaveRequest> save_requests;
  std::optional<QString> save_answer;

  void show_error(QWidget*, const QString& title, const QString& text) override {
    errors.push_back({title, text, observe ? observe() : WindowState{}});
  }
  std::optional<QString> ask_save_path(QWidget*, const SaveRequest& request) override {
    save_requests.push_back(request);
    return save_answer;
  }
};

// The real window, shown offscreen, on a fresh in-memory market.
class TestWindow {
 public:
  TestWindow();
  ~TestWindow();

  WindowState state() const;
  // Types `ticker` into the entry, presses Load and waits until no more than `jobs_left` jobs
  // (held elsewhere) are still to deliver their completion.
  void load(const QString& ticker, int jobs_left = 0);
  // Waits until no more than `jobs_left` jobs are still to deliver their completion.
  bool wait_for_jobs(int jobs_left = 0) const;
  // Places another market behind the core; the one before keeps what it holds.
  void replace_market();

  QMainWindow root;
  std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
  std::shared_ptr<leap::testing::FakeMarketData> market;
  std::unique_ptr<LeapDesktopApp> app;

 private:
  std::vector<std::shared_ptr<leap::testing::FakeMarketData>> markets_;
};

// The date `days` after today's local date, "YYYY-MM-DD".
std::string date_in(int days);
QString qdate_in(int days);

leap::ChainRow call_row(double strike, double bid, double ask, double implied_volatility);

// A stock at `price` listing each of `days_to_expiry` with the same call chain.
leap::testing::FakeSymbol stock(double price, std::initializer_list<int> days_to_expiry,
                                const std::vector<leap::ChainRow>& chain);

// What the summary shows for a result: its texts with an empty line between two.
QString report_of(const leap::LeapResult& result);

// The texts of the combo's choices and of each table row.
QStringList combo_choices(const LeapDesktopApp& app);
std::vector<QStringList> table_rows(const LeapDesktopApp& app);

}  // namespace leap_desktop::testing

#endif  // LEAP_TESTS_DESKTOP_TEST_WINDOW_HPP

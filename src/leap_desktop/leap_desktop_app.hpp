#ifndef LEAP_DESKTOP_LEAP_DESKTOP_APP_HPP
#define LEAP_DESKTOP_LEAP_DESKTOP_APP_HPP

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <leap/leap.hpp>
#include <leap_chart/leap_chart.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/dialogs.hpp"
#include "leap_desktop/text_variable.hpp"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTreeWidget;

namespace leap_desktop {

// The calls into the core that reach the market data, each made on a worker thread. Tests may
// put others in their place before a load starts.
struct CoreCalls {
  std::function<leap::ExpirationsAnswer(std::string_view symbol)> get_leap_expirations =
      [](std::string_view symbol) { return leap::get_leap_expirations(symbol); };
  std::function<leap::CallChoicesAnswer(std::string_view symbol, std::string_view expiration)>
      get_call_choices = [](std::string_view symbol, std::string_view expiration) {
        return leap::get_call_choices(symbol, expiration);
      };
  std::function<leap::LeapResult(std::string_view symbol, double strike,
                                 std::string_view expiration, int contracts)>
      evaluate_leap =
          [](std::string_view symbol, double strike, std::string_view expiration, int contracts) {
            return leap::evaluate_leap(symbol, strike, expiration, contracts);
          };
  // Draws the chart of an evaluated setup; runs on the calculation's worker thread as well.
  std::function<std::vector<std::uint8_t>(const leap::LeapSetup& setup, std::string_view branding)>
      build_profit_chart = [](const leap::LeapSetup& setup, std::string_view branding) {
        return leap_chart::build_profit_chart(setup, branding);
      };
};

// What a calculation job hands back: the evaluated result and, when it holds a setup, the PNG
// of its chart.
struct CalculationOutcome {
  leap::LeapResult result;
  std::optional<std::vector<std::uint8_t>> chart;
};

// The controller of the one main window: its state, its widgets and every handler. Everything
// here runs on the UI thread; market requests run as jobs on worker threads (_run_background).
//
// Overlapping loads: jobs are never cancelled, so an older load can finish after a newer one
// has started. Only the newest ticker load and the newest chain load are applied; a ticker load
// also outdates every chain load before it. An outdated completion is dropped whole, touching
// nothing, so the table only ever receives rows of the symbol and expiration now asked for, and
// always while it is empty. Calculations are different: each completion is applied as it comes,
// so the last to finish leaves its summary and, when it drew one, its chart.
class LeapDesktopApp {
 public:
  // Fills `root` (which it does not own) and wires every control. `root` must outlive it.
  explicit LeapDesktopApp(QMainWindow& root,
                          std::shared_ptr<Dialogs> dialogs = make_native_dialogs());
  ~LeapDesktopApp();
  LeapDesktopApp(const LeapDesktopApp&) = delete;
  LeapDesktopApp& operator=(const LeapDesktopApp&) = delete;

  // ---- State ----
  QMainWindow* root;
  QString symbol;                             // normalised symbol of the last accepted load request
  double current_price = 0.0;                 // per share, from the last successful ticker load
  std::map<QString, QString> expiration_map;  // label as listed -> "YYYY-MM-DD"
  std::vector<leap::CallChoice> calls;        // row i of contract_table shows calls[i]
  std::optional<leap::CallChoice> selected_call;         // always an entry of calls
  std::optional<std::vector<std::uint8_t>> chart_bytes;  // PNG of the latest chart, never altered
  std::optional<QPixmap> chart_photo;                    // the scaled chart on show
  std::optional<QIcon> _icon_reference;                  // the window icon, when it loaded

  TextVariable ticker_var;
  TextVariable price_var;
  TextVariable expiration_var;
  TextVariable selection_var;
  TextVariable contracts_var;

  // ---- Widgets (owned by root; objectName is the member's name) ----
  QFrame* header = nullptr;
  QFrame* title_stack = nullptr;
  QFrame* controls = nullptr;
  QFrame* results = nullptr;
  QFrame* ticker_row = nullptr;
  QLineEdit* ticker_entry = nullptr;
  QPushButton* load_button = nullptr;
  QFrame* price_card = nullptr;
  QComboBox* expiration_combo = nullptr;
  QFrame* table_frame = nullptr;
  QTreeWidget* contract_table = nullptr;
  QScrollBar* scroll = nullptr;
  QFrame* action_card = nullptr;
  QFrame* bottom = nullptr;
  QPushButton* minus_button = nullptr;
  QLineEdit* contracts_entry = nullptr;
  QPushButton* plus_button = nullptr;
  QPushButton* calculate_button = nullptr;
  QTabWidget* notebook = nullptr;
  QFrame* summary_tab = nullptr;
  QFrame* chart_tab = nullptr;
  QPlainTextEdit* summary_text = nullptr;
  QScrollBar* summary_scroll = nullptr;
  QFrame* chart_actions = nullptr;
  QLabel* chart_status = nullptr;
  QPushButton* save_button = nullptr;
  QLabel* chart_label = nullptr;
  QLabel* footer = nullptr;

  CoreCalls core_calls;

  // ---- Loading a ticker and an expiration ----
  void load_ticker();
  void _busy(bool active, const QString& message = {});
  void _ticker_loaded(std::optional<leap::ExpirationsAnswer> result, std::exception_ptr error);
  void load_expiration();
  void _expiration_loaded(const QString& expiration, std::optional<leap::CallChoicesAnswer> result,
                          std::exception_ptr error);
  void _clear_calls();
  void contract_selected();

  // ---- Contract count, calculation, chart ----
  void _select_contract_text();
  void _adjust_contracts(int change);
  std::optional<int> _contracts();
  void calculate();
  void _calculation_finished(std::optional<CalculationOutcome> payload, std::exception_ptr error);
  void _set_summary(const QString& text);
  void save_chart();
  // Shows chart_bytes fitted into chart_label, from a fresh decode; nothing before the first chart.
  void _resize_chart();

  // Starts `work` on a new detached thread; `done(result, error)` runs later on the UI thread,
  // once, while this window exists: std::optional of work's value, or a failure.
  template <typename Work, typename Done>
  void _run_background(Work work, Done done) {
    ++jobs_in_flight_;
    run_detached(mailbox_, std::move(work),
                 [this, done = std::move(done)](auto result, std::exception_ptr error) mutable {
                   --jobs_in_flight_;
                   done(std::move(result), error);
                 });
  }

  // Jobs started whose completion has not yet reached the UI thread.
  int jobs_in_flight() const { return jobs_in_flight_; }

 private:
  void _configure_style();
  void _set_icon();
  void _build_ui();
  void _wire_events();
  void _show_error(const QString& title, const QString& text);

  // Receiver of every connection and posted completion; dies first, so no handler runs on a
  // controller that is going away.
  std::unique_ptr<QObject> context_;
  std::shared_ptr<CompletionMailbox> mailbox_;
  std::shared_ptr<Dialogs> dialogs_;
  int jobs_in_flight_ = 0;
  std::uint64_t ticker_request_ = 0;  // the newest ticker load
  std::uint64_t chain_request_ = 0;   // the newest chain load
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_LEAP_DESKTOP_APP_HPP

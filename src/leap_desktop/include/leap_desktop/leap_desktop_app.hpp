#ifndef LEAP_DESKTOP_LEAP_DESKTOP_APP_HPP
#define LEAP_DESKTOP_LEAP_DESKTOP_APP_HPP

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/core_calls.hpp"
#include "leap_desktop/dialogs.hpp"
#include "leap_desktop/logged_causes.hpp"

namespace leap_desktop {

class LeftColumn;
class ResultsNotebook;

// The main window: from a typed ticker to one call contract and a contract count in the left
// column, the report and the chart of its calculation in the results notebook on the right. It
// holds what was loaded and chosen, and tells both what to show. Market requests run as jobs on
// worker threads; everything else runs on the UI thread.
//
// Overlapping loads: jobs are never cancelled, so an older load can finish after a newer one
// has started. Only the newest ticker load and the newest chain load are applied; a ticker load
// also outdates every chain load before it. An outdated completion is dropped whole, touching
// nothing, so the table only ever receives rows of the symbol and expiration now asked for, and
// always while it is empty. Calculations are different: each completion is applied as it comes,
// so the last to finish leaves its summary and, when it drew one, its chart.
class LeapDesktopApp final : public QMainWindow {
  Q_OBJECT

 public:
  explicit LeapDesktopApp(CoreCalls core_calls = {},
                          std::shared_ptr<Dialogs> dialogs = make_native_dialogs(),
                          QWidget* parent = nullptr);
  ~LeapDesktopApp() override;

  // ---- What the window holds, read-only ----
  // The normalised symbol of the last accepted load request.
  const QString& symbol() const { return symbol_; }
  // Per share, from the last successful ticker load.
  double current_price() const { return current_price_; }
  // The calls of the table, row i showing entry i.
  const std::vector<leap::CallChoice>& calls() const { return calls_; }
  // The call chosen in the table; always one of calls().
  const std::optional<leap::CallChoice>& selected_call() const { return selected_call_; }
  // The expiration date ("YYYY-MM-DD") of the entry the drop-down list shows, if any.
  std::optional<QString> shown_expiration() const;
  // The PNG of the latest chart, as drawn.
  const std::shared_ptr<const std::vector<std::uint8_t>>& chart_bytes() const;
  // The whole text of the price line, however much of it fits.
  QString price_line() const;
  // The symbol of the last ticker load that succeeded; empty before one.
  const QString& loaded_symbol() const { return loaded_symbol_; }
  // Jobs started whose completion has not yet reached the UI thread.
  int jobs_in_flight() const { return jobs_in_flight_; }

 private slots:
  void load_ticker(const QString& typed);
  void load_expiration(const QString& expiration);
  void contract_selected(int row);
  void calculate(int contracts);
  // Compares the loaded ticker's LEAPs when the comparison tab is in front and shows another.
  void compare_if_shown();
  // Shows `expiration` in the list and, once its chain is in, selects the call at `strike`.
  void choose_call(const QString& expiration, double strike);
  // The comparison of the ticker before is stopped and emptied, saying why: a new ticker is
  // loading, or its load failed with `why`.
  void clear_comparison_for_load();
  void clear_comparison_after_failure(const QString& why);

 private:
  // ---- Layout: header, left column and results, footer ----
  void build_ui();
  void connect_left_column();

  // ---- Loading ----
  // A ticker load under way: the wait cursor and Load disabled; or neither.
  void _busy(bool active);
  void _ticker_loaded(std::optional<Logged<leap::ExpirationsAnswer>> result,
                      std::exception_ptr error);
  void _expiration_loaded(std::optional<Logged<leap::CallChoicesAnswer>> result,
                          std::exception_ptr error);
  void _clear_calls();
  // The row of the call with this strike, if the table lists one.
  std::optional<int> row_of_strike(double strike) const;

  // ---- Calculation ----
  void _calculation_finished(std::optional<Logged<CalculationOutcome>> payload,
                             std::exception_ptr error);

  void _show_error(const QString& title, const QString& text,
                   const std::vector<std::string>& causes = {});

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

  CoreCalls core_calls_;
  std::shared_ptr<Dialogs> dialogs_;
  // Receiver of every posted completion; dies first, so none runs on a window going away.
  std::unique_ptr<QObject> context_;
  std::shared_ptr<CompletionMailbox> mailbox_;

  QString symbol_;
  QString loaded_symbol_;
  QString compared_symbol_;  // the symbol the comparison tab was last asked for
  double current_price_ = 0.0;
  // A call picked in the comparison: the chain load that brings it, and its strike.
  struct WantedCall {
    std::uint64_t chain_request = 0;
    double strike = 0.0;
  };
  std::optional<WantedCall> wanted_call_;
  // The calls the table lists, row i showing entry i.
  std::vector<leap::CallChoice> calls_;
  std::optional<leap::CallChoice> selected_call_;
  int jobs_in_flight_ = 0;
  std::uint64_t ticker_request_ = 0;  // the newest ticker load
  std::uint64_t chain_request_ = 0;   // the newest chain load
  QString chain_expiration_;           // its date, "YYYY-MM-DD"

  LeftColumn* left_ = nullptr;
  ResultsNotebook* results_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_LEAP_DESKTOP_APP_HPP

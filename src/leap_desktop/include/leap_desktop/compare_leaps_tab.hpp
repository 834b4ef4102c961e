#ifndef LEAP_DESKTOP_COMPARE_LEAPS_TAB_HPP
#define LEAP_DESKTOP_COMPARE_LEAPS_TAB_HPP

#include <QModelIndex>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <leap/analysis.hpp>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "leap_desktop/compare_table_model.hpp"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QTableView;

namespace leap_desktop {

class CompletionMailbox;
class CompareFilter;

// Every LEAP call of a ticker side by side, loaded on a worker; a table sorted by numbers and
// filtered by delta and expiration. The call with the least time value per month among those
// with delta >= 0.70 (leap::stock_like_pick, on the delta as shown) is marked.
//
// One comparison at a time: a new load, or clear(), stops the one running, whose requests end
// at their next check; and all of the tab's comparisons together have at most
// MOST_CHAINS_IN_FLIGHT chains in flight.
//
// Children: "compare_status" (QLabel), "compare_busy" (QProgressBar, busy while loading),
// "compare_delta_min"/"compare_delta_max" (QDoubleSpinBox, delta per contract 0-1),
// "compare_expiration" (QComboBox, first item "All expirations"), "compare_table" (QTableView) and
// over its left edge "compare_fixed_columns" (QTableView: mark, expiration and strike).
class CompareLeapsTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr int MOST_CHAINS_IN_FLIGHT = 4;
  // Rows added to the table per turn of the event loop while it fills.
  static constexpr int ROWS_PER_STEP = 100;

  // Compares a symbol's calls on a worker thread; leap::compare_leaps unless given another.
  // It must pass the options on: they carry the stop and the shared chain slots.
  using Loader = std::function<leap::LeapComparison(const std::string& symbol,
                                                    const leap::CompareOptions& options)>;

  explicit CompareLeapsTab(Loader loader = {}, QWidget* parent = nullptr);
  ~CompareLeapsTab() override;

  // Starts comparing the symbol's calls; stops a load still running and replaces it.
  void load(const QString& symbol);
  // Stops a load still running and empties the table; `reason` becomes the status line.
  void clear(const QString& reason);
  // Says on the status line why something asked of the tab could not be done.
  void explain(const QString& why);

  // True from load() until the table is filled.
  bool loading() const { return loading_; }
  const std::optional<leap::LeapComparison>& comparison() const { return comparison_; }
  // The source row that is marked, if any.
  std::optional<int> marked_row() const { return marked_row_; }
  // Chains the tab's comparisons have in flight right now.
  int chains_in_flight() const;

  QTableView* table() const { return table_; }

 signals:
  // A row was double-clicked: its expiration ("YYYY-MM-DD") and listed strike.
  void callChosen(const QString& expiration, double strike);
  // A load finished, whichever way, and its rows are in the table.
  void loaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The table's viewport resizes: its spare width is spread over the columns.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_comparison(leap::LeapComparison comparison);
  void fill_step(std::uint64_t generation);
  void fill_done();
  void fill_expirations();
  QString summary() const;
  void refilter();
  void row_activated(const QModelIndex& proxy_index);
  void place_fixed_columns();
  void spread_columns();

  Loader loader_;
  std::optional<leap::LeapComparison> comparison_;
  std::optional<int> marked_row_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<CompletionMailbox> mailbox_;
  std::shared_ptr<leap::ChainSlots> slots_;
  std::stop_source running_;

  QLabel* status_ = nullptr;
  QProgressBar* busy_ = nullptr;
  QDoubleSpinBox* delta_min_ = nullptr;
  QDoubleSpinBox* delta_max_ = nullptr;
  QComboBox* expiration_ = nullptr;
  QTableView* table_ = nullptr;
  QTableView* fixed_ = nullptr;
  CompareTableModel* model_ = nullptr;
  CompareFilter* filter_ = nullptr;
  std::vector<int> fitted_widths_;  // each column's width for its texts, once rows came
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_COMPARE_LEAPS_TAB_HPP

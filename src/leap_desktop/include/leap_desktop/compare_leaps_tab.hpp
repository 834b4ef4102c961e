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
#include <string>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QStandardItemModel;
class QTableView;

namespace leap_desktop {

class CompletionMailbox;
class CompareFilter;

// The columns of the comparison table.
enum CompareColumn {
  MARK_COLUMN,
  EXPIRATION_COLUMN,
  DTE_COLUMN,
  STRIKE_COLUMN,
  PREMIUM_COLUMN,
  DELTA_COLUMN,
  EXTRINSIC_COLUMN,
  BREAKEVEN_COLUMN,
  PROBABILITY_COLUMN,
  LEVERAGE_COLUMN,
  COMPARE_COLUMNS
};

// Each cell's number, by which the table sorts (the text is only for show).
inline constexpr int SORT_ROLE = Qt::UserRole + 1;

// Every LEAP call of a ticker side by side, loaded on a worker; a table sorted by numbers and
// filtered by delta and expiration. The call with the least time value per month among those
// with delta >= 0.70 is marked.
//
// Children: "compareStatus" (QLabel), "compareBusy" (QProgressBar, busy while loading),
// "compareDeltaMin"/"compareDeltaMax" (QDoubleSpinBox, delta per contract 0-1),
// "compareExpiration" (QComboBox, first item "All expirations"), "compareTable" (QTableView).
class CompareLeapsTab : public QWidget {
  Q_OBJECT

 public:
  // Compares a symbol's calls on a worker thread; leap::compare_leaps unless given another.
  using Loader = std::function<leap::LeapComparison(const std::string& symbol)>;

  explicit CompareLeapsTab(Loader loader = {}, QWidget* parent = nullptr);
  ~CompareLeapsTab() override;

  // Starts comparing the symbol's calls; a later load replaces an earlier one still running.
  void load(const QString& symbol);
  bool loading() const { return loading_; }
  const std::optional<leap::LeapComparison>& comparison() const { return comparison_; }
  // The source row that is marked, if any.
  std::optional<int> marked_row() const { return marked_row_; }

  QTableView* table() const { return table_; }

 signals:
  // A row was double-clicked: its expiration ("YYYY-MM-DD") and listed strike.
  void callChosen(const QString& expiration, double strike);
  // A load finished, whichever way.
  void loaded();

 private:
  void show_comparison(leap::LeapComparison comparison);
  void fill_table();
  void row_activated(const QModelIndex& proxy_index);

  Loader loader_;
  std::optional<leap::LeapComparison> comparison_;
  std::optional<int> marked_row_;
  bool loading_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<CompletionMailbox> mailbox_;

  QLabel* status_ = nullptr;
  QProgressBar* busy_ = nullptr;
  QDoubleSpinBox* delta_min_ = nullptr;
  QDoubleSpinBox* delta_max_ = nullptr;
  QComboBox* expiration_ = nullptr;
  QTableView* table_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  CompareFilter* filter_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_COMPARE_LEAPS_TAB_HPP

#ifndef LEAP_DESKTOP_COMPARE_TABLE_MODEL_HPP
#define LEAP_DESKTOP_COMPARE_TABLE_MODEL_HPP

#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <leap/analysis.hpp>
#include <optional>
#include <vector>

namespace leap_desktop {

// The columns of the comparison table. Expiration and strike lead, so that they can stay in
// view when the table scrolls sideways.
enum CompareColumn {
  MARK_COLUMN,
  EXPIRATION_COLUMN,
  STRIKE_COLUMN,
  DTE_COLUMN,
  PREMIUM_COLUMN,
  DELTA_COLUMN,
  EXTRINSIC_COLUMN,
  BREAKEVEN_COLUMN,
  PROBABILITY_COLUMN,
  LEVERAGE_COLUMN,
  OPEN_INTEREST_COLUMN,
  SPREAD_COLUMN,
  COMPARE_COLUMNS
};

// Each cell's number, by which the table sorts (the text is only for show). An open interest
// the service did not give sorts below every count, a spread not quoted above every spread:
// ascending, the calls least known to be tradable come first and last respectively.
inline constexpr int SORT_ROLE = Qt::UserRole + 1;
// The delta per contract as shown (two decimals), on every cell: what the filter compares.
inline constexpr int SHOWN_DELTA_ROLE = Qt::UserRole + 2;
// The expiration "YYYY-MM-DD" and listed strike of the row, on every cell.
inline constexpr int EXPIRATION_ROLE = Qt::UserRole + 3;
inline constexpr int STRIKE_ROLE = Qt::UserRole + 4;

// A thin call (open interest under THIN_OPEN_INTEREST) has its OI cell marked, one with a
// spread above WIDE_SPREAD_PCT its Spread cell, in the call table's colours; every cell of such
// a row says why in its tooltip.
//
// The compared calls as a table: texts are made when a cell is shown, so that a comparison of
// any size costs one row of memory per call. Rows are added in steps (append_rows), so that a
// large comparison never holds the UI thread for long.
class CompareTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Forgets every row; `rows` is what later append_rows calls take from, `marked` the index of
  // the stock-like pick in it.
  void reset(std::vector<leap::ComparedCall> rows, std::optional<std::size_t> marked);
  // Shows the next `count` rows of those given to reset; false when all are shown.
  bool append_rows(std::size_t count);
  void clear();

  const std::vector<leap::ComparedCall>& calls() const { return calls_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QVariant text(const leap::ComparedCall& call, int column) const;
  QVariant number(const leap::ComparedCall& call, int column) const;

  std::vector<leap::ComparedCall> calls_;
  std::optional<std::size_t> marked_;
  int shown_ = 0;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_COMPARE_TABLE_MODEL_HPP

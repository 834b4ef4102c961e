#ifndef LEAP_DESKTOP_CALL_TABLE_HPP
#define LEAP_DESKTOP_CALL_TABLE_HPP

#include <QAbstractTableModel>
#include <QTreeView>
#include <leap/leap.hpp>
#include <optional>
#include <vector>

// The call table: one row per call of the loaded expiration, in the order given (ascending
// strike); row i is the call with id i.
namespace leap_desktop {

inline constexpr int CALL_ROW_HEIGHT = 25;
// Rows the table asks for; it grows with the window's height beyond them and gives some up
// down to CALL_ROWS_AT_LEAST where the window is too short for all the controls.
inline constexpr int CALL_ROWS_SHOWN = 4;
inline constexpr int CALL_ROWS_AT_LEAST = 2;
// Header data under this role is the column's id: "strike", "premium", "bidask", "iv".
inline constexpr int COLUMN_ID_ROLE = Qt::UserRole;
// Every cell's tooltip gives the call's open interest, volume and spread; a call under
// THIN_OPEN_INTEREST has its Strike cell marked, one with a spread above WIDE_SPREAD_PCT its
// Bid / Ask cell (colour, and the tooltip says why it matters).

// The calls themselves; the table only shows them, so rows and calls cannot drift apart.
class CallTableModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Rows only ever go into an empty table. With the stock price and the days to expiry, each
  // call's quote is judged: a call without a live quote is muted and says why, and a chain
  // volatility that is no market figure shows beside the one the premium implies.
  void set_calls(std::vector<leap::CallChoice> calls,
                 std::optional<leap::QuoteContext> context = std::nullopt);
  void clear();
  const std::vector<leap::CallChoice>& calls() const { return calls_; }
  std::optional<leap::CallChoice> call(int row) const;
  // The quality of row `row`'s quote, when the calls came with a context.
  const leap::QuoteQuality* quality(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<leap::CallChoice> calls_;
  std::vector<leap::QuoteQuality> qualities_;  // one per call, or none
};

// Headings only, CALL_ROWS_SHOWN rows high by its size hint and as tall as its place allows; the
// columns keep their initial widths and share any extra width of the table equally.
class CallTable final : public QTreeView {
  Q_OBJECT

 public:
  explicit CallTable(CallTableModel* model, QWidget* parent = nullptr);

  // The first selected row in table order, if any.
  std::optional<int> first_selected_row() const;
  // Makes `row` the only selected row and the current one, scrolled into view.
  void select_only(int row);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit_columns();
  int height_for_rows(int rows) const;
  int columns_width() const;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CALL_TABLE_HPP

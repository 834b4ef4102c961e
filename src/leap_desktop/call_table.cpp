#include "leap_desktop/call_table.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <utility>

#include "leap_common/numbers.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/liquidity.hpp"

namespace leap_desktop {
namespace {

struct Column {
  const char* id;
  const char* heading;
  int width;
  Qt::Alignment alignment;
};

constexpr std::array<Column, 4> COLUMNS = {{
    {"strike", "Strike", 72, Qt::AlignRight | Qt::AlignVCenter},
    {"premium", "Premium", 82, Qt::AlignRight | Qt::AlignVCenter},
    {"bidask", "Bid / Ask", 105, Qt::AlignCenter},
    {"iv", "IV", 58, Qt::AlignRight | Qt::AlignVCenter},
}};
constexpr int COLUMN_COUNT = static_cast<int>(COLUMNS.size());
constexpr int STRIKE_COLUMN = 0;
constexpr int BID_ASK_COLUMN = 2;
// The text of a call whose quote is not live: readable, but plainly not a live figure.
const QColor QUOTE_MUTED_TEXT(128, 128, 128);

// The quote's columns fill the controls column at its natural width, so the open interest and
// the spread show when pointing at a row, and a thin call marks the cell each figure belongs to:
// the contract (its strike) for few open contracts, its Bid / Ask for a wide spread. Asked for
// every cell painted, so without making the sentences.
bool cell_warns(const leap::CallChoice& call, int column) {
  return (column == STRIKE_COLUMN && is_thin(call.open_interest)) ||
         (column == BID_ASK_COLUMN && is_wide(call.spread_pct));
}

// "Open interest 2,914, 117 traded today; spread 2.9% of the premium.", then the warnings of
// the row, one a line.
QString row_tip(const leap::CallChoice& call) {
  QString text = "Open interest " + open_interest_cell(call.open_interest);
  if (call.volume) text += ", " + open_interest_cell(call.volume) + " traded today";
  text += "; spread " + spread_of_premium(call.spread_pct) + ".";
  const QString why = liquidity_tip_text(liquidity_warnings(call));
  return why.isEmpty() ? text : text + "\n" + why;
}

// Why a call's figures may be old: its quote is not live, and where its premium came from.
QString quote_tip(const leap::CallChoice& call, const leap::QuoteQuality& quality) {
  QString text;
  if (!quality.live_quote) {
    text = quality.has(leap::QuoteFlag::crossed_quote)
               ? QStringLiteral("No live quote: the bid is above the ask.")
               : QStringLiteral("No live quote: the bid or the ask is missing.");
    if (quality.premium_source == "last") {
      text += " The premium is the last trade";
      if (quality.last_trade) text += " of " + QString::fromStdString(*quality.last_trade);
      text += ".";
    }
  }
  if (quality.has(leap::QuoteFlag::iv_unusable)) {
    if (!text.isEmpty()) text += "\n";
    text += "The chain's IV " + QString::fromStdString(leap::format_fixed(call.implied_vol, 1)) +
            "% is no market figure";
    text += quality.solved_iv
                ? "; the premium implies " +
                      QString::fromStdString(leap::format_fixed(*quality.solved_iv, 1)) + "%."
                : QStringLiteral("; no volatility gives this premium.");
  }
  return text;
}

// Space between a cell's text and the column dividers (and the scroll bar beside the last).
constexpr int CELL_PADDING = 6;

class PaddedCells final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws each cell twice: first without text over the full rectangle, then with text in a
  // narrower one. Padding in a single pass would leave the selection colour short of the cell's
  // edges.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* view = cell.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    // The selection fills the whole cell; only the text keeps its distance.
    const QString text = std::exchange(cell.text, QString());
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    cell.text = text;
    // Six pixels off each side: a 72-wide strike cell keeps 60 for its text.
    cell.rect.adjust(CELL_PADDING, 0, -CELL_PADDING, 0);
    // Otherwise the second pass would draw another focus frame, inside the first.
    cell.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
  }
};

}  // namespace

void CallTableModel::set_calls(std::vector<leap::CallChoice> calls,
                               std::optional<leap::QuoteContext> context) {
  beginResetModel();
  calls_ = std::move(calls);
  qualities_.clear();
  if (context) {
    qualities_.reserve(calls_.size());
    for (const auto& call : calls_) qualities_.push_back(leap::choice_quality(call, *context));
  }
  endResetModel();
}

const leap::QuoteQuality* CallTableModel::quality(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= qualities_.size()) return nullptr;
  return &qualities_[static_cast<std::size_t>(row)];
}

void CallTableModel::clear() {
  set_calls({});
}

// Returns a copy, or nullopt for a row outside the list, including the -1 of an invalid index;
// data relies on this as its row check.
std::optional<leap::CallChoice> CallTableModel::call(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= calls_.size()) return std::nullopt;
  return calls_[static_cast<std::size_t>(row)];
}

// Rows have no children: a valid parent has to report 0, or the tree view would find the whole
// list again beneath each row.
int CallTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(calls_.size());
}

int CallTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant CallTableModel::data(const QModelIndex& index, int role) const {
  const auto call = this->call(index.row());
  if (!call || index.column() < 0 || index.column() >= COLUMN_COUNT) return {};
  const leap::QuoteQuality* quality = this->quality(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return call_row_cells(*call)[static_cast<std::size_t>(index.column())];
    case Qt::ToolTipRole: {
      const QString why = quality ? quote_tip(*call, *quality) : QString();
      return why.isEmpty() ? row_tip(*call) : why + "\n" + row_tip(*call);
    }
    case Qt::BackgroundRole:
      if (cell_warns(*call, index.column())) return LIQUIDITY_WARNING_BACKGROUND;
      return {};
    case Qt::ForegroundRole:
      if (cell_warns(*call, index.column())) return LIQUIDITY_WARNING_TEXT;
      if (quality && !quality->live_quote) return QUOTE_MUTED_TEXT;
      return {};
    case Qt::TextAlignmentRole:
      return int(COLUMNS[static_cast<std::size_t>(index.column())].alignment);
    case Qt::SizeHintRole:
      return QSize(0, CALL_ROW_HEIGHT);
    default:
      return {};
  }
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
  const Column& column = COLUMNS[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromLatin1(column.heading);
    case COLUMN_ID_ROLE:
      return QString::fromLatin1(column.id);
    case Qt::TextAlignmentRole:
      return int(column.alignment);
    default:
      return {};
  }
}

CallTable::CallTable(CallTableModel* model, QWidget* parent) : QTreeView(parent) {
  setModel(model);
  setItemDelegate(new PaddedCells(this));
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  for (int i = 0; i < COLUMN_COUNT; ++i) header()->resizeSection(i, COLUMNS[i].width);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Taller windows show more calls; a short one keeps a few rows and room for the button below.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

int CallTable::height_for_rows(int rows) const {
  ensurePolished();
  header()->ensurePolished();
  return header()->sizeHint().height() + rows * CALL_ROW_HEIGHT + 2 * frameWidth();
}

// As wide as the columns at their initial widths with the scroll bar beside them.
int CallTable::columns_width() const {
  ensurePolished();
  int width = 0;
  for (const auto& column : COLUMNS) width += column.width;
  return width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize CallTable::sizeHint() const {
  return {columns_width(), height_for_rows(CALL_ROWS_SHOWN)};
}

QSize CallTable::minimumSizeHint() const {
  return {columns_width(), height_for_rows(CALL_ROWS_AT_LEAST)};
}

// Several rows can be selected and selectedRows promises no order, so the topmost is searched for.
// An empty selection gives nullopt.
std::optional<int> CallTable::first_selected_row() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return std::min_element(
             rows.begin(), rows.end(),
             [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
      ->row();
}

// Moves the current index together with the selection, so the arrow keys carry on from this row.
void CallTable::select_only(int row) {
  const QModelIndex index = model()->index(row, 0);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Centred, so that the strikes on both sides show too.
  scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void CallTable::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  fit_columns();
}

// Starts from the initial widths each time, so repeated resizes don't add up. At a viewport width
// of 330 the extra is 13: three for each column and the one left over for the first, giving 76,
// 85, 108 and 61. Below 317 the columns keep their initial widths.
void CallTable::fit_columns() {
  int initial_total = 0;
  for (const auto& column : COLUMNS) initial_total += column.width;
  const int extra = std::max(0, viewport()->width() - initial_total);
  for (int i = 0; i < COLUMN_COUNT; ++i) {
    const int share = extra / COLUMN_COUNT + (i < extra % COLUMN_COUNT ? 1 : 0);
    header()->resizeSection(i, COLUMNS[i].width + share);
  }
}

}  // namespace leap_desktop

/*
 * Holds the compared calls and answers the views with texts, sort keys, colours and tooltips.
 * reset() stores all the calls but shows none; each append_rows() then raises shown_, the number
 * of rows the views may ask for, so a large comparison can be added in steps. Most columns find
 * their figure through one table of keys, which serves text, sort value, warning and heading
 * alike. The marked call is kept as an index into the stored calls.
 */
#include "leap_desktop/compare_table_model.hpp"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <algorithm>
#include <array>
#include <leap/figures.hpp>
#include <limits>
#include <string_view>

#include "leap_desktop/liquidity.hpp"

namespace leap_desktop {
namespace {

const QString MARK = QStringLiteral("\u2605");

// The figure of each column but the mark's, by its key in leap::comparison_figures(); the
// headings are short, so that every column fits a window of 1280 pixels, the tooltip names each.
const leap::ComparisonFigure* figure_of(int column) {
  // Built on the first call and kept, so painting a cell costs an array access and not a search by
  // key. The keys have to stand in the order of the column constants. The mark's column and any
  // column out of range give null, which callers have to test for.
  static const std::array<const leap::ComparisonFigure*, COMPARE_COLUMNS> figures = [] {
    constexpr std::array<std::string_view, COMPARE_COLUMNS> keys = {"",
                                                                    "expiration",
                                                                    "strike",
                                                                    "dte",
                                                                    "premium",
                                                                    "delta_per_contract",
                                                                    "extrinsic_per_month",
                                                                    "breakeven_move_pct",
                                                                    "probability_of_profit",
                                                                    "leverage",
                                                                    "open_interest",
                                                                    "spread_pct"};
    std::array<const leap::ComparisonFigure*, COMPARE_COLUMNS> found{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
      found[i] = keys[i].empty() ? nullptr : leap::find_comparison_figure(keys[i]);
    }
    return found;
  }();
  return column >= 0 && column < COMPARE_COLUMNS ? figures[static_cast<std::size_t>(column)]
                                                 : nullptr;
}

QString mark_tip() {
  return "Lowest time value per month among calls with delta \u2265 " +
         QString::fromStdString(leap::stock_like_delta_text());
}

LiquidityWarnings warnings_of(const leap::ComparedCall& call) {
  return leap::liquidity_warnings(call.open_interest, call.spread_pct);
}

// Whether `column` holds a figure that warns: the open interest of a thin call, the spread of
// a wide one. Asked for every cell painted, so without making the sentences.
bool warns(const leap::ComparedCall& call, int column) {
  const leap::ComparisonFigure* figure = figure_of(column);
  // The mark's column has no figure, and a figure may come without a warning test; both count as
  // no warning.
  return figure && figure->warns && figure->warns(call);
}

// The mark's reason on the marked row, then why the call may be hard to trade.
QVariant row_tip(bool marked, const LiquidityWarnings& warnings) {
  QStringList lines;
  if (marked) lines.push_back(mark_tip());
  const QString why = liquidity_tip_text(warnings);
  if (!why.isEmpty()) lines.push_back(why);
  return lines.isEmpty() ? QVariant() : QVariant(lines.join('\n'));
}

}  // namespace

// `marked`, when set, has to be an index into `rows`, since text() and number() use it without a
// range check. No row is visible until append_rows() is called.
void CompareTableModel::reset(std::vector<leap::ComparedCall> rows,
                              std::optional<std::size_t> marked) {
  beginResetModel();
  calls_ = std::move(rows);
  marked_ = marked;
  shown_ = 0;
  endResetModel();
}

// Shows up to `count` more calls and returns whether any are left. With 450 calls and steps of
// 200, shown_ goes to 200, 400 and 450, and the results are true, true and false.
bool CompareTableModel::append_rows(std::size_t count) {
  const auto total = static_cast<int>(calls_.size());
  if (shown_ >= total) return false;
  const int last = std::min<int>(total, shown_ + static_cast<int>(count)) - 1;
  // Qt takes the first and last new row, both inclusive. The row count may change only between the
  // begin and end calls, or the filter on top would lose track of the rows.
  beginInsertRows({}, shown_, last);
  shown_ = last + 1;
  endInsertRows();
  return shown_ < total;
}

void CompareTableModel::clear() {
  reset({}, std::nullopt);
}

int CompareTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : shown_;
}

int CompareTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COMPARE_COLUMNS;
}

QVariant CompareTableModel::data(const QModelIndex& index, int role) const {
  // Calls stored but not yet shown are refused too, so the views see nothing beyond rowCount().
  if (!index.isValid() || index.row() >= shown_) return {};
  const auto& call = calls_[static_cast<std::size_t>(index.row())];
  // An empty marked_ compares unequal to every row number, so no separate test is needed.
  const bool marked = marked_ == static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return text(call, index.column());
    case SORT_ROLE:
      return number(call, index.column());
    // This role and the next two describe the whole row and ignore the column, so the filter and
    // the tab can ask through any cell.
    case SHOWN_DELTA_ROLE:
      return leap::shown_delta(call);
    case EXPIRATION_ROLE:
      return QString::fromStdString(call.expiration);
    case STRIKE_ROLE:
      return call.strike;
    case Qt::TextAlignmentRole:
      if (index.column() == MARK_COLUMN) return int(Qt::AlignCenter);
      if (index.column() == EXPIRATION_COLUMN) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
      if (!marked) return {};
      {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
    case Qt::BackgroundRole:
      // The warning is tested before the mark, so a thin or wide call keeps its warning colour in
      // that cell even on the marked row.
      if (warns(call, index.column())) return QBrush(LIQUIDITY_WARNING_BACKGROUND);
      return marked ? QVariant(QBrush(QColor(255, 243, 196))) : QVariant();
    case Qt::ForegroundRole:
      if (warns(call, index.column())) return QBrush(LIQUIDITY_WARNING_TEXT);
      // The marked row has a pale background of its own, so its text is set dark as well and does
      // not depend on the palette. This also comes before the grey of a row without a live quote.
      if (marked) return QBrush(QColor(20, 20, 20));
      // A row without a live quote: readable, but plainly not a live figure.
      return leap::live_quote(call) ? QVariant() : QVariant(QBrush(QColor(128, 128, 128)));
    case Qt::ToolTipRole:
      return row_tip(marked, warnings_of(call));
    default:
      return {};
  }
}

QVariant CompareTableModel::text(const leap::ComparedCall& call, int column) const {
  // The marked call is recognised by its address, so `call` has to be a reference into calls_; an
  // equal copy would not show the mark.
  if (column == MARK_COLUMN) return marked_ && &calls_[*marked_] == &call ? MARK : QString();
  const leap::ComparisonFigure* figure = figure_of(column);
  if (!figure) return {};
  return QString::fromStdString(leap::comparison_text(*figure, call, leap::Notation::window));
}

// Gives the value a column is sorted by. Numbers are returned as numbers, and missing figures get
// a place of their own instead of passing for 0.
QVariant CompareTableModel::number(const leap::ComparedCall& call, int column) const {
  switch (column) {
    case MARK_COLUMN:
      return marked_ && &calls_[*marked_] == &call ? 1 : 0;
    case EXPIRATION_COLUMN:
      return QString::fromStdString(call.expiration);
    case DTE_COLUMN:
      return call.dte;
    case OPEN_INTEREST_COLUMN:
      // An unknown open interest sorts below a real 0.
      return call.open_interest ? static_cast<double>(*call.open_interest) : -1.0;
    case SPREAD_COLUMN:
      // An unknown spread sorts as wider than every known one, so ascending order puts the calls
      // with known narrow spreads first.
      return call.spread_pct.value_or(std::numeric_limits<double>::infinity());
    default:
      break;
  }
  const leap::ComparisonFigure* figure = figure_of(column);
  if (!figure) return {};
  const auto value = leap::comparison_number(*figure, call);
  // An invalid QVariant stands for no figure; Qt's proxy sorts it after the valid ones in
  // ascending order.
  return value ? QVariant(*value) : QVariant();
}

QVariant CompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COMPARE_COLUMNS) return {};
  const leap::ComparisonFigure* figure = figure_of(section);
  if (role == Qt::DisplayRole) {
    // The heading is passed with its length, so it need not end in a null character. The mark's
    // column has an empty heading and is explained by its tooltip alone.
    return figure ? QString::fromUtf8(figure->heading.data(), figure->heading.size()) : QString();
  }
  if (role != Qt::ToolTipRole) return {};
  return figure ? QString::fromStdString(leap::comparison_explanation(*figure)) : mark_tip();
}

}  // namespace leap_desktop

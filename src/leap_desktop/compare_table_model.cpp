/*
 * Serves compared calls to Qt's views as a flat, read-only table. reset() takes the whole list but
 * shows none of it; append_rows() then reveals it from the front, and shown_ marks how far. data()
 * answers by role: texts for display, raw values for sorting, and a few values that belong to the
 * whole row, which the filter and the row's activation read from any cell. The marked row is kept
 * as an index into the full list, so it holds before that row is shown.
 */
#include "leap_desktop/compare_table_model.hpp"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/liquidity.hpp"

namespace leap_desktop {
namespace {

const QString MARK = QStringLiteral("\u2605");

// Short headings, so that every column fits a window of 1280 pixels; the tooltip names each.
struct Heading {
  const char* text;
  const char* tip;
};
// Indexed by column number, so the entries must stand in the order of the column constants. The %1
// in the last two is filled in by headerData().
const Heading HEADINGS[COMPARE_COLUMNS] = {
    {"", "Lowest time value per month among calls with delta \u2265 0.70"},
    {"Expiration", "Expiration: the day the call expires."},
    {"Strike", "Strike: the listed strike price."},
    {"DTE", "Days to expiry: days from today to expiry."},
    {"Premium", "Premium: the usable premium per share."},
    {"Delta", "Delta per contract: 0.70 moves like 70 shares of stock."},
    {"TV / mo", "Time value / month: time value of one contract paid per month to expiry."},
    {"BE move", "Breakeven move: how far the stock must rise by expiry to break even."},
    {"PoP", "Chance of profit: the model's chance that the stock ends above the breakeven."},
    {"Lev.", "Leverage: dollars of stock exposure per dollar paid."},
    {"OI",
     "Open interest: contracts open. Under %1, a quote may be stale and a fill far from "
     "the midpoint."},
    {"Spread",
     "Spread: ask \u2212 bid in percent of the premium. Above %1%, a buyer loses that "
     "much the moment the order fills."},
};

// The analysis holds the delta of a whole contract: with 100 shares to a contract, 70 becomes
// 0.70.
double delta_per_contract(const leap::ComparedCall& call) {
  return call.analysis.delta / leap::SHARES_PER_CONTRACT;
}

LiquidityWarnings warnings_of(const leap::ComparedCall& call) {
  return liquidity_warnings(call.open_interest, call.spread_pct);
}

// Whether `column` holds a figure that warns: the open interest of a thin call, the spread of
// a wide one. Asked for every cell painted, so without making the sentences.
bool warns(const leap::ComparedCall& call, int column) {
  return (column == OPEN_INTEREST_COLUMN && is_thin(call.open_interest)) ||
         (column == SPREAD_COLUMN && is_wide(call.spread_pct));
}

// The mark's reason on the marked row, then why the call may be hard to trade.
QVariant row_tip(bool marked, const LiquidityWarnings& warnings) {
  QStringList lines;
  if (marked) lines.push_back(QString::fromUtf8(HEADINGS[MARK_COLUMN].tip));
  const QString why = liquidity_tip(warnings);
  if (!why.isEmpty()) lines.push_back(why);
  // An empty QVariant tells the view that there is no tooltip, so an unmarked row without warnings
  // pops up nothing.
  return lines.isEmpty() ? QVariant() : QVariant(lines.join('\n'));
}

}  // namespace

// The list, the mark and the count change together between the two reset calls, so no view sees a
// mark that belongs to other rows. Views drop their indexes and selection on a reset.
void CompareTableModel::reset(std::vector<leap::ComparedCall> rows,
                              std::optional<std::size_t> marked) {
  beginResetModel();
  calls_ = std::move(rows);
  marked_ = marked;
  shown_ = 0;
  endResetModel();
}

// Returns whether rows are still waiting. With 250 calls and a count of 100, the calls reveal rows
// 0 to 99, 100 to 199 and 200 to 249, and return true, true and false. The count must be at least
// 1, as 0 would announce a range that ends before it starts.
bool CompareTableModel::append_rows(std::size_t count) {
  const auto total = static_cast<int>(calls_.size());
  if (shown_ >= total) return false;
  const int last = std::min<int>(total, shown_ + static_cast<int>(count)) - 1;
  // Qt expects the last row inclusive, and the new row count may only become visible between the
  // begin and end calls.
  beginInsertRows({}, shown_, last);
  shown_ = last + 1;
  endInsertRows();
  return shown_ < total;
}

void CompareTableModel::clear() {
  reset({}, std::nullopt);
}

int CompareTableModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has rows; a cell has no children, as Qt requires of a flat table.
  return parent.isValid() ? 0 : shown_;
}

int CompareTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COMPARE_COLUMNS;
}

QVariant CompareTableModel::data(const QModelIndex& index, int role) const {
  // Calls from shown_ onwards are already in calls_, but no view has been told of them.
  if (!index.isValid() || index.row() >= shown_) return {};
  const auto& call = calls_[static_cast<std::size_t>(index.row())];
  // An empty marked_ equals no row number, so without a mark this is false for each row.
  const bool marked = marked_ == static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return text(call, index.column());
    case SORT_ROLE:
      return number(call, index.column());
    case SHOWN_DELTA_ROLE:
      // The delta as shown, while sorting uses the unrounded one; CompareFilter compares this
      // value with its limits.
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
        // The braces give the font its own scope, since C++ forbids jumping to a later case label
        // past an initialised variable.
        QFont bold;
        bold.setBold(true);
        return bold;
      }
    case Qt::BackgroundRole:
      // A warning belongs to one cell and wins over the colour of the marked row, so a marked call
      // with a wide spread still shows it.
      if (warns(call, index.column())) return QBrush(LIQUIDITY_WARNING_BACKGROUND);
      return marked ? QVariant(QBrush(QColor(255, 243, 196))) : QVariant();
    case Qt::ForegroundRole:
      if (warns(call, index.column())) return QBrush(LIQUIDITY_WARNING_TEXT);
      // Set along with the background, because the light text of a dark theme would be lost on
      // pale yellow.
      return marked ? QVariant(QBrush(QColor(20, 20, 20))) : QVariant();
    case Qt::ToolTipRole:
      return row_tip(marked, warnings_of(call));
    default:
      return {};
  }
}

QVariant CompareTableModel::text(const leap::ComparedCall& call, int column) const {
  const auto& a = call.analysis;
  switch (column) {
    case MARK_COLUMN:
      // Compares addresses, so the call must be a reference into calls_; an equal copy would never
      // be marked.
      return marked_ && &calls_[*marked_] == &call ? MARK : QString();
    case EXPIRATION_COLUMN:
      return QString::fromStdString(call.expiration);
    case STRIKE_COLUMN:
      return money_text(call.strike);
    case DTE_COLUMN:
      return QString::number(call.dte);
    case PREMIUM_COLUMN:
      return money_text(call.premium);
    case DELTA_COLUMN:
      return number_text(delta_per_contract(call), 2);
    case EXTRINSIC_COLUMN:
      return money_text(a.extrinsic_per_month);
    case BREAKEVEN_COLUMN:
      return percent_text(a.breakeven_move_pct, 1, true);
    case PROBABILITY_COLUMN:
      // The model keeps a fraction, so 0.45 is passed on as 45 percent.
      return percent_text(a.probability_of_profit * 100.0);
    case LEVERAGE_COLUMN:
      return number_text(a.leverage, 1) + QStringLiteral("\u00d7");
    case OPEN_INTEREST_COLUMN:
      return open_interest_cell(call.open_interest);
    case SPREAD_COLUMN:
      return spread_cell(call.spread_pct);
    default:
      return {};
  }
}

// The values behind the texts, for sorting. Each column keeps to one type, so that any two of its
// cells can be compared.
QVariant CompareTableModel::number(const leap::ComparedCall& call, int column) const {
  const auto& a = call.analysis;
  switch (column) {
    case MARK_COLUMN:
      // Sorting this column in descending order brings the marked call to the top.
      return marked_ && &calls_[*marked_] == &call ? 1 : 0;
    case EXPIRATION_COLUMN:
      return QString::fromStdString(call.expiration);
    case STRIKE_COLUMN:
      return call.strike;
    case DTE_COLUMN:
      return call.dte;
    case PREMIUM_COLUMN:
      return call.premium;
    case DELTA_COLUMN:
      return delta_per_contract(call);
    case EXTRINSIC_COLUMN:
      return a.extrinsic_per_month;
    case BREAKEVEN_COLUMN:
      return a.breakeven_move_pct;
    case PROBABILITY_COLUMN:
      return a.probability_of_profit;
    case LEVERAGE_COLUMN:
      return a.leverage;
    case OPEN_INTEREST_COLUMN:
      // An unknown open interest sorts below a true 0, and an unknown spread, as infinity, above
      // every known one. Missing figures thus stand at the unfavourable end of either column.
      return call.open_interest ? static_cast<double>(*call.open_interest) : -1.0;
    case SPREAD_COLUMN:
      return call.spread_pct.value_or(std::numeric_limits<double>::infinity());
    default:
      return {};
  }
}

QVariant CompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COMPARE_COLUMNS) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(HEADINGS[section].text);
  if (role != Qt::ToolTipRole) return {};
  const QString tip = QString::fromUtf8(HEADINGS[section].tip);
  // The limits of the liquidity rule, from the rule itself.
  if (section == OPEN_INTEREST_COLUMN) return tip.arg(THIN_OPEN_INTEREST);
  // Only the %1 is replaced; the percent sign after it stays, so a limit of 10 reads "Above 10%".
  if (section == SPREAD_COLUMN) return tip.arg(WIDE_SPREAD_PCT);
  return tip;
}

}  // namespace leap_desktop

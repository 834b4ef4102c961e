#include "leap_desktop/compare_leaps_tab.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/figure_text.hpp"

namespace leap_desktop {
namespace {

const QString ALL_EXPIRATIONS = QStringLiteral("All expirations");
const QString MARK = QStringLiteral("\u2605");
const QString MARK_TIP =
    QStringLiteral("Lowest time value per month among calls with delta \u2265 0.70");

// Where the row's values are kept for the filter, on the expiration cell.
constexpr int DELTA_ROLE = Qt::UserRole + 2;
constexpr int STRIKE_ROLE = Qt::UserRole + 3;

double delta_per_contract(const leap::ComparedCall& call) {
  return call.analysis.delta / leap::SHARES_PER_CONTRACT;
}

QStandardItem* cell(const QString& text, const QVariant& number) {
  auto* item = new QStandardItem(text);
  item->setData(number, SORT_ROLE);
  item->setEditable(false);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

// Rows inside the delta range and of the chosen expiration.
class CompareFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void set_limits(double min_delta, double max_delta, QString expiration) {
    min_delta_ = min_delta;
    max_delta_ = max_delta;
    expiration_ = std::move(expiration);
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QModelIndex key = sourceModel()->index(row, EXPIRATION_COLUMN, parent);
    const double delta = key.data(DELTA_ROLE).toDouble();
    // Shown deltas have two decimals: a row that reads 0.70 passes a minimum of 0.70.
    const double shown = std::round(delta * 100.0) / 100.0;
    if (shown < min_delta_ - 1e-9 || shown > max_delta_ + 1e-9) return false;
    return expiration_.isEmpty() || key.data(Qt::DisplayRole).toString() == expiration_;
  }

 private:
  double min_delta_ = 0.0;
  double max_delta_ = 1.0;
  QString expiration_;
};

CompareLeapsTab::CompareLeapsTab(Loader loader, QWidget* parent)
    : QWidget(parent),
      loader_(loader ? std::move(loader) : Loader([](const std::string& symbol) {
        return leap::compare_leaps(symbol);
      })),
      mailbox_(std::make_shared<CompletionMailbox>(this)) {
  status_ = new QLabel(QStringLiteral("Load a ticker to compare its LEAP calls."));
  status_->setObjectName(QStringLiteral("compareStatus"));
  status_->setWordWrap(true);
  busy_ = new QProgressBar;
  busy_->setObjectName(QStringLiteral("compareBusy"));
  busy_->setRange(0, 0);
  busy_->setTextVisible(false);
  busy_->setMaximumWidth(160);
  busy_->hide();

  const auto delta_box = [](const char* name, double value) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0.0, 1.0);
    box->setDecimals(2);
    box->setSingleStep(0.05);
    box->setValue(value);
    box->setToolTip(QStringLiteral("Delta per contract: 0.70 moves like 70 shares."));
    return box;
  };
  delta_min_ = delta_box("compareDeltaMin", 0.0);
  delta_max_ = delta_box("compareDeltaMax", 1.0);
  expiration_ = new QComboBox;
  expiration_->setObjectName(QStringLiteral("compareExpiration"));
  expiration_->addItem(ALL_EXPIRATIONS);
  expiration_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  model_ = new QStandardItemModel(0, COMPARE_COLUMNS, this);
  model_->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("Expiration"), QStringLiteral("DTE"), QStringLiteral("Strike"),
       QStringLiteral("Premium"), QStringLiteral("Delta"), QStringLiteral("Time value / month"),
       QStringLiteral("Breakeven move"), QStringLiteral("Chance of profit"),
       QStringLiteral("Leverage")});
  const QStringList header_tips = {
      MARK_TIP,
      QStringLiteral("The day the call expires."),
      QStringLiteral("Days from today to expiry."),
      QStringLiteral("The listed strike price."),
      QStringLiteral("The usable premium per share."),
      QStringLiteral("Delta per contract: 0.70 moves like 70 shares of stock."),
      QStringLiteral("Time value of one contract paid per month to expiry."),
      QStringLiteral("How far the stock must rise by expiry to break even."),
      QStringLiteral("The model's chance that the stock ends above the breakeven."),
      QStringLiteral("Dollars of stock exposure per dollar paid.")};
  for (int column = 0; column < COMPARE_COLUMNS; ++column) {
    model_->horizontalHeaderItem(column)->setToolTip(header_tips[column]);
  }
  filter_ = new CompareFilter(this);
  filter_->setSourceModel(model_);
  filter_->setSortRole(SORT_ROLE);

  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("compareTable"));
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->sortByColumn(EXPIRATION_COLUMN, Qt::AscendingOrder);

  auto* top = new QHBoxLayout;
  top->addWidget(status_, 1);
  top->addWidget(busy_);
  auto* filters = new QHBoxLayout;
  // Short, so the tab fits the narrowest window; the boxes' tooltips say what delta means here.
  filters->addWidget(new QLabel(QStringLiteral("Delta from")));
  filters->addWidget(delta_min_);
  filters->addWidget(new QLabel(QStringLiteral("to")));
  filters->addWidget(delta_max_);
  filters->addSpacing(16);
  filters->addWidget(expiration_);
  filters->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addLayout(filters);
  layout->addWidget(table_, 1);

  const auto refilter = [this] {
    const QString chosen =
        expiration_->currentIndex() <= 0 ? QString() : expiration_->currentData().toString();
    filter_->set_limits(delta_min_->value(), delta_max_->value(), chosen);
  };
  connect(delta_min_, &QDoubleSpinBox::valueChanged, this, refilter);
  connect(delta_max_, &QDoubleSpinBox::valueChanged, this, refilter);
  connect(expiration_, &QComboBox::currentIndexChanged, this, refilter);
  connect(table_, &QTableView::doubleClicked, this, &CompareLeapsTab::row_activated);
}

CompareLeapsTab::~CompareLeapsTab() {
  mailbox_->close();
}

void CompareLeapsTab::load(const QString& symbol) {
  const std::uint64_t generation = ++generation_;
  loading_ = true;
  comparison_.reset();
  marked_row_.reset();
  model_->removeRows(0, model_->rowCount());
  table_->setEnabled(false);
  status_->setText("Comparing LEAPs for $" + symbol.trimmed().toUpper() + "\u2026");
  busy_->show();
  run_detached(
      mailbox_, [load = loader_, symbol = symbol.toStdString()] { return load(symbol); },
      [this, generation](std::optional<leap::LeapComparison> result, std::exception_ptr error) {
        if (generation != generation_) return;
        if (!result) {
          result.emplace();
          result->message = failure_text(error);
        }
        show_comparison(std::move(*result));
      });
}

void CompareLeapsTab::show_comparison(leap::LeapComparison comparison) {
  loading_ = false;
  busy_->hide();
  table_->setEnabled(true);
  comparison_ = std::move(comparison);
  fill_table();
  const auto& c = *comparison_;
  if (!c.message.empty()) {
    status_->setText(QString::fromStdString(c.message));
  } else if (c.rows.empty()) {
    status_->setText("$" + QString::fromStdString(c.symbol) +
                     " lists no LEAP calls with a usable price near the money.");
  } else {
    std::set<std::string> expirations;
    for (const auto& row : c.rows) expirations.insert(row.expiration);
    status_->setText(
        QString::number(c.rows.size()) + " calls of $" + QString::fromStdString(c.symbol) + " in " +
        QString::number(expirations.size()) +
        (expirations.size() == 1 ? " expiration" : " expirations") + ", stock at " +
        money_text(c.current_price) + ". Double-click a row to use it." +
        (marked_row_ ? " " + MARK + " " + MARK_TIP.front().toLower() + MARK_TIP.mid(1) + "."
                     : QString()));
  }
  if (marked_row_) {
    // The marked call in view, wherever the sort puts it.
    const QModelIndex marked = filter_->mapFromSource(model_->index(*marked_row_, MARK_COLUMN));
    // After the view has laid out the new rows.
    QTimer::singleShot(0, table_, [table = table_, marked = QPersistentModelIndex(marked)] {
      if (marked.isValid()) table->scrollTo(marked, QAbstractItemView::PositionAtCenter);
    });
  }
  emit loaded();
}

void CompareLeapsTab::fill_table() {
  const auto& rows = comparison_->rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (delta_per_contract(rows[i]) < leap::STOCK_LIKE_DELTA) continue;
    if (!marked_row_ ||
        rows[i].analysis.extrinsic_per_month < rows[*marked_row_].analysis.extrinsic_per_month) {
      marked_row_ = int(i);
    }
  }

  const QString previous =
      expiration_->currentIndex() > 0 ? expiration_->currentData().toString() : QString();
  {
    const QSignalBlocker blocker(expiration_);
    expiration_->clear();
    expiration_->addItem(ALL_EXPIRATIONS);
    std::set<std::string> seen;
    for (const auto& row : rows) {
      if (!seen.insert(row.expiration).second) continue;
      const QString date = QString::fromStdString(row.expiration);
      expiration_->addItem(date + " (" + QString::number(row.dte) + " DTE)", date);
    }
    expiration_->setCurrentIndex(std::max(0, expiration_->findData(previous)));
  }

  model_->setRowCount(0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& call = rows[i];
    const auto& a = call.analysis;
    const double delta = delta_per_contract(call);
    auto* expiration = new QStandardItem(QString::fromStdString(call.expiration));
    expiration->setData(QString::fromStdString(call.expiration), SORT_ROLE);
    expiration->setData(delta, DELTA_ROLE);
    expiration->setData(call.strike, STRIKE_ROLE);
    expiration->setEditable(false);
    const bool marked = marked_row_ == int(i);
    QList<QStandardItem*> items{
        cell(marked ? MARK : QString(), marked ? 1 : 0),
        expiration,
        cell(QString::number(call.dte), call.dte),
        cell(money_text(call.strike), call.strike),
        cell(money_text(call.premium), call.premium),
        cell(number_text(delta, 2), delta),
        cell(money_text(a.extrinsic_per_month), a.extrinsic_per_month),
        cell(percent_text(a.breakeven_move_pct, 1, true), a.breakeven_move_pct),
        cell(percent_text(a.probability_of_profit * 100.0), a.probability_of_profit),
        cell(number_text(a.leverage, 1) + "\u00d7", a.leverage)};
    items[MARK_COLUMN]->setTextAlignment(Qt::AlignCenter);
    if (marked) {
      for (auto* item : items) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setBackground(QColor(255, 243, 196));
        item->setForeground(QColor(20, 20, 20));
        item->setToolTip(MARK_TIP);
      }
    }
    model_->appendRow(items);
  }
  const QString chosen =
      expiration_->currentIndex() <= 0 ? QString() : expiration_->currentData().toString();
  filter_->set_limits(delta_min_->value(), delta_max_->value(), chosen);
}

void CompareLeapsTab::row_activated(const QModelIndex& proxy_index) {
  if (!proxy_index.isValid()) return;
  const QModelIndex source = filter_->mapToSource(proxy_index);
  const QModelIndex key = model_->index(source.row(), EXPIRATION_COLUMN);
  emit callChosen(key.data(Qt::DisplayRole).toString(), key.data(STRIKE_ROLE).toDouble());
}

}  // namespace leap_desktop

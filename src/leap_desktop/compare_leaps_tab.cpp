/*
 * Compares the LEAP calls of one ticker in a table that can be sorted and filtered. load() runs
 * the loader as a background job, whose completion goes through show_comparison() and repeated
 * fill_step() calls to fill_done(), which enables the table and emits loaded(). The generation
 * number ties these steps together: load() and clear() raise it, and a completion or fill step
 * carrying an older number does nothing. Rows pass from the model through one filter to two views,
 * the table and a copy of its leading columns laid over its left edge. The two views share the
 * filter, the selection and the vertical scroll position, so a change in one shows in the other.
 */
#include "leap_desktop/compare_leaps_tab.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <leap/figures.hpp>
#include <set>

#include "leap_desktop/background_job.hpp"
#include "leap_desktop/display_text.hpp"
#include "leap_desktop/figure_text.hpp"
#include "leap_desktop/keyboard_road.hpp"

namespace leap_desktop {
namespace {

const QString ALL_EXPIRATIONS = QStringLiteral("All expirations");
const QString STOCK_LIKE_DELTA = QString::fromStdString(leap::stock_like_delta_text());
const QString MARK_NOTE =
    "\u2605 lowest time value per month among calls with delta \u2265 " + STOCK_LIKE_DELTA + ".";

// The columns that stay at the left when the table scrolls sideways.
constexpr int FIXED_COLUMNS = STRIKE_COLUMN + 1;
// Rows measured when the columns are fitted to their texts: enough to see the widest figures
// without reading every row of a large comparison.
constexpr int MEASURED_ROWS = 200;

// Room for the sort arrow in the sorted column only. Qt's header keeps that room in every
// column, which costs the table the width of two columns at 1280 pixels; a column that becomes
// the sorted one is widened for its arrow when needed.
class SortedColumnHeader final : public QHeaderView {
 public:
  explicit SortedColumnHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  // The base size is taken to include an arrow as wide as the section is high, plus one header
  // margin. With a height of 24 and a margin of 4, a column that is not the sorted one gives back
  // 28 pixels.
  QSize sectionSizeFromContents(int logical_index) const override {
    QSize size = QHeaderView::sectionSizeFromContents(logical_index);
    if (isSortIndicatorShown() && logical_index != sortIndicatorSection()) {
      size.rwidth() -= size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    }
    return size;
  }
};

}  // namespace

// Rows inside the delta range and of the chosen expiration. The delta compared is the one
// shown, the same figure leap::stock_like_pick compares, so the filter and the mark agree.
class CompareFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // Stores all three limits before the one invalidateFilter(), so the rows are tested once against
  // a consistent set. An empty `expiration` lets every date through.
  void set_limits(double min_delta, double max_delta, QString expiration) {
    min_delta_ = min_delta;
    max_delta_ = max_delta;
    expiration_ = std::move(expiration);
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const QModelIndex key = sourceModel()->index(row, EXPIRATION_COLUMN, parent);
    const double shown = key.data(SHOWN_DELTA_ROLE).toDouble();
    // Both bounds are inclusive. The 1e-9 absorbs binary rounding: a shown delta of 0.80 held as
    // slightly less than the box's 0.80 stays in, while 0.79 is still left out. A lower bound
    // above the upper one, such as 0.90 to 0.50, lets no row through.
    if (shown < min_delta_ - 1e-9 || shown > max_delta_ + 1e-9) return false;
    return expiration_.isEmpty() || key.data(EXPIRATION_ROLE).toString() == expiration_;
  }

 private:
  double min_delta_ = 0.0;
  double max_delta_ = 1.0;
  QString expiration_;
};

// An empty `loader` is replaced by leap::compare_leaps, so load() can call loader_ without testing
// it.
CompareLeapsTab::CompareLeapsTab(Loader loader, QWidget* parent)
    : QWidget(parent),
      loader_(loader ? std::move(loader)
                     : Loader([](const std::string& symbol, const leap::CompareOptions& options) {
                         return leap::compare_leaps(symbol, options);
                       })),
      mailbox_(std::make_shared<CompletionMailbox>(this)),
      slots_(std::make_shared<leap::ChainSlots>(MOST_CHAINS_IN_FLIGHT)) {
  status_ = new QLabel(QStringLiteral("Load a ticker to compare its LEAP calls."));
  status_->setObjectName(QStringLiteral("compare_status"));
  status_->setWordWrap(true);
  busy_ = new QProgressBar;
  busy_->setObjectName(QStringLiteral("compare_busy"));
  // An empty range makes Qt show a moving bar without a percentage; the length of a load is not
  // known beforehand.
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
    box->setToolTip("Delta per contract: " + STOCK_LIKE_DELTA + " moves like " +
                    QString::number(leap::STOCK_LIKE_DELTA * leap::SHARES_PER_CONTRACT) +
                    " shares.");
    return box;
  };
  delta_min_ = delta_box("compare_delta_min", 0.0);
  delta_max_ = delta_box("compare_delta_max", 1.0);
  expiration_ = new QComboBox;
  expiration_->setObjectName(QStringLiteral("compare_expiration"));
  expiration_->addItem(ALL_EXPIRATIONS);
  expiration_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  model_ = new CompareTableModel(this);
  filter_ = new CompareFilter(this);
  filter_->setSourceModel(model_);
  // Sorts by the figures behind the cells, not by their texts: as text, "100" would come before
  // "20".
  filter_->setSortRole(SORT_ROLE);

  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("compare_table"));
  // Comes before every setting and connection made on horizontalHeader(), since those belong to
  // the header object and would be lost with a header replaced later.
  table_->setHorizontalHeader(new SortedColumnHeader(table_));
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->verticalHeader()->hide();
  // Rows of one height: the view places thousands of them without measuring each.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setResizeContentsPrecision(MEASURED_ROWS);
  // Interactive sections take the widths spread_columns() sets and can still be dragged by hand;
  // with ResizeToContents, Qt would fix the widths itself.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->sortByColumn(EXPIRATION_COLUMN, Qt::AscendingOrder);
  table_->viewport()->installEventFilter(this);

  // The leading columns again, over the table's left edge: shown while the table scrolls
  // sideways, so that a row can always be told by its expiration and strike.
  fixed_ = new QTableView(table_);
  fixed_->setObjectName(QStringLiteral("compare_fixed_columns"));
  fixed_->setModel(filter_);
  // A selection model works only for views on the same model, and setModel() gives a view a new
  // one, so this has to follow setModel() on both views.
  fixed_->setSelectionModel(table_->selectionModel());
  fixed_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fixed_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on these columns leaves the keyboard with the table, which is the view that answers
  // Return.
  fixed_->setFocusPolicy(Qt::NoFocus);
  fixed_->setFrameShape(QFrame::NoFrame);
  fixed_->verticalHeader()->hide();
  fixed_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fixed_->horizontalHeader()->setSortIndicatorShown(true);
  // Set by hand because the table was sorted above, before sortIndicatorChanged was connected;
  // later changes arrive through that signal.
  fixed_->horizontalHeader()->setSortIndicator(EXPIRATION_COLUMN, Qt::AscendingOrder);
  fixed_->horizontalHeader()->setSectionsClickable(true);
  // The copy shares the whole model, so the columns past the fixed ones have to be hidden one by
  // one.
  for (int column = FIXED_COLUMNS; column < COMPARE_COLUMNS; ++column) {
    fixed_->setColumnHidden(column, true);
  }
  fixed_->hide();
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int width) {
            if (column < FIXED_COLUMNS) fixed_->setColumnWidth(column, width);
            place_fixed_columns();
          });
  connect(table_->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
          &CompareLeapsTab::place_fixed_columns);
  // The two connections form a ring that ends by itself: setValue() emits valueChanged only when
  // the value differs, so the answer to a scroll changes nothing and stops there.
  connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, table_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(),
          &QScrollBar::setValue);
  // Sorting is not enabled on the copy, so a click on its header is carried out on the table. The
  // current order is read from the table's header: a click on the column sorted ascending turns it
  // descending, the next click turns it back, and a click on another column starts ascending.
  connect(fixed_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    const auto* header = table_->horizontalHeader();
    const bool again = header->sortIndicatorSection() == column;
    table_->sortByColumn(column, again && header->sortIndicatorOrder() == Qt::AscendingOrder
                                     ? Qt::DescendingOrder
                                     : Qt::AscendingOrder);
  });
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            fixed_->horizontalHeader()->setSortIndicator(column, order);
            auto* header = table_->horizontalHeader();
            // The column is already the sorted one here, so its size hint includes the arrow. It
            // is only ever widened, so a column with room to spare keeps its width. Qt reports
            // column -1 when no column is sorted.
            if (column >= 0 && header->sectionSize(column) < header->sectionSizeHint(column)) {
              header->resizeSection(column, header->sectionSizeHint(column));
            }
          });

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

  connect(delta_min_, &QDoubleSpinBox::valueChanged, this, &CompareLeapsTab::refilter);
  connect(delta_max_, &QDoubleSpinBox::valueChanged, this, &CompareLeapsTab::refilter);
  connect(expiration_, &QComboBox::currentIndexChanged, this, &CompareLeapsTab::refilter);
  connect(table_, &QTableView::doubleClicked, this, &CompareLeapsTab::row_activated);
  connect(fixed_, &QTableView::doubleClicked, this, &CompareLeapsTab::row_activated);
  open_on_return(table_, [this](const QModelIndex& row) { row_activated(row); });
}

// Asks the running job to stop but does not wait for it. The job's options hold their own share of
// the chain slots, so these stay alive as long as the job needs them.
CompareLeapsTab::~CompareLeapsTab() {
  running_.request_stop();
  mailbox_->close();
}

// Counts over all loads, as they share one set of slots; chains still held by a load that was told
// to stop are included.
int CompareLeapsTab::chains_in_flight() const {
  return slots_->in_use();
}

// Replaces whatever load is under way. The expiration box is left alone until the result arrives,
// so that fill_expirations() can keep the user's choice if the new ticker lists the same date.
void CompareLeapsTab::load(const QString& symbol) {
  running_.request_stop();
  // A stop source stays stopped once asked, so each load needs a fresh one; with the old one the
  // new job would start already cancelled.
  running_ = std::stop_source();
  const std::uint64_t generation = ++generation_;
  loading_ = true;
  comparison_.reset();
  marked_row_.reset();
  model_->clear();
  table_->setEnabled(false);
  status_->setText("Comparing LEAPs for $" + normalized_symbol(symbol) + "\u2026");
  busy_->show();
  leap::CompareOptions options;
  options.stop = running_.get_token();
  options.chain_slots = slots_;
  // The job gets copies of the loader, the symbol and the options and touches no member of the
  // tab, which may be gone before the job ends. Only the completion uses `this`.
  run_detached(
      mailbox_,
      [load = loader_, symbol = symbol.toStdString(), options] { return load(symbol, options); },
      [this, generation](std::optional<leap::LeapComparison> result, std::exception_ptr error) {
        // If load 1 is still running when load 2 starts, its completion carries 1 against a
        // generation_ of 2 and is dropped, whichever of them finishes first.
        if (generation != generation_) return;
        // A failure becomes a comparison without rows whose message is the error's text, so it
        // takes the same path as a result and also ends with the table enabled and loaded()
        // emitted.
        if (!result) {
          result.emplace();
          result->message = failure_text(error);
        }
        show_comparison(std::move(*result));
      });
}

// Raising the generation also ends a fill in progress at its next step. comparison_ has to be
// empty before fill_expirations(), which then leaves only the entry for all dates. The table is
// enabled again because an interrupted load had disabled it.
void CompareLeapsTab::clear(const QString& reason) {
  running_.request_stop();
  ++generation_;  // a completion still on its way is dropped
  loading_ = false;
  comparison_.reset();
  marked_row_.reset();
  model_->clear();
  fill_expirations();
  busy_->hide();
  table_->setEnabled(true);
  status_->setText(reason);
}

// Changes the status line only; the rows stay, and a load in progress will write over the text.
void CompareLeapsTab::explain(const QString& why) {
  status_->setText(why);
}

void CompareLeapsTab::show_comparison(leap::LeapComparison comparison) {
  comparison_ = std::move(comparison);
  // The pick is an index into the comparison's rows. The model keeps them in the same order, so
  // the number also serves as the model's row, before sorting and filtering.
  const auto marked = leap::stock_like_pick(comparison_->rows);
  marked_row_.reset();
  if (marked) marked_row_ = static_cast<int>(*marked);
  // The model takes its own copy; the comparison stays for the window's questions.
  model_->reset(comparison_->rows, marked);
  fill_expirations();
  // Needed here because fill_expirations() blocks the box's signals, so the filter would otherwise
  // not hear of a changed choice.
  refilter();
  if (!comparison_->message.empty() && comparison_->rows.empty()) {
    status_->setText(QString::fromStdString(comparison_->message));
  } else {
    status_->setText(QStringLiteral("Filling the table\u2026"));
  }
  // The first step runs at once, so the first rows are in the table when this method returns.
  fill_step(generation_);
}

// Adds one step of rows, then lets the event loop run before the next.
void CompareLeapsTab::fill_step(std::uint64_t generation) {
  if (generation != generation_) return;
  const bool first = model_->rowCount() == 0;
  const bool more = model_->append_rows(ROWS_PER_STEP);
  // Widths are measured once, after the first step that brings rows, so later steps do not shift
  // the columns while the user looks on. The filter is set by then, so only rows it lets through
  // are measured.
  if (first && model_->rowCount() > 0) {
    table_->resizeColumnsToContents();
    fitted_widths_.clear();
    for (int column = 0; column < COMPARE_COLUMNS; ++column) {
      fitted_widths_.push_back(table_->columnWidth(column));
    }
    spread_columns();
  }
  if (more) {
    // With `this` as context, Qt drops the call if the tab is destroyed first.
    QTimer::singleShot(0, this, [this, generation] { fill_step(generation); });
    return;
  }
  fill_done();
}

// Runs once per load, after the last row is in, and needs comparison_ to be set.
void CompareLeapsTab::fill_done() {
  loading_ = false;
  busy_->hide();
  table_->setEnabled(true);
  const auto& c = *comparison_;
  // A message that came without rows is already on show and stays; the summary would replace the
  // reason with a general sentence.
  if (!c.rows.empty() || c.message.empty()) status_->setText(summary());
  if (marked_row_) {
    // If the filter hides the marked row, the mapped index is invalid and the table does not
    // scroll. The persistent index follows the row when the table is sorted again before the timer
    // fires, and turns invalid if the model is reset.
    const QModelIndex marked = filter_->mapFromSource(model_->index(*marked_row_, MARK_COLUMN));
    // After the view has laid out the new rows.
    QTimer::singleShot(0, table_, [table = table_, marked = QPersistentModelIndex(marked)] {
      if (marked.isValid()) table->scrollTo(marked, QAbstractItemView::PositionAtCenter);
    });
  }
  emit loaded();
}

QString CompareLeapsTab::summary() const {
  const auto& c = *comparison_;
  if (c.rows.empty()) {
    return "$" + QString::fromStdString(c.symbol) +
           " lists no LEAP calls with a usable price near the money.";
  }
  // A set counts each date once, whatever the order of the rows: five rows on two dates give "5
  // calls" in "2 expirations".
  std::set<std::string> expirations;
  for (const auto& row : c.rows) expirations.insert(row.expiration);
  QString text = QString::number(c.rows.size()) + " calls of $" + QString::fromStdString(c.symbol) +
                 " in " + QString::number(expirations.size()) +
                 (expirations.size() == 1 ? " expiration" : " expirations") + ", stock at " +
                 money_text(c.current_price) + ".";
  if (leap::is_partial(c)) text += " \u26A0 Partial: " + QString::fromStdString(c.message) + ".";
  text += " Double-click a row to use it.";
  if (marked_row_) text += " " + MARK_NOTE;
  // Which volatility the rows are valued at, when it is not the chain's everywhere.
  const auto solved = std::count_if(c.rows.begin(), c.rows.end(), [](const auto& row) {
    return row.quality && row.quality->model_iv_source == "solved";
  });
  const auto stale = std::count_if(c.rows.begin(), c.rows.end(),
                                   [](const auto& row) { return !leap::live_quote(row); });
  if (stale > 0) {
    text += " " + QString::number(stale) + " without a live quote are greyed.";
  }
  if (solved > 0) {
    text += " " + QString::number(solved) +
            " with no market volatility in the chain are valued at the one their premium implies.";
  }
  return text;
}

// Rebuilds the box from the comparison's rows and keeps the chosen date where it can. Entry 0
// carries no date and stands for all of them.
void CompareLeapsTab::fill_expirations() {
  const QString previous =
      expiration_->currentIndex() > 0 ? expiration_->currentData().toString() : QString();
  // Clearing and refilling changes the current index several times; unblocked, each change would
  // run refilter() on a half-filled box.
  const QSignalBlocker blocker(expiration_);
  expiration_->clear();
  expiration_->addItem(ALL_EXPIRATIONS);
  if (!comparison_) return;
  std::set<std::string> seen;
  for (const auto& row : comparison_->rows) {
    // The first row of each date adds its entry and supplies the days shown beside it; further
    // rows of that date are skipped.
    if (!seen.insert(row.expiration).second) continue;
    const QString date = QString::fromStdString(row.expiration);
    expiration_->addItem(date + " (" + QString::number(row.dte) + " DTE)", date);
  }
  // findData() returns -1 for a date that is no longer listed, which becomes 0, all expirations.
  expiration_->setCurrentIndex(std::max(0, expiration_->findData(previous)));
}

void CompareLeapsTab::refilter() {
  // Index 0 and Qt's -1 for no selection both give the empty string, which the filter reads as any
  // date.
  const QString chosen =
      expiration_->currentIndex() <= 0 ? QString() : expiration_->currentData().toString();
  filter_->set_limits(delta_min_->value(), delta_max_->value(), chosen);
}

// Both values are read through roles that answer alike for each column of a row, so a double-click
// anywhere in either view works.
void CompareLeapsTab::row_activated(const QModelIndex& proxy_index) {
  if (!proxy_index.isValid()) return;
  emit callChosen(proxy_index.data(EXPIRATION_ROLE).toString(),
                  proxy_index.data(STRIKE_ROLE).toDouble());
}

// The copied columns are a child of the table outside any layout, so nothing moves them unless
// this tab does.
void CompareLeapsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_fixed_columns();
}

bool CompareLeapsTab::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is watched rather than the tab because its width also changes when a vertical
  // scroll bar comes or goes. The event is only observed; the viewport still gets it.
  if (watched == table_->viewport() && event->type() == QEvent::Resize) spread_columns();
  return QWidget::eventFilter(watched, event);
}

// Columns at least as wide as their texts; a wider table gives each an equal share of the rest,
// so the figures use the tab's width rather than leaving it empty on the right.
void CompareLeapsTab::spread_columns() {
  // Nothing has been measured before the first rows. Each call starts from the fitted widths, not
  // the current ones, so repeated resizes do not add up; a width dragged by hand is lost at the
  // next resize.
  if (fitted_widths_.empty()) return;
  int fitted = 0;
  for (const int width : fitted_widths_) fitted += width;
  const int columns = static_cast<int>(fitted_widths_.size());
  const int extra = std::max(0, table_->viewport()->width() - fitted);
  for (int column = 0; column < columns; ++column) {
    // The remainder goes to the leading columns, one pixel each, so the shares add up exactly.
    // With 12 columns and 30 pixels to spare, the first 6 get 3 and the other 6 get 2.
    const int share = extra / columns + (column < extra % columns ? 1 : 0);
    table_->setColumnWidth(column, fitted_widths_[static_cast<std::size_t>(column)] + share);
  }
}

void CompareLeapsTab::place_fixed_columns() {
  // A maximum above 0 means the columns are wider than the viewport. Otherwise the table's own
  // leading columns are in sight and the copy is hidden.
  const bool scrolls = table_->horizontalScrollBar()->maximum() > 0;
  fixed_->setVisible(scrolls);
  if (!scrolls) return;
  int width = 0;
  for (int column = 0; column < FIXED_COLUMNS; ++column) width += table_->columnWidth(column);
  // Starts inside the table's frame and covers header and rows but not the horizontal scroll bar,
  // which has to stay within reach.
  fixed_->setGeometry(table_->frameWidth(), table_->frameWidth(), width,
                      table_->viewport()->height() + table_->horizontalHeader()->height());
}

}  // namespace leap_desktop

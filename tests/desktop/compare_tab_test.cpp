// The comparison tab: loading with a visible state, numeric sort, filters, the marked row and
// choosing a call.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "desktop_test_main.hpp"
#include "example_setups.hpp"
#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/liquidity.hpp"
#include "widget_fixture.hpp"

namespace leap_desktop::testing {
namespace {

// Two LEAP expirations of NVDA at 140.25, the later one dearer; the same open interest for a
// strike in both, none given for the 160s.
leap::testing::FakeSymbol nvda() {
  // These tests drive a real CompareLeapsTab against a fake market and check what a user would
  // see: texts, colours, tooltips, order, filters and geometry. A load finishes through the event
  // loop, so the tests start one, wait until loading() turns false or a signal arrives, and only
  // then read the table. Rows are read through the sort and filter proxy, so a row number means a
  // place on screen; mapToSource leads back to the comparison's own rows. Holding the market
  // freezes a load midway, and releasing it lets the answer through.
  leap::testing::FakeSymbol symbol;
  symbol.last_price = 140.25;
  const std::vector<std::array<double, 4>> calls = {{90, 55, 56, 0.50},  {100, 47, 48, 0.48},
                                                    {120, 34, 35, 0.47}, {140, 24, 25, 0.46},
                                                    {160, 17, 18, 0.45}, {200, 8, 9, 0.44}};
  // The keys are doubles looked up by exact match, which works because both tables write the same
  // literals. The strike 160 is left out on purpose: its rows are the ones expected to show a
  // dash.
  const std::map<double, double> open_interest = {
      {90, 2100}, {100, 40}, {120, 950}, {140, 5400}, {200, 300}};
  // The factor scales bid and ask alike, so the later $90 call is quoted 71.50 to 72.80 instead of
  // 55 to 56. The spread in percent of the midpoint stays the same, because the factor cancels
  // out.
  for (const auto& [days, dearer] : std::vector<std::pair<int, double>>{{400, 1.0}, {700, 1.3}}) {
    const std::string expiry = date_in(days);
    symbol.expirations.push_back(expiry);
    for (const auto& [strike, bid, ask, iv] : calls) {
      auto row = call_row(strike, bid * dearer, ask * dearer, iv);
      if (const auto open = open_interest.find(strike); open != open_interest.end()) {
        row.open_interest = open->second;
      }
      symbol.chains[expiry].push_back(row);
    }
  }
  return symbol;
}

}  // namespace

// Qt Test runs the private slots as tests, so a new test must be declared among them, while the
// helpers above stay outside that section. Names matter: init and cleanup run around each test,
// and a slot ending in _data supplies the rows for the test with the same name before the suffix.
class CompareTabTest : public QObject {
  Q_OBJECT

  std::shared_ptr<leap::testing::FakeMarketData> market_;
  // Some tests replace this tab with one that has its own loader. Pointers to widgets or models
  // taken from the earlier tab are dangling after that, so they have to be fetched again.
  std::unique_ptr<CompareLeapsTab> tab_;

  // Looked up afresh on each call, so it follows tab_ when a test replaces it. The table's model
  // has to be a QSortFilterProxyModel, as the cast gives null for another type.
  QSortFilterProxyModel* proxy() const {
    return qobject_cast<QSortFilterProxyModel*>(tab_->table()->model());
  }

  // Loads in lower case although the market knows the symbol as NVDA, so the tab's own normalising
  // is exercised too. Twelve rows are six strikes in each of two expirations; a change to the
  // fixture has to change this number and the row arithmetic in the tests below.
  void load_nvda() {
    tab_->load(QStringLiteral("nvda"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab_->loading(), 20000);
    QVERIFY(tab_->comparison() && tab_->comparison()->rows.size() == 12);
  }

 private slots:
  // Runs before each test and before each data row. The market is filled before the tab is
  // created, and the tab is shown because isVisible() on a child is false while its window is
  // hidden.
  void init() {
    market_ = install_fake_market();
    market_->set_symbol("NVDA", nvda());
    tab_ = std::make_unique<CompareLeapsTab>();
    tab_->resize(1000, 600);
    tab_->show();
  }

  void cleanup() { tab_.reset(); }

  void shows_progress_while_loading() {
    // The hold comes before the load, so the busy state can be checked however fast the worker is.
    // The leading space and lower case in the symbol must be gone from the status text.
    market_->hold();
    tab_->load(QStringLiteral(" nvda"));
    QCOMPARE(tab_->findChild<QLabel*>(QStringLiteral("compare_status"))->text(),
             QStringLiteral("Comparing LEAPs for $NVDA\u2026"));
    QVERIFY(tab_->findChild<QProgressBar*>(QStringLiteral("compare_busy"))->isVisible());
    QVERIFY(tab_->loading());
    market_->release_all();
    QTRY_VERIFY_WITH_TIMEOUT(!tab_->loading(), 20000);
    QVERIFY(!tab_->findChild<QProgressBar*>(QStringLiteral("compare_busy"))->isVisible());
    QCOMPARE(proxy()->rowCount(), 12);
  }

  void failure_shows_the_message() {
    // Only NVDA is registered by init, so this symbol leads to the not found path.
    tab_->load(QStringLiteral("ZZZZ"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab_->loading(), 20000);
    // The message is converted with an explicit length, so the conversion does not depend on a
    // terminating zero.
    QCOMPARE(tab_->findChild<QLabel*>(QStringLiteral("compare_status"))->text(),
             QString::fromUtf8(leap::TICKER_NOT_FOUND.data(), leap::TICKER_NOT_FOUND.size()));
    QCOMPARE(proxy()->rowCount(), 0);
  }

  void a_newer_load_replaces_one_still_running() {
    // With the market held, the first load cannot have finished when the second starts. The first
    // symbol is unknown, so if its late answer were taken, the tab would show a failure instead of
    // twelve rows.
    market_->hold();
    tab_->load(QStringLiteral("ZZZZ"));
    tab_->load(QStringLiteral("NVDA"));
    market_->release_all();
    QTRY_VERIFY_WITH_TIMEOUT(!tab_->loading(), 20000);
    QCOMPARE(tab_->comparison()->symbol, std::string("NVDA"));
    QCOMPARE(proxy()->rowCount(), 12);
  }

  // Makes one test row for each listed column, so a failure names the column and the others still
  // run.
  void sorts_by_number_data() {
    QTest::addColumn<int>("column");
    for (const int column : {DTE_COLUMN, STRIKE_COLUMN, PREMIUM_COLUMN, DELTA_COLUMN,
                             EXTRINSIC_COLUMN, BREAKEVEN_COLUMN, PROBABILITY_COLUMN,
                             LEVERAGE_COLUMN, OPEN_INTEREST_COLUMN, SPREAD_COLUMN}) {
      QTest::addRow("column %d", column) << column;
    }
  }

  void sorts_by_number() {
    QFETCH(int, column);
    load_nvda();
    for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      tab_->table()->sortByColumn(column, order);
      // The sorted column has room for its arrow.
      const auto* header = tab_->table()->horizontalHeader();
      QVERIFY(header->sectionSize(column) >= header->sectionSizeHint(column));
      // Comparing neighbours is enough to prove the whole order. Equality is allowed because
      // values repeat: every strike occurs once in each expiration.
      for (int row = 1; row < proxy()->rowCount(); ++row) {
        const double before = proxy()->index(row - 1, column).data(SORT_ROLE).toDouble();
        const double after = proxy()->index(row, column).data(SORT_ROLE).toDouble();
        QVERIFY2(order == Qt::AscendingOrder ? before <= after : before >= after,
                 qPrintable(QStringLiteral("row %1").arg(row)));
      }
    }
    // As text "$100.00" would come before "$90.00".
    tab_->table()->sortByColumn(STRIKE_COLUMN, Qt::AscendingOrder);
    QCOMPARE(proxy()->index(0, STRIKE_COLUMN).data().toString(), QStringLiteral("$90.00"));
    // Index 2 and not 1, because the two $90 calls, one for each expiration, fill the first two
    // rows.
    QCOMPARE(proxy()->index(2, STRIKE_COLUMN).data().toString(), QStringLiteral("$100.00"));

    // As text "2,100" would come before "300"; an open interest not given comes first.
    tab_->table()->sortByColumn(OPEN_INTEREST_COLUMN, Qt::AscendingOrder);
    QStringList shown;
    // Steps by two because both expirations carry the same open interest for a strike. The twelve
    // sorted rows are six equal pairs, and one of each pair is read.
    for (int row = 0; row < proxy()->rowCount(); row += 2) {
      shown << proxy()->index(row, OPEN_INTEREST_COLUMN).data().toString();
    }
    QCOMPARE(shown, QStringList({QStringLiteral("\u2014"), "40", "300", "950", "2,100", "5,400"}));
  }

  // The liquidity columns of the 400-day calls: spread (ask - bid) / midpoint, 1 / 55.5 for
  // the 90s; the 100s thin, the 200s' spread of 1 / 8.5 wide, the 90s the marked row.
  void marks_thin_and_wide_spread_rows_data() {
    QTest::addColumn<double>("strike");
    QTest::addColumn<QString>("open_interest");
    QTest::addColumn<QString>("spread");
    QTest::addColumn<bool>("thin");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QStringList>("tip");
    const QString star =
        QStringLiteral("Lowest time value per month among calls with delta \u2265 0.70");
    const QString thin = QStringLiteral(
        "Open interest is only 40: with so few contracts open the quote may be stale and a fill "
        "may land far from the midpoint.");
    const QString wide = QStringLiteral(
        "The spread is 11.8% of the premium: buying at the ask and selling at the bid loses that "
        "much before the stock moves at all.");
    QTest::newRow("marked, liquid") << 90.0 << "2,100"
                                    << "1.8%" << false << false << QStringList{star};
    // An open interest of 40 is below the limit of 100, so the row is thin. Its spread is 1 /
    // 47.5, or 2.1%, and is not wide.
    QTest::newRow("thin") << 100.0 << "40"
                          << "2.1%" << true << false << QStringList{thin};
    QTest::newRow("liquid") << 140.0 << "5,400"
                            << "4.1%" << false << false << QStringList{};
    // An open interest that is not given is not treated as zero: the cell shows a dash, with no
    // warning colour and no tooltip. The spread is 1 / 17.5, or 5.7%.
    QTest::newRow("not given") << 160.0 << "\u2014"
                               << "5.7%" << false << false << QStringList{};
    // 1 / 8.5 is 11.8%, above the limit of 10%. The open interest of 300 is enough, so only the
    // spread cell may be coloured.
    QTest::newRow("wide spread") << 200.0 << "300"
                                 << "11.8%" << false << true << QStringList{wide};
  }

  void marks_thin_and_wide_spread_rows() {
    QFETCH(double, strike);
    QFETCH(QString, open_interest);
    QFETCH(QString, spread);
    QFETCH(bool, thin);
    QFETCH(bool, wide);
    QFETCH(QStringList, tip);
    load_nvda();
    // The row is found by strike and expiration together, since each strike appears twice, and no
    // particular starting order is assumed. Without a match it stays -1 and the check below stops
    // the test.
    int found = -1;
    for (int row = 0; row < proxy()->rowCount(); ++row) {
      const QModelIndex cell = proxy()->index(row, STRIKE_COLUMN);
      if (cell.data(STRIKE_ROLE).toDouble() == strike &&
          cell.data(EXPIRATION_ROLE).toString().toStdString() == date_in(400)) {
        found = row;
      }
    }
    QVERIFY(found >= 0);
    const auto cell = [&](int column) { return proxy()->index(found, column); };
    QCOMPARE(cell(OPEN_INTEREST_COLUMN).data().toString(), open_interest);
    QCOMPARE(cell(SPREAD_COLUMN).data().toString(), spread);
    const QBrush warning(LIQUIDITY_WARNING_BACKGROUND);
    // Comparing the outcome with the flag checks both directions: the warning colour must be there
    // when expected and absent when not.
    QCOMPARE(cell(OPEN_INTEREST_COLUMN).data(Qt::BackgroundRole) == QVariant(warning), thin);
    QCOMPARE(cell(SPREAD_COLUMN).data(Qt::BackgroundRole) == QVariant(warning), wide);
    const QVariant warning_text{QBrush(LIQUIDITY_WARNING_TEXT)};
    QCOMPARE(cell(OPEN_INTEREST_COLUMN).data(Qt::ForegroundRole) == warning_text, thin);
    QCOMPARE(cell(SPREAD_COLUMN).data(Qt::ForegroundRole) == warning_text, wide);
    // The other figures keep their colours; every cell of the row says why.
    for (int column = 0; column < COMPARE_COLUMNS; ++column) {
      if (column != OPEN_INTEREST_COLUMN && column != SPREAD_COLUMN) {
        QVERIFY(cell(column).data(Qt::BackgroundRole) != QVariant(warning));
      }
      const QString shown = cell(column).data(Qt::ToolTipRole).toString();
      // Splitting an empty string gives a list with one empty entry, not an empty list, so a
      // missing tooltip is handled separately.
      QCOMPARE(shown.isEmpty() ? QStringList{} : shown.split('\n'), tip);
    }
  }

  void liquidity_headings_say_what_they_mean() {
    const auto* model = tab_->table()->model();
    QCOMPARE(model->headerData(OPEN_INTEREST_COLUMN, Qt::Horizontal).toString(),
             QStringLiteral("OI"));
    QCOMPARE(model->headerData(SPREAD_COLUMN, Qt::Horizontal).toString(), QStringLiteral("Spread"));
    QCOMPARE(model->headerData(OPEN_INTEREST_COLUMN, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Open interest: contracts open. Under 100, a quote may be stale and a "
                            "fill far from the midpoint."));
    QCOMPARE(model->headerData(SPREAD_COLUMN, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Spread: ask \u2212 bid in percent of the premium. Above 10%, a buyer "
                            "loses that much the moment the order fills."));
  }

  // Shown deltas of the fixture (from leap-cli's comparison of the same chains): 400 days
  // 0.88 0.84 0.74 0.63 0.52 0.33; 700 days 0.86 0.83 0.75 0.67 0.59 0.44.
  void filters_by_delta_and_expiration_data() {
    QTest::addColumn<double>("min_delta");
    QTest::addColumn<double>("max_delta");
    QTest::addColumn<int>("expiration");  // combo index; 0 is every expiration
    QTest::addColumn<int>("expected");
    QTest::newRow("all") << 0.0 << 1.0 << 0 << 12;
    QTest::newRow("deep in the money") << 0.80 << 1.0 << 0 << 4;
    QTest::newRow("middle band") << 0.55 << 0.75 << 0 << 5;
    // Both bounds are inclusive and apply to the delta as shown, to two decimals. The 0.74 of the
    // earlier expiration and the 0.75 of the later one both pass, which gives two rows.
    QTest::newRow("bounds as shown") << 0.74 << 0.75 << 0 << 2;
    QTest::newRow("later expiration") << 0.0 << 1.0 << 2 << 6;
    // Both filters apply together: of the earlier deltas, 0.88, 0.84, 0.74 and 0.63 reach 0.60.
    QTest::newRow("earlier, above 0.6") << 0.60 << 1.0 << 1 << 4;
    QTest::newRow("empty band") << 0.99 << 1.0 << 0 << 0;
  }

  void filters_by_delta_and_expiration() {
    QFETCH(double, min_delta);
    QFETCH(double, max_delta);
    QFETCH(int, expiration);
    QFETCH(int, expected);
    load_nvda();
    auto* combo = tab_->findChild<QComboBox*>(QStringLiteral("compare_expiration"));
    // One entry for all expirations plus one for each of the two in the fixture.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("All expirations"));
    tab_->findChild<QDoubleSpinBox*>(QStringLiteral("compare_delta_min"))->setValue(min_delta);
    tab_->findChild<QDoubleSpinBox*>(QStringLiteral("compare_delta_max"))->setValue(max_delta);
    combo->setCurrentIndex(expiration);
    // Read without waiting, so the filters must take effect as soon as their controls change.
    QCOMPARE(proxy()->rowCount(), expected);
    const QString wanted =
        expiration == 0 ? QString() : QString::fromStdString(date_in(expiration == 1 ? 400 : 700));
    for (int row = 0; row < proxy()->rowCount(); ++row) {
      if (!wanted.isEmpty()) QCOMPARE(proxy()->index(row, EXPIRATION_COLUMN).data(), wanted);
    }
  }

  // The $90 call of 400 days: $39.95 of time value a month at delta 0.88, the least of the
  // rows of delta 0.70 or more (leap-cli's comparison of the same chains).
  void marks_the_least_time_value_among_high_deltas() {
    load_nvda();
    QCOMPARE(tab_->marked_row(), std::optional<int>(0));
    int marks = 0;
    for (int row = 0; row < proxy()->rowCount(); ++row) {
      const QModelIndex mark = proxy()->index(row, MARK_COLUMN);
      if (mark.data().toString().isEmpty()) continue;
      // Counts through all rows instead of stopping at the first mark, so a second marked row
      // would fail the test.
      ++marks;
      QCOMPARE(proxy()->index(row, EXPIRATION_COLUMN).data().toString().toStdString(),
               date_in(400));
      QCOMPARE(proxy()->index(row, STRIKE_COLUMN).data().toString(), QStringLiteral("$90.00"));
      // The midpoint of 55.50 less the intrinsic value of 50.25 (140.25 - 90) leaves 5.25 a share,
      // or $525 for 100 shares. Spread over the roughly 13.14 months in 400 days, that is $39.95.
      // The $100 call comes to about $55 in the same way.
      QCOMPARE(proxy()->index(row, EXTRINSIC_COLUMN).data().toString(), QStringLiteral("$39.95"));
      QCOMPARE(proxy()->index(row, STRIKE_COLUMN).data(Qt::ToolTipRole).toString(),
               QStringLiteral("Lowest time value per month among calls with delta \u2265 0.70"));
      QVERIFY(proxy()->index(row, STRIKE_COLUMN).data(Qt::FontRole).value<QFont>().bold());
    }
    QCOMPARE(marks, 1);
  }

  // The table fills in slices with the event loop running between them, so the window stays
  // responsive however long the comparison (the time it takes is measured by a benchmark).
  void fills_a_capped_comparison_in_slices() {
    // Shared, so that the rows are copied on the worker, as a real comparison is made there.
    const auto big =
        std::make_shared<const leap::LeapComparison>(leap::testing::capped_comparison());
    // The loader passed in here answers in place of the market. The proxy has to be fetched after
    // this line, as the one from init goes away with its tab.
    tab_ = std::make_unique<CompareLeapsTab>(
        [big](const std::string&, const leap::CompareOptions&) { return *big; });
    tab_->resize(1000, 600);
    tab_->show();
    int loop_turns = 0;
    QTimer every_turn;
    // A timer with a zero interval fires as the event loop turns, so its count serves as a clock
    // for telling one turn from another.
    every_turn.setInterval(0);
    connect(&every_turn, &QTimer::timeout, [&] { ++loop_turns; });
    every_turn.start();
    std::vector<std::pair<int, int>> slices;  // rows inserted, loop turn it happened on
    // Connected before the load starts, otherwise the first slice could be missed.
    connect(proxy()->sourceModel(), &QAbstractItemModel::rowsInserted,
            [&](const QModelIndex&, int first, int last) {
              slices.emplace_back(last - first + 1, loop_turns);
            });
    // The spy must exist before the load as well, so that the signal is recorded whenever it
    // comes.
    QSignalSpy loaded(tab_.get(), &CompareLeapsTab::loaded);
    tab_->load(QStringLiteral("BIG"));
    QVERIFY(loaded.wait(20000));
    QCOMPARE(proxy()->rowCount(), int(leap::MAX_COMPARED_ROWS));
    // With a single slice the comparison of loop turns below would have nothing to compare.
    QVERIFY(slices.size() >= 2);
    for (std::size_t i = 0; i < slices.size(); ++i) {
      QVERIFY2(slices[i].first <= 100, qPrintable(QString::number(slices[i].first)));
      // A strictly higher count shows that the event loop ran between two slices. Equal counts
      // would mean that both were inserted without giving input or painting a chance.
      if (i > 0) QVERIFY2(slices[i].second > slices[i - 1].second, "two slices in one loop turn");
    }
  }

  void a_partial_comparison_says_so() {
    tab_ = std::make_unique<CompareLeapsTab>([](const std::string&, const leap::CompareOptions&) {
      auto partial = leap::testing::capped_comparison();
      partial.rows.resize(3);
      // The text has no full stop and no prefix; the tab adds the warning sign, the word Partial
      // and the closing stop.
      partial.message = "8 of 10 LEAP expirations read; 2 not answered in time";
      return partial;
    });
    tab_->load(QStringLiteral("BIG"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab_->loading(), 20000);
    QVERIFY(tab_->findChild<QLabel*>(QStringLiteral("compare_status"))
                ->text()
                .contains(QStringLiteral(
                    "\u26A0 Partial: 8 of 10 LEAP expirations read; 2 not answered in time.")));
    QCOMPARE(proxy()->rowCount(), 3);
  }

  void clearing_stops_the_load_and_says_why() {
    // Held so that the load is still waiting when the tab is cleared. It is released only
    // afterwards, so that a late answer really has the chance to arrive.
    market_->hold();
    tab_->load(QStringLiteral("NVDA"));
    tab_->clear(QStringLiteral("Cleared for $AAPL."));
    // Checked without running the event loop: clearing ends the loading state at once and does not
    // wait for the worker.
    QVERIFY(!tab_->loading());
    QCOMPARE(tab_->findChild<QLabel*>(QStringLiteral("compare_status"))->text(),
             QStringLiteral("Cleared for $AAPL."));
    market_->release_all();
    // The stopped load's answer never reaches the table.
    QTest::qWait(100);
    QCOMPARE(proxy()->rowCount(), 0);
    QVERIFY(!tab_->comparison());
  }

  // Expiration and strike stay at the left while the table scrolls sideways.
  void narrow_tables_keep_expiration_and_strike_in_view() {
    load_nvda();
    tab_->resize(380, 400);
    // Layout settles through the event loop, so the range of the scroll bar is polled and not read
    // once.
    QTRY_VERIFY(tab_->table()->horizontalScrollBar()->maximum() > 0);
    auto* fixed = tab_->findChild<QTableView*>(QStringLiteral("compare_fixed_columns"));
    QVERIFY(fixed->isVisible());
    for (int column = 0; column < COMPARE_COLUMNS; ++column) {
      // The overlay shows the columns up to and including the strike and hides the rest.
      QCOMPARE(fixed->isColumnHidden(column), column > STRIKE_COLUMN);
    }
    tab_->table()->horizontalScrollBar()->setValue(tab_->table()->horizontalScrollBar()->maximum());
    // Checked at the far end of the scroll range, where an overlay that moved with the content
    // would be displaced. Its place is just inside the table's frame.
    QCOMPARE(fixed->geometry().left(), tab_->table()->frameWidth());
    // The overlay lies over the same columns of the main table, so the widths have to agree for
    // the two to line up.
    QCOMPARE(fixed->columnWidth(STRIKE_COLUMN), tab_->table()->columnWidth(STRIKE_COLUMN));
    tab_->resize(1200, 400);
    // Once all columns fit there is nothing to scroll, and the overlay has to go.
    QTRY_VERIFY(!fixed->isVisible());
  }

  // A wide tab leaves no empty band right of the columns; a narrow one scrolls sideways with
  // each column at the width of its texts, which the wider tab never goes below.
  void columns_use_the_width_they_have() {
    load_nvda();
    QTableView* table = tab_->table();
    QHeaderView* header = table->horizontalHeader();
    // The narrow width is measured first, because these sizes are the lower limits that the wider
    // layouts are held to.
    tab_->resize(380, 400);
    QTRY_VERIFY(table->horizontalScrollBar()->maximum() > 0);
    std::vector<int> fitted;
    for (int column = 0; column < COMPARE_COLUMNS; ++column) {
      fitted.push_back(header->sectionSize(column));
    }
    // Goes wide and then back to a middle width, so the columns must also give up room they
    // gained, not just grow.
    for (const int width : {1800, 1000}) {
      tab_->resize(width, 500);
      QTRY_COMPARE(tab_->width(), width);
      // Lets layout work that is still queued finish before sizes are read; the tab's own width
      // can be right before the header has followed.
      QCoreApplication::processEvents();
      const int viewport = table->viewport()->width();
      // One pixel of difference is allowed for rounding when the width is shared out among the
      // columns.
      QVERIFY2(std::abs(header->length() - viewport) <= 1,
               qPrintable(QString("%1 of %2").arg(header->length()).arg(viewport)));
      for (int column = 0; column < COMPARE_COLUMNS; ++column) {
        QVERIFY(header->sectionSize(column) >= fitted[static_cast<std::size_t>(column)]);
      }
      QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    }
  }

  void double_click_chooses_that_call() {
    load_nvda();
    // Sorted in descending order so that places on screen differ from places in the comparison.
    // The top row is then a $200 call, and using the screen row as an index would pick the wrong
    // call.
    tab_->table()->sortByColumn(STRIKE_COLUMN, Qt::DescendingOrder);
    QSignalSpy chosen(tab_.get(), &CompareLeapsTab::callChosen);
    // The first row, one near the top and the last of the twelve; the last is a $90 call in this
    // order.
    for (const int row : {0, 3, 11}) {
      const QModelIndex index = proxy()->index(row, PREMIUM_COLUMN);
      // Maps the row on screen back to its place in the source model, which matches the order of
      // the comparison's rows.
      const auto& call = tab_->comparison()->rows[proxy()->mapToSource(index).row()];
      // The mouse events use viewport coordinates, so the row must be scrolled into view before
      // its rectangle is taken.
      tab_->table()->scrollTo(index);
      // A person's double-click: a click, then the second press arrives as a double-click.
      const QPoint at = tab_->table()->visualRect(index).center();
      QTest::mouseClick(tab_->table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(tab_->table()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      // Exactly one: the plain click before must not choose anything, and the double-click must
      // choose once.
      QCOMPARE(chosen.count(), 1);
      QCOMPARE(chosen.last().at(0).toString().toStdString(), call.expiration);
      QCOMPARE(chosen.last().at(1).toDouble(), call.strike);
      // Emptied so that the count of one holds for the next row too.
      chosen.clear();
    }
  }
};

}  // namespace leap_desktop::testing

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that include its meta-object code would be missing when linking.
LEAP_DESKTOP_TEST_MAIN(leap_desktop::testing::CompareTabTest)
#include "compare_tab_test.moc"

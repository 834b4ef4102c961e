// The Compare LEAPs tab with a comparison at the row cap: from load() to the table filled, with
// the longest pause of the UI thread meanwhile (a 2 ms timer's largest gap, as counter
// "longest_ui_gap_ms"; the idle gap on the same machine as "idle_gap_ms"), and a sort of the
// whole table by a number.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <example_setups.hpp>
#include <memory>

#include "leap_desktop/compare_leaps_tab.hpp"
#include "leap_desktop/compare_table_model.hpp"

namespace {

// Runs the event loop for `milliseconds` and gives the longest gap between two ticks of a 2 ms
// timer; `until` ends it early once it returns true.
template <typename Until>
qint64 longest_gap(int milliseconds, Until until) {
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setInterval(2);
  QEventLoop loop;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
    if (until()) loop.quit();
  });
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  clock.start();
  ticker.start();
  loop.exec();
  return longest;
}

std::shared_ptr<const leap::LeapComparison> capped() {
  static const auto comparison =
      std::make_shared<const leap::LeapComparison>(leap::testing::capped_comparison());
  return comparison;
}

void BM_FillCappedComparison(benchmark::State& state) {
  const auto big = capped();
  leap_desktop::CompareLeapsTab tab(
      [big](const std::string&, const leap::CompareOptions&) { return *big; });
  tab.resize(1000, 600);
  tab.show();
  const qint64 idle = longest_gap(300, [] { return false; });
  qint64 worst = 0;
  bool loaded = false;
  QObject::connect(&tab, &leap_desktop::CompareLeapsTab::loaded, [&] { loaded = true; });
  for (auto _ : state) {
    loaded = false;
    tab.load(QStringLiteral("BIG"));
    worst = std::max(worst, longest_gap(30000, [&] { return loaded; }));
    if (!loaded) state.SkipWithError("the table did not fill within 30 s");
  }
  state.counters["longest_ui_gap_ms"] = double(worst);
  state.counters["idle_gap_ms"] = double(idle);
}
BENCHMARK(BM_FillCappedComparison)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SortCappedComparison(benchmark::State& state) {
  const auto big = capped();
  leap_desktop::CompareLeapsTab tab(
      [big](const std::string&, const leap::CompareOptions&) { return *big; });
  tab.resize(1000, 600);
  tab.show();
  bool loaded = false;
  QObject::connect(&tab, &leap_desktop::CompareLeapsTab::loaded, [&] { loaded = true; });
  tab.load(QStringLiteral("BIG"));
  longest_gap(30000, [&] { return loaded; });
  if (!loaded) state.SkipWithError("the table did not fill within 30 s");
  bool descending = false;
  for (auto _ : state) {
    descending = !descending;
    tab.table()->sortByColumn(leap_desktop::EXTRINSIC_COLUMN,
                              descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}
BENCHMARK(BM_SortCappedComparison)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

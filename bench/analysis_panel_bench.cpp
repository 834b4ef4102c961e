// From a change of the Analysis tab's dividend-yield field to the tab painted at 760 x 600: the
// analysis, the payoff curves, the chart's series and axes replaced, and a paint of the panel.
//
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <example_setups.hpp>

#include "leap_desktop/analysis_panel.hpp"

namespace {

// From a dividend-yield change to the chart's new series (argument 0) or to the repainted tab (1).
void BM_DividendChange(benchmark::State& state) {
  const bool paint = state.range(0) != 0;
  leap_desktop::AnalysisPanel panel;
  panel.resize(760, 600);
  panel.show();
  panel.set_setup(leap::testing::demo_setup());
  QCoreApplication::processEvents();
  auto* dividend = panel.findChild<QDoubleSpinBox*>(QStringLiteral("analysis_dividend_yield"));
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 20;
    dividend->setValue(step * 0.25);
    if (paint) benchmark::DoNotOptimize(panel.grab());
  }
}
BENCHMARK(BM_DividendChange)
    ->ArgName("painted")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

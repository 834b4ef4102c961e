// From a change of the Analysis tab's dividend-yield field to the tab painted at 760 x 600: the
// analysis, the payoff curves, the chart's series and axes replaced, and a paint of the panel.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <example_setups.hpp>

#include "leap_desktop/analysis_panel.hpp"

namespace {

void BM_DividendChangeToPaintedAnalysis(benchmark::State& state) {
  leap_desktop::AnalysisPanel panel;
  panel.resize(760, 600);
  panel.show();
  panel.set_setup(leap::testing::demo_setup());
  QCoreApplication::processEvents();
  auto* dividend = panel.findChild<QDoubleSpinBox*>(QStringLiteral("analysisDividendYield"));
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 20;
    dividend->setValue(step * 0.25);
    benchmark::DoNotOptimize(panel.grab());
  }
}
BENCHMARK(BM_DividendChangeToPaintedAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same change up to the chart's new series, without painting.
void BM_DividendChangeRecompute(benchmark::State& state) {
  leap_desktop::AnalysisPanel panel;
  panel.resize(760, 600);
  panel.show();
  panel.set_setup(leap::testing::demo_setup());
  QCoreApplication::processEvents();
  auto* dividend = panel.findChild<QDoubleSpinBox*>(QStringLiteral("analysisDividendYield"));
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 20;
    dividend->setValue(step * 0.25);
  }
}
BENCHMARK(BM_DividendChangeRecompute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

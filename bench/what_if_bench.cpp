// From a change of the what-if volatility control to the new picture painted at 920 x 723, laid
// out for that size: the signal, the draw on the worker, the way back to the UI thread and a
// paint of the view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QSlider>
#include <example_setups.hpp>
#include <leap/leap.hpp>

#include "leap_common/dates.hpp"
#include "leap_desktop/profit_chart_view.hpp"
#include "leap_desktop/what_if_controls.hpp"

namespace {

void wait_for_newest(const leap_desktop::ProfitChartView& view) {
  while (view.shown_generation() != view.generation()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void BM_WhatIfChangeToPaintedPicture(benchmark::State& state) {
  leap_desktop::ProfitChartView view("Built by quillmere.example");
  leap_desktop::WhatIfControls controls;
  QObject::connect(&controls, &leap_desktop::WhatIfControls::whatIfChanged, &view,
                   &leap_desktop::ProfitChartView::set_what_if);
  const auto setup = leap::testing::demo_setup();
  view.resize(932, 735);
  view.show();
  // Room for the readout under the chart, so that the chart's room is 932 x 735, in which the
  // fit rules (12 pixels of margin) show it at 920 x 723.
  auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("profit_chart_scroll"));
  view.resize(932, 735 + view.height() - scroll->viewport()->height());
  QCoreApplication::processEvents();
  view.set_setup(setup);
  controls.set_setup(setup);
  wait_for_newest(view);
  if (view.picture().width() != 920 || view.picture().height() != 723) {
    state.SkipWithError("the view does not show the chart at 920 x 723");
    return;
  }
  auto* slider = controls.findChild<QSlider*>(QStringLiteral("what_if_volatility_slider"));
  const int renders = view.renders_started();
  int step = 0;
  for (auto _ : state) {
    step = step == 20 ? -20 : step + 1;
    slider->setValue(step);
    wait_for_newest(view);
    benchmark::DoNotOptimize(view.grab());
  }
  state.counters["draws_per_change"] =
      double(view.renders_started() - renders) / double(state.iterations());
}
BENCHMARK(BM_WhatIfChangeToPaintedPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

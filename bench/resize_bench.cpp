// Showing the chart in the window at a new size, as the chart view does at every change of its
// size: the PNG decode, the Lanczos scaling, the hand-over to the label, and all of it
// together through the chart view. The chart is 1840 x 1446; a label of 932 x 735 shows it at
// 920 x 723, one of 1852 x 1458 at its own size. Times are wall-clock: the Lanczos filters are
// built on a second thread while the rows are unfiltered.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <cstdint>
#include <leap_chart/leap_chart.hpp>
#include <vector>

#include "example_setups.hpp"
#include "leap_common/dates.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/chart_view_widget.hpp"
#include "leap_desktop/constants.hpp"

namespace {

using leap_desktop::chart_view::PixelSize;
using leap_desktop::chart_view::RgbImage;

const std::vector<std::uint8_t>& chart() {
  static const std::vector<std::uint8_t> png =
      leap_chart::build_profit_chart(leap::testing::demo_setup(), leap_desktop::BRAND);
  return png;
}

PixelSize label_size(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

PixelSize shown_size(const benchmark::State& state) {
  return leap_desktop::chart_view::fitted_size(
      {1840, 1446}, leap_desktop::chart_view::chart_box(label_size(state)));
}

void BM_Decode(benchmark::State& state) {
  for (auto _ : state) {
    RgbImage image = leap_desktop::chart_view::decode_png(chart());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["png_bytes"] = static_cast<double>(chart().size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Scale(benchmark::State& state) {
  const RgbImage image = leap_desktop::chart_view::decode_png(chart());
  const PixelSize target = shown_size(state);
  for (auto _ : state) {
    RgbImage scaled = leap_desktop::chart_view::scale_lanczos(image, target);
    benchmark::DoNotOptimize(scaled.pixels.data());
  }
}
BENCHMARK(BM_Scale)->Args({932, 735})->UseRealTime()->Unit(benchmark::kMillisecond);

// The scaled picture wrapped as a QImage, turned into a pixmap and set on a label.
void BM_HandOver(benchmark::State& state) {
  const RgbImage scaled = leap_desktop::chart_view::fit_chart(chart(), label_size(state));
  QLabel label;
  for (auto _ : state) {
    const QImage view(scaled.pixels.data(), scaled.width, scaled.height, scaled.width * 3,
                      QImage::Format_RGB888);
    QPixmap pixmap = QPixmap::fromImage(view);
    label.setPixmap(pixmap);
    benchmark::DoNotOptimize(pixmap.cacheKey());
  }
}
BENCHMARK(BM_HandOver)->Args({932, 735})->Args({1852, 1458})->Unit(benchmark::kMillisecond);

// Decode and scale: what the chart view library does.
void BM_FitChart(benchmark::State& state) {
  for (auto _ : state) {
    RgbImage shown = leap_desktop::chart_view::fit_chart(chart(), label_size(state));
    benchmark::DoNotOptimize(shown.pixels.data());
  }
}
BENCHMARK(BM_FitChart)
    ->Args({932, 735})
    ->Args({1852, 1458})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The window's chart view at a new size, decode to label.
void BM_ResizeChart(benchmark::State& state) {
  QWidget holder;  // a child's size changes at once, a window's when its platform says so
  holder.resize(2000, 1600);
  auto& view = *new leap_desktop::ChartView(&holder);
  view.set_chart(chart());
  holder.show();
  const QSize sizes[] = {QSize(label_size(state).width, label_size(state).height),
                         QSize(label_size(state).width, label_size(state).height - 1)};
  int next = 0;
  for (auto _ : state) {
    view.resize(sizes[next]);
    next = 1 - next;
    benchmark::DoNotOptimize(view.shown()->cacheKey());
  }
  const QSize shown = view.shown()->size();
  state.counters["shown_width"] = shown.width();
  state.counters["shown_height"] = shown.height();
}
BENCHMARK(BM_ResizeChart)
    ->Args({932, 735})
    ->Args({1000, 700})
    ->Args({924, 742})  // 912 x 717: a width that is a multiple of 16
    ->Args({1852, 1458})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  leap_desktop::chart_view::set_up_scaler();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

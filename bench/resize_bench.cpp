// Showing the chart in the window at a new size: the PNG decode, the Lanczos scaling, the
// hand-over to the screen, the whole rescale as the earlier label-based view did it on the UI
// thread at every size change, and the chart view of now, which lays the chart out anew for its
// box on a worker: what a size change costs the UI thread, and how long until the new picture
// shows and is painted.
// The chart is 1840 x 1446; a room of 932 x 735 shows it at 920 x 723, one of 1852 x 1458 at
// its own size. Times are wall-clock: the Lanczos filters are built on a second thread while
// the rows are unfiltered.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QThread>
#include <cstdint>
#include <leap_chart/leap_chart.hpp>
#include <vector>

#include "example_setups.hpp"
#include "leap_common/dates.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/constants.hpp"
#include "leap_desktop/profit_chart_view.hpp"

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

// What the earlier view did on the UI thread at every change of its size or position: decode
// and scale the PNG anew, and hand the picture to the label.
void BM_ResizeOnUiThreadBefore(benchmark::State& state) {
  QLabel label;
  for (auto _ : state) {
    const RgbImage scaled = leap_desktop::chart_view::fit_chart(chart(), label_size(state));
    const QImage view(scaled.pixels.data(), scaled.width, scaled.height, scaled.width * 3,
                      QImage::Format_RGB888);
    label.setPixmap(QPixmap::fromImage(view));
  }
}
BENCHMARK(BM_ResizeOnUiThreadBefore)
    ->Args({932, 735})
    ->Args({1000, 700})
    ->Args({1852, 1458})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A chart view with the calculated chart on show, its picture room `room`.
struct ShownView {
  explicit ShownView(QSize room) {
    holder.resize(2100, 1700);  // a child's size changes at once, a window's when its platform says
    view = new leap_desktop::ProfitChartView(std::string(leap_desktop::BRAND), &holder);
    holder.show();
    view->set_chart(std::make_shared<const std::vector<std::uint8_t>>(chart()),
                    leap::testing::demo_setup());
    margin = view->size() - view->findChild<QScrollArea*>()->size();
    resize(room);
    settle();
  }
  void resize(QSize room) {
    view->resize(room + margin);
    // The foot under the chart takes its height for the width: once more when that changed.
    const QSize now = view->findChild<QScrollArea*>()->size();
    if (now != room) {
      margin += room - now;
      view->resize(room + margin);
    }
  }
  // Runs the event loop until the newest picture is on show.
  bool settle() const {
    const QDeadlineTimer deadline(10'000);
    while (!(view->showing_held_png() && view->shown_generation() == view->generation())) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::usleep(50);
    }
    return true;
  }
  QWidget holder;
  leap_desktop::ProfitChartView* view = nullptr;
  QSize margin;
};

// What a change of size costs the UI thread now: asking for a picture.
void BM_ResizeOnUiThreadNow(benchmark::State& state) {
  const QSize room(label_size(state).width, label_size(state).height);
  ShownView shown(room);
  const QSize sizes[] = {room, room - QSize(0, 1)};
  int next = 1;
  for (auto _ : state) {
    shown.resize(sizes[next]);
    next = 1 - next;
  }
}
BENCHMARK(BM_ResizeOnUiThreadNow)
    ->Args({932, 735})
    ->Args({1000, 700})
    ->Args({1852, 1458})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// From a change of size to the new picture on show: the worker lays the chart out for it.
void BM_ResizeToPictureNow(benchmark::State& state) {
  const QSize room(label_size(state).width, label_size(state).height);
  ShownView shown(room);
  const QSize sizes[] = {room, room - QSize(0, 1)};
  int next = 1;
  for (auto _ : state) {
    shown.resize(sizes[next]);
    next = 1 - next;
    if (!shown.settle()) state.SkipWithError("no picture");
  }
  const QSize picture = shown.view->picture().size();
  state.counters["shown_width"] = picture.width();
  state.counters["shown_height"] = picture.height();
}
BENCHMARK(BM_ResizeToPictureNow)
    ->Args({932, 735})
    ->Args({1000, 700})
    ->Args({924, 742})  // 912 x 717: a width that is a multiple of 16
    ->Args({1852, 1458})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// From a change of size to the fitted chart, laid out anew for its box, painted on screen: the
// rooms the chart gets in windows of 980 x 680, 1280 x 820 and 1920 x 1080.
void BM_ResizeToPaintedChart(benchmark::State& state) {
  const QSize room(label_size(state).width, label_size(state).height);
  ShownView shown(room);
  const QSize sizes[] = {room, room - QSize(0, 1)};
  int next = 1;
  for (auto _ : state) {
    shown.resize(sizes[next]);
    next = 1 - next;
    if (!shown.settle()) state.SkipWithError("no picture");
    benchmark::DoNotOptimize(shown.view->grab());
  }
  const QSize picture = shown.view->picture().size();
  state.counters["shown_width"] = picture.width();
  state.counters["shown_height"] = picture.height();
}
BENCHMARK(BM_ResizeToPaintedChart)
    ->Args({417, 330})
    ->Args({674, 532})
    ->Args({969, 764})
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

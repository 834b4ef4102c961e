// The profit chart end to end and by stage (grid, drawing, encoding), and the encoder's
// alternatives measured on the same canvas. "png_bytes" is the size of the file each one writes.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <leap_chart/leap_chart.hpp>
#include <leap_chart/profit_picture.hpp>
#include <string>
#include <vector>

#include "chart_fixtures.hpp"
#include "leap_chart_detail/chart.hpp"
#include "leap_chart_detail/png_encoder.hpp"

namespace {

using leap_chart::DeflateSettings;

using leap_chart::testing::at_the_money_example;
using leap_chart::testing::long_dated_setup;
// A fixed day, so the grid and the drawing get the same input on every run.
const leap_chart::Date kToday = leap_chart::testing::EXAMPLE_TODAY;

// Argument 0 is the at-the-money example and any other the long-dated one; label() must keep the
// same split, or results would carry the wrong name.
leap::LeapSetup setup_for(int index) {
  return index == 0 ? at_the_money_example() : long_dated_setup();
}

void label(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "at the money, 365 days" : "700 days, 7 contracts");
}

void BM_BuildProfitChart(benchmark::State& state) {
  const leap::LeapSetup setup = setup_for(static_cast<int>(state.range(0)));
  // Lives outside the loop because the counter is set after it; it ends with the size from the
  // last iteration.
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> png = leap_chart::build_profit_chart(setup);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  label(state);
}
BENCHMARK(BM_BuildProfitChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times the grid's calculation alone, with no drawing or encoding.
void BM_Grid(benchmark::State& state) {
  const leap::LeapSetup setup = setup_for(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    leap_chart::ProfitGrid grid = leap_chart::_profit_grid(setup, kToday);
    benchmark::DoNotOptimize(grid.profits.data());
  }
  label(state);
}
BENCHMARK(BM_Grid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fonts are looked up, loaded and drawn here, as in every chart.
void BM_Draw(benchmark::State& state) {
  const leap::LeapSetup setup = setup_for(static_cast<int>(state.range(0)));
  // Calculated once before the loop, so the time below is that of the fonts and the drawing.
  const leap_chart::ProfitGrid grid = leap_chart::_profit_grid(setup, kToday);
  for (auto _ : state) {
    const leap_chart::FontFinder fonts = leap_chart::_system_font_finder();
    leap_chart::Canvas canvas =
        leap_chart::_draw_chart(setup, leap_chart::DEFAULT_BRANDING, grid, fonts);
    benchmark::DoNotOptimize(canvas.pixels().data);
  }
  label(state);
}
BENCHMARK(BM_Draw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Gives the encoder runs a finished picture, made before their timed loops start.
leap_chart::Canvas drawn_canvas(int index) {
  const leap::LeapSetup setup = setup_for(index);
  return leap_chart::_draw_chart(setup, leap_chart::DEFAULT_BRANDING,
                                 leap_chart::_profit_grid(setup, kToday),
                                 leap_chart::_system_font_finder());
}

// Encodes one unchanged canvas over and over, so time and png_bytes of two settings can be
// compared directly. The canvas stays in scope for as long as its pixel view is used.
void run_encoder(benchmark::State& state, const DeflateSettings& settings) {
  leap_chart::Canvas canvas = drawn_canvas(static_cast<int>(state.range(0)));
  const leap_chart::PixelView pixels = canvas.pixels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> png = leap_chart::_encode_png(pixels, settings);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  label(state);
}

// The default settings, as the baseline for the alternatives below.
void BM_Encode(benchmark::State& state) {
  run_encoder(state, DeflateSettings{});
}
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The alternatives, on the worked example.
DeflateSettings level(int zlib_level, int repeat_run = DeflateSettings{}.repeat_run) {
  DeflateSettings settings;
  settings.level = zlib_level;
  // Clears all four, so no tuning from the defaults is carried over to another level; tuned()
  // fills them in again.
  settings.good_length = settings.max_lazy = settings.nice_length = settings.max_chain = 0;
  // Stays at the default unless given, so level(9) and level(9, kNoJoin) differ in this field
  // only.
  settings.repeat_run = repeat_run;
  return settings;
}

// The last four arguments come in the order of zlib's deflateTune: tuned(2, 4, 64, 258, 32) is
// level 2 with good_length 4, max_lazy 64, nice_length 258 and max_chain 32.
DeflateSettings tuned(int zlib_level, int good, int lazy, int nice, int chain) {
  DeflateSettings settings = level(zlib_level);
  settings.good_length = good;
  settings.max_lazy = lazy;
  settings.nice_length = nice;
  settings.max_chain = chain;
  return settings;
}

// 1,073,741,824, far more than the rows of a chart, and still within a 32-bit int.
constexpr int kNoJoin = 1 << 30;

// The captured settings follow the state as second argument. Arg(0) is still needed, since
// run_encoder reads state.range(0) to pick the setup.
BENCHMARK_CAPTURE(run_encoder, level1, level(1))->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, level3, level(3))->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, level6, level(6))->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, level9, level(9))->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, level9_no_joined_runs, level(9, kNoJoin))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, level3_no_joined_runs, level(3, kNoJoin))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
// zlib matches greedily at levels 1 to 3 and lazily from 4 up, hence level 2 here and 9 for the
// lazy runs. 258 is the longest match deflate can express. Within each pair only the chain length
// changes.
BENCHMARK_CAPTURE(run_encoder, greedy_chain32, tuned(2, 4, 64, 258, 32))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, greedy_chain128, tuned(2, 4, 64, 258, 128))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, lazy_chain64, tuned(9, 8, 258, 258, 64))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_encoder, lazy_chain256, tuned(9, 8, 258, 258, 256))
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// libpng's own row writer: every row through deflate, with its row filters.
struct LibpngOutput {
  std::vector<std::uint8_t> bytes;
};

// libpng's write callback. It is called once for each piece of the file, so the data is added at
// the end; the output comes back through the pointer given to png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<LibpngOutput*>(png_get_io_ptr(png));
  output->bytes.insert(output->bytes.end(), data, data + length);
}

// Returns the whole PNG file in memory, or an empty vector when libpng reports an error.
std::vector<std::uint8_t> encode_with_libpng(const leap_chart::PixelView& pixels, int filters,
                                             int zlib_level, int strategy) {
  LibpngOutput output;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp first returns 0. An error in a later libpng call jumps back here with a nonzero value,
  // so this must stand before those calls. png and info do not change afterwards, so both can
  // still be freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &output, append, nullptr);
  png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A mask of the filters allowed: with several set, libpng chooses one for each row, while a
  // single one spares it the choice.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_set_compression_level(png, zlib_level);
  png_set_compression_strategy(png, strategy);
  // 9 is the most memory deflate can use for its state. The 1 MiB buffer lets the compressed data
  // reach append in large pieces.
  png_set_compression_mem_level(png, 9);
  png_set_compression_buffer_size(png, 1 << 20);
  png_write_info(png, info);
  // cairo's pixels are native-endian 0x00RRGGBB words: BGRX in memory on little-endian machines.
  png_set_bgr(png);
  // When writing, a filler after the colours means that the fourth byte of each pixel is dropped:
  // four bytes in memory become three in the file, as the RGB header promises.
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < pixels.height; ++y) {
    // Rows start a stride apart, which may be more than the width of the pixels. libpng works on
    // its own copy of the row, so the cast does not lead to a change of the canvas.
    png_write_row(png,
                  const_cast<png_bytep>(pixels.data + static_cast<std::size_t>(y) * pixels.stride));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return output.bytes;
}

// Uses the picture of the Arg(0) encoder runs, so its figures compare with theirs. Creating and
// freeing libpng's structures is part of each iteration.
void BM_Libpng(benchmark::State& state, int filters, int zlib_level, int strategy) {
  leap_chart::Canvas canvas = drawn_canvas(0);
  const leap_chart::PixelView pixels = canvas.pixels();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> png = encode_with_libpng(pixels, filters, zlib_level, strategy);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
// The first three runs differ in the deflate strategy alone, the next three in the row filter, and
// the last two try lower levels.
BENCHMARK_CAPTURE(BM_Libpng, all_filters_level9, PNG_ALL_FILTERS, 9, Z_DEFAULT_STRATEGY)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, all_filters_level9_filtered, PNG_ALL_FILTERS, 9, Z_FILTERED)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, all_filters_rle, PNG_ALL_FILTERS, 9, Z_RLE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, paeth_level9, PNG_FILTER_PAETH, 9, Z_DEFAULT_STRATEGY)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, up_level9, PNG_FILTER_UP, 9, Z_DEFAULT_STRATEGY)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, none_level9, PNG_FILTER_NONE, 9, Z_DEFAULT_STRATEGY)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, none_level6, PNG_FILTER_NONE, 6, Z_DEFAULT_STRATEGY)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, all_filters_level1, PNG_ALL_FILTERS, 1, Z_DEFAULT_STRATEGY)
    ->Unit(benchmark::kMillisecond);

// A what-if redraw as the desktop asks for it: a new volatility each time, drawn straight to
// pixels at the scale given in hundredths (50: the 920 x 723 view), with the grid, no PNG.
void BM_RenderWhatIf(benchmark::State& state) {
  const leap::LeapSetup setup = setup_for(0);
  const double scale = static_cast<double>(state.range(0)) / 100.0;
  leap_chart::render_profit_picture(setup, {}, scale);  // fonts are loaded once per process
  double volatility = 20.0;
  for (auto _ : state) {
    volatility = volatility >= 60.0 ? 20.0 : volatility + 0.5;
    leap_chart::ProfitPicture picture = leap_chart::render_profit_picture(
        setup, {.implied_vol = volatility, .date_line = 100, .dividend_yield = {}}, scale);
    benchmark::DoNotOptimize(picture.image.rgb.data());
  }
  state.SetLabel("$150 at-the-money call, 365 days; new IV and a date line each time");
}
BENCHMARK(BM_RenderWhatIf)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include "lanczos.hpp"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <mutex>
#include <stdexcept>

namespace leap_desktop {
namespace {

// For target widths that are multiples of 16, libswscale picks an AVX2 horizontal scaler that
// fetches its pixels with gather instructions, which processors carrying the fix for the
// gather-data-sampling flaw run slowly: 2.5 times the time of its SSSE3 scaler here, turning a
// smooth resize into a stutter at every sixteenth width. FFmpeg only takes the processor's
// features for the whole process, which uses it for nothing else.
void avoid_gathering_scaler() {
  static std::once_flag once;
  std::call_once(once, [] { av_force_cpu_flags(av_get_cpu_flags() & ~AV_CPU_FLAG_AVX2); });
}

}  // namespace

PlanarLanczos::PlanarLanczos(PixelSize from, PixelSize to) : from_(from), to_(to) {
  avoid_gathering_scaler();
  const double lobes[2] = {LANCZOS_LOBES, 0.0};
  context_ =
      sws_getContext(from.width, from.height, AV_PIX_FMT_YUV444P, to.width, to.height,
                     AV_PIX_FMT_YUV444P, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, lobes);
  if (context_ == nullptr) throw std::runtime_error("cannot scale the chart image");
  scaled_.reset(new std::uint8_t[std::size_t(to.width) * std::size_t(to.height) * 3]);
}

PlanarLanczos::~PlanarLanczos() {
  sws_freeContext(context_);
}

void PlanarLanczos::scale_band(const std::array<const std::uint8_t*, 3>& planes, int first,
                               int rows) {
  const std::size_t plane = std::size_t(to_.width) * std::size_t(to_.height);
  const int in_strides[4] = {from_.width, from_.width, from_.width, 0};
  std::uint8_t* const out[4] = {scaled_.get(), scaled_.get() + plane, scaled_.get() + 2 * plane,
                                nullptr};
  const int out_strides[4] = {to_.width, to_.width, to_.width, 0};
  const std::uint8_t* const in[4] = {planes[0], planes[1], planes[2], nullptr};
  sws_scale(context_, in, in_strides, first, rows, out, out_strides);
}

RgbImage PlanarLanczos::result() const {
  const std::size_t plane = std::size_t(to_.width) * std::size_t(to_.height);
  const std::size_t row_bytes = std::size_t(to_.width) * 3;
  RgbImage image{to_.width, to_.height, {}};
  // Appended row by row rather than zero-filled first: a pass less over the picture.
  image.pixels.reserve(plane * 3);
  std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[row_bytes]);
  for (int y = 0; y < to_.height; ++y) {
    const std::size_t at = std::size_t(y) * std::size_t(to_.width);
    join_rgb(scaled_.get() + at, scaled_.get() + plane + at, scaled_.get() + 2 * plane + at,
             to_.width, row.get());
    image.pixels.insert(image.pixels.end(), row.get(), row.get() + row_bytes);
  }
  return image;
}

// One build for each instruction set, chosen when the program loads: without SSSE3's byte
// shuffles these loops run three times slower.
__attribute__((target_clones("avx2", "ssse3", "default"))) void split_rgb(const std::uint8_t* rgb,
                                                                          int width,
                                                                          std::uint8_t* red,
                                                                          std::uint8_t* green,
                                                                          std::uint8_t* blue) {
  for (int x = 0; x < width; ++x) {
    red[x] = rgb[3 * x];
    green[x] = rgb[3 * x + 1];
    blue[x] = rgb[3 * x + 2];
  }
}

__attribute__((target_clones("avx2", "ssse3", "default"))) void join_rgb(const std::uint8_t* red,
                                                                         const std::uint8_t* green,
                                                                         const std::uint8_t* blue,
                                                                         int width,
                                                                         std::uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    rgb[3 * x] = red[x];
    rgb[3 * x + 1] = green[x];
    rgb[3 * x + 2] = blue[x];
  }
}

}  // namespace leap_desktop

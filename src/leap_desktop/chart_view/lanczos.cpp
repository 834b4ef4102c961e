#include "leap_desktop/chart_view/lanczos.hpp"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <stdexcept>

namespace leap_desktop::chart_view {
namespace {

void keep_memory(void*, std::uint8_t*) {}

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

// Three planes in one block of memory that stays ours, as a frame libswscale can take.
Frame planar_frame(std::uint8_t* planes, PixelSize size) {
  Frame frame(av_frame_alloc());
  const std::size_t plane = std::size_t(size.width) * std::size_t(size.height);
  if (frame) frame->buf[0] = av_buffer_create(planes, plane * 3, keep_memory, nullptr, 0);
  if (!frame || !frame->buf[0]) throw std::bad_alloc();
  frame->format = AV_PIX_FMT_YUV444P;
  frame->width = size.width;
  frame->height = size.height;
  for (int i = 0; i < 3; ++i) {
    frame->data[i] = planes + plane * i;
    frame->linesize[i] = size.width;
  }
  return frame;
}

}  // namespace

PlanarLanczos::PlanarLanczos(PixelSize from, PixelSize to) : from_(from), to_(to) {
  const double lobes[2] = {LANCZOS_LOBES, 0.0};
  context_ =
      sws_getContext(from.width, from.height, AV_PIX_FMT_YUV444P, to.width, to.height,
                     AV_PIX_FMT_YUV444P, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, lobes);
  if (context_ == nullptr) throw std::runtime_error("cannot scale the chart image");
}

PlanarLanczos::~PlanarLanczos() {
  sws_freeContext(context_);
}

void PlanarLanczos::scale_rows(std::uint8_t* planes, int first, int rows, std::uint8_t* scaled) {
  const Frame source = planar_frame(planes, from_);
  const Frame target = planar_frame(scaled, to_);
  int result = sws_frame_start(context_, target.get(), source.get());
  if (result >= 0) result = sws_send_slice(context_, 0, static_cast<unsigned>(from_.height));
  if (result >= 0) {
    result = sws_receive_slice(context_, static_cast<unsigned>(first), static_cast<unsigned>(rows));
  }
  sws_frame_end(context_);
  if (result < 0) throw std::runtime_error("cannot scale the chart image");
}

// For target widths that are multiples of 16, libswscale picks an AVX2 horizontal scaler that
// fetches its pixels with gather instructions, which processors carrying the fix for the
// gather-data-sampling flaw run slowly: 2.5 times the time of its SSSE3 scaler here, turning a
// smooth resize into a stutter at every sixteenth width.
void set_up_scaler() {
#if defined(__x86_64__) || defined(__i386__)
  av_force_cpu_flags(av_get_cpu_flags() & ~AV_CPU_FLAG_AVX2);
#endif
}

// On x86, one build for each instruction set, chosen when the program loads: without SSSE3's
// byte shuffles these loops run three times slower. Elsewhere the compiler's own build.
#if defined(__x86_64__) || defined(__i386__)
#define LEAP_PIXEL_LOOP __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define LEAP_PIXEL_LOOP
#endif

LEAP_PIXEL_LOOP void split_rgb(const std::uint8_t* rgb, int width, std::uint8_t* red,
                               std::uint8_t* green, std::uint8_t* blue) {
  for (int x = 0; x < width; ++x) {
    red[x] = rgb[3 * x];
    green[x] = rgb[3 * x + 1];
    blue[x] = rgb[3 * x + 2];
  }
}

LEAP_PIXEL_LOOP void join_rgb(const std::uint8_t* red, const std::uint8_t* green,
                              const std::uint8_t* blue, int width, std::uint8_t* rgb) {
  for (int x = 0; x < width; ++x) {
    rgb[3 * x] = red[x];
    rgb[3 * x + 1] = green[x];
    rgb[3 * x + 2] = blue[x];
  }
}

}  // namespace leap_desktop::chart_view

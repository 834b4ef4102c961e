#ifndef LEAP_DESKTOP_CHART_VIEW_CHART_VIEW_HPP
#define LEAP_DESKTOP_CHART_VIEW_CHART_VIEW_HPP

#include <cstdint>
#include <span>
#include <vector>

namespace leap_desktop::chart_view {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// An 8-bit RGB picture, rows packed without padding.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3
};

// Space taken off the label on each axis, and the smallest box a chart is fitted into.
inline constexpr int CHART_MARGIN = 12;
inline constexpr int MIN_CHART_BOX = 300;

// The box a chart is fitted into inside a label of the given size.
PixelSize chart_box(PixelSize label);

// The largest size of `image` that fits `box` with its aspect kept, never larger than the image;
// the side that does not limit is rounded to the nearest pixel (at least 1).
PixelSize fitted_size(PixelSize image, PixelSize box);

// Decodes a PNG file held in memory into RGB; throws std::runtime_error ("cannot read the chart
// image: ..." or "cannot decode the chart image: ...") when it cannot. The file is parsed once;
// a second header, more than 8,192 pixels a side or 16 MP, or image data too short for the size
// are refused before anything is sized from the header. 8-bit RGB files, as the chart is
// written, take a fast way of their own; libpng reads every other kind.
RgbImage decode_png(std::span<const std::uint8_t> png);

// Resamples with a Lanczos filter on planar RGB, so flat colours keep their exact values.
RgbImage scale_lanczos(const RgbImage& source, PixelSize target);

// Decode, fit into the label's box and scale: what the chart tab shows for a label size. Refuses
// what decode_png refuses. Once the image data has inflated, a second thread builds the Lanczos
// filters while the rows are unfiltered and scales half of the picture; the call returns when
// both halves are done.
RgbImage fit_chart(std::span<const std::uint8_t> png, PixelSize label);

// Sets up libswscale for the chart's scaling; call once at start-up, before any scaling, from
// the main thread. On x86 it keeps libswscale off its AVX2 horizontal scaler, whose gather
// loads are slow on processors patched against gather data sampling; FFmpeg takes processor
// features for the whole process only, and this process uses FFmpeg for nothing else.
void set_up_scaler();

}  // namespace leap_desktop::chart_view

#endif  // LEAP_DESKTOP_CHART_VIEW_CHART_VIEW_HPP

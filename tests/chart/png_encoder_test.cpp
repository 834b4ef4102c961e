/*
 * Checks the PNG encoder by a round trip: a canvas is drawn, encoded, decoded again and compared
 * with the canvas pixel by pixel. The compression settings and the number of threads may change
 * how the bytes are made but not the picture. Images with long runs of equal rows get the most
 * attention, since repeat_run decides how such runs are handled.
 */
#include "leap_chart_detail/png_encoder.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decoded_png.hpp"
#include "leap_chart_detail/image_data.hpp"

namespace leap_chart {
namespace {

using testing::decode_png;
using testing::DecodedPng;

// Canvas pixels are 32-bit words with red in bits 16 to 23, then green, then blue. The stride
// counts bytes, and memcpy reads the word without relying on alignment.
Rgb canvas_pixel(const PixelView& pixels, int x, int y) {
  std::uint32_t word;
  std::memcpy(&word, pixels.data + static_cast<std::size_t>(y) * pixels.stride + 4 * x, 4);
  return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word)};
}

// A size mismatch leaves this helper early, before a pixel outside the decoded image could be
// read. The first five differences are reported one by one; the rest are just counted, which keeps
// a badly broken picture from flooding the log.
void expect_same_pixels(Canvas& canvas, const DecodedPng& decoded) {
  const PixelView pixels = canvas.pixels();
  ASSERT_EQ(decoded.width, pixels.width);
  ASSERT_EQ(decoded.height, pixels.height);
  int differences = 0;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      if (!(decoded.pixel(x, y) == canvas_pixel(pixels, x, y)) && ++differences <= 5) {
        ADD_FAILURE() << "pixel " << x << ", " << y << " differs";
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Bands of equal rows of every length from 1 to 70 between single differing rows, so that runs
// are joined from every size of ready-made piece, with equal rows at the very top and bottom.
Canvas banded_canvas(int width) {
  // The height is 3 + (2 + 3 + ... + 71) = 2558 rows. Rows 0 to 2 are plain, the first differing
  // row is 3, and the last is 2487, followed by the run of 70.
  int height = 3;
  for (int run = 1; run <= 70; ++run) height += run + 1;
  Canvas canvas(width, height, Rgb{10, 200, 30});
  int y = 3;
  for (int run = 1; run <= 70; ++run) {
    const auto shade = static_cast<std::uint8_t>(run * 3);
    canvas.draw_cell(0, y, width, y + 1, Rgb{shade, 0, 255});
    y += run + 1;
  }
  return canvas;
}

TEST(EncodePng, WritesTruecolourWithoutAncillaryChunks) {
  Canvas canvas(40, 30, Rgb{1, 2, 3});
  const DecodedPng decoded = decode_png(_encode_png(canvas.pixels()));
  EXPECT_EQ(decoded.bit_depth, 8);
  EXPECT_EQ(decoded.color_type, 2);  // truecolour, no alpha
  EXPECT_EQ(decoded.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(decoded.pixel(39, 29), (Rgb{1, 2, 3}));
}

TEST(EncodePng, DecodesToTheSamePixelsWithEverySetting) {
  DeflateSettings greedy;
  DeflateSettings level9;
  level9.level = 9;
  level9.max_chain = 0;
  DeflateSettings never_joined;
  // No image here has 1 << 30 rows, so this threshold is out of reach, while 1 below admits the
  // shortest run.
  never_joined.repeat_run = 1 << 30;
  DeflateSettings always_joined;
  always_joined.repeat_run = 1;
  for (const DeflateSettings& settings : {greedy, level9, never_joined, always_joined}) {
    SCOPED_TRACE("level " + std::to_string(settings.level) + ", runs from " +
                 std::to_string(settings.repeat_run));
    Canvas banded = banded_canvas(37);
    expect_same_pixels(banded, decode_png(_encode_png(banded.pixels(), settings)));
  }
}

TEST(EncodePng, HandlesTinyAndFlatImages) {
  for (auto [width, height] :
       {std::pair{1, 1}, std::pair{1, 200}, std::pair{300, 1}, std::pair{1840, 1446}}) {
    Canvas canvas(width, height, Rgb{247, 249, 252});
    // One odd pixel in the corner makes a flipped or shifted image visible, which a single flat
    // colour would hide.
    canvas.draw_cell(0, 0, 1, 1, Rgb{9, 8, 7});
    expect_same_pixels(canvas, decode_png(_encode_png(canvas.pixels())));
  }
}

TEST(EncodePng, TwoThreadsWriteTheSameBytesAsOne) {
  DeflateSettings always_joined;
  always_joined.repeat_run = 1;
  Canvas banded = banded_canvas(37);
  Canvas flat(300, 200, Rgb{247, 249, 252});  // one run from top to bottom: nowhere to split
  for (const DeflateSettings& settings : {DeflateSettings{}, always_joined}) {
    for (Canvas* canvas : {&banded, &flat}) {
      const auto both = _image_data(canvas->pixels(), settings, true);
      EXPECT_EQ(both, _image_data(canvas->pixels(), settings, false));
    }
  }
  // Equal bytes alone would not show a mistake common to both ways, so the result is also decoded.
  expect_same_pixels(banded, decode_png(_encode_png(banded.pixels())));
}

}  // namespace
}  // namespace leap_chart

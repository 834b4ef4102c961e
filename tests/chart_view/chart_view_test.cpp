/*
 * Exercises the path from PNG bytes to a chart picture at the size of its label: choosing the
 * size, decoding, scaling and refusing broken input. Two helpers build the input: one makes a
 * picture of a single colour, the other turns a picture into PNG bytes with libpng, so the decoder
 * under test is fed by an independent encoder. Expected pixels are compared exactly, with no
 * tolerance, because flat areas must survive scaling unchanged. The two-threaded scaler is held to
 * the output of one planar scaler run over the same picture.
 */
#include "leap_desktop/chart_view/chart_view.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>

#include "leap_desktop/chart_view/lanczos.hpp"

namespace leap_desktop::chart_view {
namespace {

std::vector<std::uint8_t> encode_png(const RgbImage& image) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = image.width;
  info.height = image.height;
  info.format = PNG_FORMAT_RGB;
  // libpng's simplified writer is called twice: with a null buffer it only reports the size
  // needed, then it fills a buffer of that size. The row stride of 0 means rows packed without
  // padding, which is how RgbImage holds them.
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&info, nullptr, &size, 0, image.pixels.data(), 0, nullptr));
  std::vector<std::uint8_t> bytes(size);
  EXPECT_TRUE(
      png_image_write_to_memory(&info, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr));
  bytes.resize(size);
  return bytes;
}

RgbImage flat(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
  return image;
}

TEST(ChartView, FitsTheChartIntoTheLabelWithoutEnlarging) {
  struct Case {
    PixelSize label, shown;
  };
  // A label of 932 x 735 leaves a box of 920 x 723, 12 less each way. At 1000 x 700 the height
  // decides: 1840 * 688 / 1446 = 875.4, so 875. The three smallest labels share one result, and
  // 4000 x 3000 stops at the chart's own size.
  const Case cases[] = {
      {{200, 200}, {300, 236}},     {{0, 0}, {300, 236}},      {{312, 312}, {300, 236}},
      {{932, 735}, {920, 723}},     {{1000, 700}, {875, 688}}, {{1852, 1458}, {1840, 1446}},
      {{4000, 3000}, {1840, 1446}}, {{3000, 500}, {621, 488}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitted_size({1840, 1446}, chart_box(c.label)), c.shown)
        << c.label.width << " x " << c.label.height;
  }
  EXPECT_EQ(fitted_size({5000, 10}, {300, 300}), (PixelSize{300, 1}));  // never below 1 pixel
}

TEST(ChartView, DecodesAndScalesKeepingFlatColours) {
  const RgbImage source = flat(1840, 1446, 249, 211, 212);
  // This label halves the chart exactly in both directions. A flat colour comes back unchanged
  // only if the filter weights of each output pixel add up to one after rounding.
  const RgbImage shown = fit_chart(encode_png(source), {932, 735});
  ASSERT_EQ(shown.width, 920);
  ASSERT_EQ(shown.height, 723);
  ASSERT_EQ(shown.pixels.size(), 920u * 723u * 3u);
  for (std::size_t i = 0; i < shown.pixels.size(); i += 3) {
    ASSERT_EQ(shown.pixels[i], 249) << i;
    ASSERT_EQ(shown.pixels[i + 1], 211) << i;
    ASSERT_EQ(shown.pixels[i + 2], 212) << i;
  }
}

TEST(ChartView, ScalingKeepsChannelsApart) {
  // Left half pure red, right half pure blue: no green may appear, and the sides keep their colour.
  RgbImage source{400, 100, {}};
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 400; ++x) {
      const bool left = x < 200;
      source.pixels.insert(source.pixels.end(),
                           {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255)});
    }
  }
  const RgbImage scaled = scale_lanczos(source, {200, 50});
  // Columns 10 and 190 lie 90 pixels from the colour change at output column 100, clear of the
  // ringing a Lanczos filter leaves beside an edge.
  auto pixel = [&](int x, int y) { return &scaled.pixels[(std::size_t(y) * 200 + x) * 3]; };
  EXPECT_EQ(pixel(10, 25)[0], 255);
  EXPECT_EQ(pixel(10, 25)[2], 0);
  EXPECT_EQ(pixel(190, 25)[0], 0);
  EXPECT_EQ(pixel(190, 25)[2], 255);
  for (std::size_t i = 1; i < scaled.pixels.size(); i += 3) ASSERT_EQ(scaled.pixels[i], 0);
}

// The two halves, scaled on two threads by scalers of their own, join without a seam: the
// picture is the one a single scaler makes of the whole.
TEST(ChartView, HalvesJoinIntoTheWholePicture) {
  RgbImage source{1840, 1446, {}};
  // A fixed seed gives the same picture on each run. The top byte is taken because the low bits of
  // such a generator repeat after short periods.
  std::uint32_t noise = 7;
  for (int i = 0; i < 1840 * 1446 * 3; ++i) {
    noise = noise * 1103515245 + 12345;
    source.pixels.push_back(std::uint8_t(noise >> 24));
  }
  std::vector<std::uint8_t> planes(source.pixels.size());
  const std::size_t plane = std::size_t(1840) * 1446;
  // The scaler works on planes: all red bytes first, then green from `plane`, then blue from 2 *
  // `plane`.
  for (int y = 0; y < 1446; ++y) {
    const std::size_t at = std::size_t(y) * 1840;
    split_rgb(&source.pixels[at * 3], 1840, &planes[at], &planes[plane + at],
              &planes[2 * plane + at]);
  }
  // The heights 723, 3 and 1 do not divide evenly in two, and a single row leaves nothing for a
  // second half.
  for (const PixelSize size : {PixelSize{920, 723}, PixelSize{875, 688}, PixelSize{1300, 1022},
                               PixelSize{300, 236}, PixelSize{1839, 3}, PixelSize{600, 1}}) {
    std::vector<std::uint8_t> whole(std::size_t(size.width) * size.height * 3);
    PlanarLanczos({1840, 1446}, size).scale_rows(planes.data(), 0, size.height, whole.data());
    const RgbImage halves = scale_lanczos(source, size);
    ASSERT_EQ(halves.pixels.size(), whole.size());
    const std::size_t out_plane = std::size_t(size.width) * size.height;
    // The joined picture is interleaved while the single scaler's output is planar, so the same
    // sample sits at i * 3 + channel in one and channel * out_plane + i in the other.
    for (std::size_t i = 0; i < out_plane; ++i) {
      for (std::size_t channel = 0; channel < 3; ++channel) {
        ASSERT_EQ(halves.pixels[i * 3 + channel], whole[channel * out_plane + i])
            << size.width << " x " << size.height << ", row " << i / size.width;
      }
    }
  }
}

TEST(ChartView, ImageAlreadySmallEnoughIsShownAsDecoded) {
  RgbImage source = flat(100, 80, 1, 2, 3);
  // One differing byte makes the picture uneven, so any resampling or shift would show in the
  // exact comparison.
  source.pixels[0] = 200;
  const RgbImage shown = fit_chart(encode_png(source), {932, 735});
  EXPECT_EQ(shown.width, 100);
  EXPECT_EQ(shown.height, 80);
  EXPECT_EQ(shown.pixels, source.pixels);
}

TEST(ChartView, BrokenBytesAreAnError) {
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  EXPECT_THROW(decode_png(garbage), std::runtime_error);
  auto png = encode_png(flat(50, 50, 9, 9, 9));
  png.resize(png.size() / 2);
  EXPECT_THROW(decode_png(png), std::runtime_error);
}

}  // namespace
}  // namespace leap_desktop::chart_view

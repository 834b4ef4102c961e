#include "chart_view.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <system_error>

#include "lanczos.hpp"
#include "png_rows.hpp"

namespace leap_desktop {
namespace {

// Rows split into planes and scaled at a time: few enough to stay in the processor's cache.
constexpr int BAND_ROWS = 32;

// Scales a picture that arrives row by row, one band of rows at a time. Building the Lanczos
// filters takes a few milliseconds, so another thread builds them while the picture is decoded.
class BandScaling {
 public:
  BandScaling(PixelSize from, PixelSize to)
      : from_(from),
        band_plane_(std::size_t(from.width) * BAND_ROWS),
        band_(new std::uint8_t[band_plane_ * 3]) {
    try {
      building_ = std::async(std::launch::async,
                             [from, to] { return std::make_unique<PlanarLanczos>(from, to); });
    } catch (const std::system_error&) {
      scaler_ = std::make_unique<PlanarLanczos>(from, to);  // no thread to be had
    }
  }

  void add_row(const std::uint8_t* rgb) {
    const std::size_t at = std::size_t(rows_ % BAND_ROWS) * std::size_t(from_.width);
    split_rgb(rgb, from_.width, red() + at, green() + at, blue() + at);
    ++rows_;
    if (rows_ % BAND_ROWS != 0 && rows_ != from_.height) return;
    if (!scaler_) scaler_ = building_.get();
    const int first = (rows_ - 1) / BAND_ROWS * BAND_ROWS;
    scaler_->scale_band({red(), green(), blue()}, first, rows_ - first);
  }

  // Once every row is in.
  RgbImage finish() {
    if (!scaler_) scaler_ = building_.get();
    return scaler_->result();
  }

 private:
  std::uint8_t* red() { return band_.get(); }
  std::uint8_t* green() { return band_.get() + band_plane_; }
  std::uint8_t* blue() { return band_.get() + 2 * band_plane_; }

  PixelSize from_;
  std::size_t band_plane_;
  std::unique_ptr<std::uint8_t[]> band_;  // the band's red, green and blue planes
  int rows_ = 0;
  std::future<std::unique_ptr<PlanarLanczos>> building_;  // waited for when dropped
  std::unique_ptr<PlanarLanczos> scaler_;
};

}  // namespace

PixelSize chart_box(PixelSize label) {
  return {std::max(label.width - CHART_MARGIN, MIN_CHART_BOX),
          std::max(label.height - CHART_MARGIN, MIN_CHART_BOX)};
}

PixelSize fitted_size(PixelSize image, PixelSize box) {
  if (image.width <= box.width && image.height <= box.height) return image;
  const double by_width = static_cast<double>(box.width) / image.width;
  const double by_height = static_cast<double>(box.height) / image.height;
  auto scaled = [](int side, double ratio) {
    return std::max(1, static_cast<int>(std::nearbyint(side * ratio)));
  };
  if (by_width <= by_height) return {box.width, scaled(image.height, by_width)};
  return {scaled(image.width, by_height), box.height};
}

RgbImage decode_png(std::span<const std::uint8_t> png) {
  const PngFile file = read_png_file(png);
  if (!file.is_plain_rgb()) return decode_png_with_libpng(png);
  PlainRgbRows rows(file);
  const std::size_t row_bytes = std::size_t(file.width) * 3;
  RgbImage image{file.width, file.height, {}};
  image.pixels.reserve(row_bytes * std::size_t(file.height));
  for (int y = 0; y < file.height; ++y) {
    const std::uint8_t* row = rows.next();
    image.pixels.insert(image.pixels.end(), row, row + row_bytes);
  }
  return image;
}

RgbImage scale_lanczos(const RgbImage& source, PixelSize target) {
  if (target.width == source.width && target.height == source.height) return source;
  BandScaling scaling({source.width, source.height}, target);
  const RgbRowSource rows = rows_of(source);
  for (int y = 0; y < source.height; ++y) scaling.add_row(rows());
  return scaling.finish();
}

RgbImage fit_chart(std::span<const std::uint8_t> png, PixelSize label) {
  const PngFile file = read_png_file(png);
  const PixelSize size{file.width, file.height};
  const PixelSize shown = fitted_size(size, chart_box(label));
  if (shown == size) return decode_png(png);

  BandScaling scaling(size, shown);  // its filters are built while the image data inflates
  if (file.is_plain_rgb()) {
    PlainRgbRows rows(file);
    for (int y = 0; y < file.height; ++y) scaling.add_row(rows.next());
  } else {
    const RgbImage image = decode_png_with_libpng(png);
    const RgbRowSource rows = rows_of(image);
    for (int y = 0; y < image.height; ++y) scaling.add_row(rows());
  }
  return scaling.finish();
}

}  // namespace leap_desktop

#include "leap_desktop/chart_view/chart_view.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <system_error>

#include "leap_desktop/chart_view/lanczos.hpp"
#include "leap_desktop/chart_view/png_rows.hpp"

namespace leap_desktop::chart_view {
namespace {

// Scales a picture that arrives row by row, on two threads. While this one unfilters the rows,
// a second one builds the Lanczos filters twice over; once every row is in, each thread scales half
// of the output rows with filters of its own. Each half goes into a picture of its own, since
// libswscale may write a little past the last row it is asked for. Without a second thread,
// this one does it all in finish().
class TwoThreadScaling {
 public:
  TwoThreadScaling(PixelSize from, PixelSize to)
      : from_(from),
        to_(to),
        split_(to.height / 2),
        planes_(new std::uint8_t[std::size_t(from.width) * std::size_t(from.height) * 3]),
        top_(new std::uint8_t[plane_bytes(to) * 3]),
        bottom_(new std::uint8_t[plane_bytes(to) * 3]) {
    try {
      helper_ = std::async(std::launch::async, [this] { help(); });
    } catch (const std::system_error&) {
      // No thread to be had: finish() does it all.
    }
  }

  ~TwoThreadScaling() {
    if (!helper_.valid()) return;
    stage_.store(ABANDONED, std::memory_order_release);
    stage_.notify_one();
    helper_.wait();
  }

  TwoThreadScaling(const TwoThreadScaling&) = delete;
  TwoThreadScaling& operator=(const TwoThreadScaling&) = delete;

  void add_row(const std::uint8_t* rgb) {
    const std::size_t plane = std::size_t(from_.width) * std::size_t(from_.height);
    std::uint8_t* red = planes_.get() + std::size_t(rows_) * std::size_t(from_.width);
    split_rgb(rgb, from_.width, red, red + plane, red + 2 * plane);
    ++rows_;
  }

  // Once every row is in.
  RgbImage finish() {
    if (!helper_.valid()) {
      PlanarLanczos scaler(from_, to_);
      scaler.scale_rows(planes_.get(), 0, to_.height, top_.get());
      return joined(to_.height);
    }
    stage_.store(DECODED, std::memory_order_release);
    stage_.notify_one();
    const std::unique_ptr<PlanarLanczos> scaler = bottom_scaler_.get_future().get();
    scaler->scale_rows(planes_.get(), split_, to_.height - split_, bottom_.get());
    helper_.get();
    return joined(split_);
  }

 private:
  static constexpr int DECODING = 0;
  static constexpr int DECODED = 1;
  static constexpr int ABANDONED = 2;

  static std::size_t plane_bytes(PixelSize size) {
    return std::size_t(size.width) * std::size_t(size.height);
  }

  // The second thread's part: both scalers, then the top half.
  void help() {
    std::unique_ptr<PlanarLanczos> scaler;
    try {
      scaler = std::make_unique<PlanarLanczos>(from_, to_);
      bottom_scaler_.set_value(std::make_unique<PlanarLanczos>(from_, to_));
    } catch (...) {
      bottom_scaler_.set_exception(std::current_exception());
      return;
    }
    int stage = stage_.load(std::memory_order_acquire);
    while (stage == DECODING) {
      stage_.wait(stage, std::memory_order_acquire);
      stage = stage_.load(std::memory_order_acquire);
    }
    if (stage == ABANDONED || split_ == 0) return;
    scaler->scale_rows(planes_.get(), 0, split_, top_.get());
  }

  // Rows above `split` from the top picture, the others from the bottom one.
  RgbImage joined(int split) const {
    const std::size_t plane = plane_bytes(to_);
    const std::size_t row_bytes = std::size_t(to_.width) * 3;
    RgbImage image{to_.width, to_.height, {}};
    // Appended row by row rather than zero-filled first: a pass less over the picture.
    image.pixels.reserve(plane * 3);
    std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[row_bytes]);
    for (int y = 0; y < to_.height; ++y) {
      const std::uint8_t* red =
          (y < split ? top_ : bottom_).get() + std::size_t(y) * std::size_t(to_.width);
      join_rgb(red, red + plane, red + 2 * plane, to_.width, row.get());
      image.pixels.insert(image.pixels.end(), row.get(), row.get() + row_bytes);
    }
    return image;
  }

  PixelSize from_;
  PixelSize to_;
  int split_;                               // the first output row of the bottom half
  std::unique_ptr<std::uint8_t[]> planes_;  // the picture's red, green and blue planes
  std::unique_ptr<std::uint8_t[]> top_;     // scaled planes; rows above split_ are valid
  std::unique_ptr<std::uint8_t[]> bottom_;  // scaled planes; rows from split_ on are valid
  int rows_ = 0;
  std::atomic<int> stage_{DECODING};
  std::promise<std::unique_ptr<PlanarLanczos>> bottom_scaler_;
  std::future<void> helper_;  // waited for when dropped
};

// The picture of a file read_png_file has read.
RgbImage decoded(const PngFile& file, std::span<const std::uint8_t> png) {
  if (!file.is_plain_rgb()) return decode_png_with_libpng(file, png);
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
  return decoded(read_png_file(png), png);
}

RgbImage scale_lanczos(const RgbImage& source, PixelSize target) {
  if (target.width == source.width && target.height == source.height) return source;
  TwoThreadScaling scaling({source.width, source.height}, target);
  const RgbRowSource rows = rows_of(source);
  for (int y = 0; y < source.height; ++y) scaling.add_row(rows());
  return scaling.finish();
}

RgbImage fit_chart(std::span<const std::uint8_t> png, PixelSize label) {
  const PngFile file = read_png_file(png);
  const PixelSize size{file.width, file.height};
  const PixelSize shown = fitted_size(size, chart_box(label));
  if (shown == size) return decoded(file, png);

  if (file.is_plain_rgb()) {
    // Inflated, and so checked, before the filters are built; they are built while the rows
    // are unfiltered.
    PlainRgbRows rows(file);
    TwoThreadScaling scaling(size, shown);
    for (int y = 0; y < file.height; ++y) scaling.add_row(rows.next());
    return scaling.finish();
  }
  const RgbImage image = decode_png_with_libpng(file, png);
  return scale_lanczos(image, shown);
}

}  // namespace leap_desktop::chart_view

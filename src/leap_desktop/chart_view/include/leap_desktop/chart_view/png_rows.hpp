#ifndef LEAP_DESKTOP_CHART_VIEW_PNG_ROWS_HPP
#define LEAP_DESKTOP_CHART_VIEW_PNG_ROWS_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "leap_desktop/chart_view/chart_view.hpp"

// Reading the rows of a PNG file held in memory.
namespace leap_desktop::chart_view {

// The parts of a PNG file that decoding needs.
struct PngFile {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  bool interlaced = false;
  std::vector<std::span<const std::uint8_t>> image_data;  // IDAT contents, in file order

  // 8-bit RGB, not interlaced: how the chart is written, and what PlainRgbRows reads.
  bool is_plain_rgb() const { return bit_depth == 8 && colour_type == 2 && !interlaced; }
};

// The chunk structure of a PNG file, every chunk's CRC checked. Throws std::runtime_error for
// bytes that are not a complete PNG file, for a second header, for sizes no chart has (above
// 8,192 pixels a side or 16 MP), and for image data too short to fill the size declared, so
// that nothing sized from the header is allocated for a file that lies.
PngFile read_png_file(std::span<const std::uint8_t> png);

// The rows of a plain-RGB PNG file, from the top. The image data is inflated at once with
// libdeflate, several times faster than zlib, and each row is unfiltered when it is asked for.
// Files of that kind with a damaged row filter type are refused when the row is reached.
class PlainRgbRows {
 public:
  // Throws std::runtime_error when the image data is damaged or does not fill the image.
  explicit PlainRgbRows(const PngFile& file);

  // The next row, width * 3 bytes, valid until the following call; throws for a row whose
  // filter type is unknown.
  const std::uint8_t* next();

 private:
  int height_ = 0;
  std::size_t row_bytes_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;  // as inflated: filter type and filtered row, every row
  // The row handed out last and the one before, unfiltered: small enough to stay in the cache,
  // where unfiltering in place would write the whole picture back to memory.
  std::vector<std::uint8_t> current_;
  std::vector<std::uint8_t> previous_;
  int next_row_ = 0;
};

// Hands out the rows of a picture from the top, each width * 3 bytes of RGB.
using RgbRowSource = std::function<const std::uint8_t*()>;

// The rows of `image`, which must outlive the source.
RgbRowSource rows_of(const RgbImage& image);

// Any PNG decoded by libpng into 8-bit RGB: the way for every file that is not plain RGB.
// `file` is what read_png_file made of the same bytes.
RgbImage decode_png_with_libpng(const PngFile& file, std::span<const std::uint8_t> png);

}  // namespace leap_desktop::chart_view

#endif  // LEAP_DESKTOP_CHART_VIEW_PNG_ROWS_HPP

/*
 * Turns a PNG file in memory into rows of 8-bit RGB. read_png_file checks the chunks and the
 * header and notes where the image data lies without copying it, so the caller's bytes must
 * outlive that use. Plain RGB files then go to PlainRgbRows, which inflates everything at once and
 * unfilters one row per call; decode_png_with_libpng takes the other kinds and reads the original
 * bytes again. The size limits are applied before either of them allocates from the header.
 */
#include "leap_desktop/chart_view/png_rows.hpp"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace leap_desktop::chart_view {
namespace {

constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each byte is widened before its shift, since a shift by 24 could overflow a signed int. The
// bytes 00 00 07 30 (hex) give 7 * 256 + 48 = 1840.
std::uint32_t big_endian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

[[noreturn]] void damaged(const std::string& why) {
  throw std::runtime_error("cannot read the chart image: " + why);
}

// Larger than any chart (1840 x 1446) by far, small enough that nothing sized from a header
// costs much before the data is seen.
constexpr std::uint32_t MAX_CHART_SIDE = 8'192;
// A limit besides the one on the sides: 8,192 x 2,048 just passes, while 8,192 x 8,192 has sides
// that pass but four times too many pixels.
constexpr std::uint64_t MAX_CHART_PIXELS = 16 * 1024 * 1024;
// Deflate turns one byte into at most 1,032.
constexpr std::size_t MAX_DEFLATE_RATIO = 1'032;

// Samples per pixel; a palette image (3) has one, the index. The throw for other values also
// serves read_header as its check of the colour type.
int channels_of(int colour_type) {
  switch (colour_type) {
    case 0:
    case 3:
      return 1;
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      damaged("an unknown colour type");
  }
}

// Reads up to data[12], so the caller must have made sure of all 13 bytes.
void read_header(const std::uint8_t* data, PngFile& file) {
  const std::uint32_t width = big_endian(data);
  const std::uint32_t height = big_endian(data + 4);
  if (width == 0 || height == 0) damaged("an empty image");
  if (width > MAX_CHART_SIDE || height > MAX_CHART_SIDE ||
      std::uint64_t{width} * height > MAX_CHART_PIXELS) {
    damaged("an image too large to be a chart");
  }
  // The limits above keep both values within int.
  file.width = static_cast<int>(width);
  file.height = static_cast<int>(height);
  file.bit_depth = data[8];
  file.colour_type = data[9];
  file.interlaced = data[12] != 0;
  // Called only for its exception; the count is not needed here.
  channels_of(file.colour_type);
  if (file.bit_depth != 1 && file.bit_depth != 2 && file.bit_depth != 4 && file.bit_depth != 8 &&
      file.bit_depth != 16) {
    damaged("an unknown bit depth");
  }
}

// The fewest bytes the image data inflates to: every pixel's bits, whatever the interlacing.
std::size_t least_image_bytes(const PngFile& file) {
  // Leaves out the filter byte of each row and any padding bits, and the division rounds down, so
  // the result never exceeds the real size. 1840 x 1446 in 8-bit RGB gives 7,981,920 bytes.
  const std::uint64_t bits = std::uint64_t(file.width) * std::uint64_t(file.height) *
                             std::uint64_t(channels_of(file.colour_type) * file.bit_depth);
  return static_cast<std::size_t>(bits / 8);
}

// Picks the neighbour nearest to left + up - up_left, in int because that sum can leave the range
// of a byte. Ties must go to left, then up, then up_left, as the encoder resolved them: with left
// 110, up 80 and up_left 100 the estimate is 90, the distances are 20, 10 and 10, and up wins.
int paeth(int left, int up, int up_left) {
  const int estimate = left + up - up_left;
  const int to_left = std::abs(estimate - left);
  const int to_up = std::abs(estimate - up);
  const int to_up_left = std::abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return left;
  return to_up <= to_up_left ? up : up_left;
}

// Reverses the filter of one row of 3-byte pixels into `row`, given the row above unfiltered.
void unfilter(std::uint8_t filter, const std::uint8_t* in, const std::uint8_t* up,
              std::uint8_t* row, std::size_t size) {
  // The left neighbour is the same colour of the previous pixel, three bytes back; the first pixel
  // has none and counts it as 0.
  constexpr std::size_t PIXEL = 3;
  switch (filter) {
    case 0:
      std::memcpy(row, in, size);
      return;
    case 1:
      // Adds to bytes already restored in `row`, so it must run from left to right. Sums wrap at
      // 256: 250 + 10 gives 4.
      for (std::size_t i = 0; i < size; ++i) {
        row[i] = std::uint8_t(in[i] + (i >= PIXEL ? row[i - PIXEL] : 0));
      }
      return;
    case 2:
      for (std::size_t i = 0; i < size; ++i) row[i] = std::uint8_t(in[i] + up[i]);
      return;
    case 3:
      for (std::size_t i = 0; i < size; ++i) {
        const int left = i >= PIXEL ? row[i - PIXEL] : 0;
        // The sum is halved as an int: 200 and 101 give 150, where a byte sum would have wrapped
        // to 45 first.
        row[i] = std::uint8_t(in[i] + ((left + up[i]) >> 1));
      }
      return;
    case 4:
      for (std::size_t i = 0; i < size; ++i) {
        const bool first = i < PIXEL;
        row[i] = std::uint8_t(in[i] +
                              paeth(first ? 0 : row[i - PIXEL], up[i], first ? 0 : up[i - PIXEL]));
      }
      return;
    default:
      damaged("unknown row filter " + std::to_string(filter));
  }
}

}  // namespace

PngFile read_png_file(std::span<const std::uint8_t> png) {
  if (png.size() < sizeof SIGNATURE || std::memcmp(png.data(), SIGNATURE, sizeof SIGNATURE) != 0) {
    damaged("not a PNG file");
  }
  PngFile file;
  bool header_seen = false;
  std::size_t image_data_bytes = 0;
  std::size_t at = sizeof SIGNATURE;
  while (true) {
    // A chunk has 12 bytes besides its data: length, type and check sum. `at` never passes the
    // end, so the subtraction cannot wrap.
    if (png.size() - at < 12) damaged("the file ends early");
    const std::uint32_t length = big_endian(&png[at]);
    // Compared with what is left rather than added to `at`, so a huge length cannot overflow; it
    // also guarantees the check sum read below.
    if (length > png.size() - at - 12) damaged("the file ends early");
    const std::uint8_t* type = &png[at + 4];
    const std::uint8_t* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != big_endian(data + length)) {
      damaged("a chunk fails its check sum");
    }
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    // One header, first: libpng decodes with the first, and every size here must be its size.
    if (name == "IHDR") {
      if (header_seen) damaged("a second header");
      if (length != 13) damaged("a header of the wrong size");
      read_header(data, file);
      header_seen = true;
    } else if (!header_seen) {
      damaged("no header at the start");
    } else if (name == "IDAT") {
      // The image data may be spread over several chunks; their order in the file is kept.
      file.image_data.emplace_back(data, length);
      image_data_bytes += length;
    } else if (name == "IEND") {
      break;
    }
    // Chunks of other types end up here too, skipped once their check sum has passed.
    at += std::size_t{length} + 12;
  }
  if (!header_seen) damaged("no header");
  if (file.image_data.empty()) damaged("no image data");
  // For 1840 x 1446 in 8-bit RGB, fewer than 7,735 bytes of image data are refused, as 7,734 *
  // 1,032 is still below 7,981,920.
  if (image_data_bytes * MAX_DEFLATE_RATIO < least_image_bytes(file)) {
    damaged("too little image data for its size");
  }
  return file;
}

PlainRgbRows::PlainRgbRows(const PngFile& file) : height_(file.height) {
  if (!file.is_plain_rgb()) damaged("not 8-bit RGB");
  row_bytes_ = std::size_t(file.width) * 3;
  // read_png_file bounded the size.
  const std::size_t total = (row_bytes_ + 1) * std::size_t(file.height);

  // The chunks together form one zlib stream that may be cut anywhere, and libdeflate wants it in
  // one piece.
  std::vector<std::uint8_t> compressed;
  for (const auto chunk : file.image_data)
    compressed.insert(compressed.end(), chunk.begin(), chunk.end());
  // Not zero-filled: the inflation writes every byte, or fails.
  data_.reset(new std::uint8_t[total]);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  if (!inflater) throw std::bad_alloc();
  // Without a place for the actual size, anything but exactly `total` bytes is an error.
  if (libdeflate_zlib_decompress(inflater.get(), compressed.data(), compressed.size(), data_.get(),
                                 total, nullptr) != LIBDEFLATE_SUCCESS) {
    damaged("the image data is damaged or incomplete");
  }
  // next() swaps the two buffers before unfiltering, so these zeros are what the first row finds
  // above it.
  current_.assign(row_bytes_, 0);
  previous_.assign(row_bytes_, 0);  // the row above the first counts as zeros
}

const std::uint8_t* PlainRgbRows::next() {
  if (next_row_ >= height_) throw std::logic_error("no rows left in the chart image");
  // Every inflated row has its filter byte in front: at a width of 1840 rows are 5,521 bytes
  // apart, and row 2 starts at 11,042.
  const std::uint8_t* line = data_.get() + std::size_t(next_row_) * (row_bytes_ + 1);
  // The row handed out last becomes the row above, and the older buffer is overwritten.
  std::swap(current_, previous_);
  unfilter(line[0], line + 1, previous_.data(), current_.data(), row_bytes_);
  ++next_row_;
  return current_.data();
}

// The counter lives in the returned function, so a copy counts on by itself. The end is not
// checked: call it at most image.height times.
RgbRowSource rows_of(const RgbImage& image) {
  return [&image, row = std::size_t{0}]() mutable {
    return image.pixels.data() + row++ * std::size_t(image.width) * 3;
  };
}

RgbImage decode_png_with_libpng(const PngFile& file, std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    throw std::runtime_error(std::string("cannot read the chart image: ") + image.message);
  }
  // The buffer is sized from the one header read_png_file allowed.
  if (image.width != std::uint32_t(file.width) || image.height != std::uint32_t(file.height)) {
    png_image_free(&image);
    damaged("a header that changes");
  }
  // Must be set before PNG_IMAGE_SIZE, which computes from it.
  image.format = PNG_FORMAT_RGB;
  RgbImage out{file.width, file.height, {}};
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  // A stride of 0 means rows without padding, as RgbImage requires. With no background given,
  // libpng blends transparent pixels with what the buffer holds, here the zeros from resize.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot decode the chart image: " + message);
  }
  return out;
}

}  // namespace leap_desktop::chart_view

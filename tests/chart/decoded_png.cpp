/*
 * Reads a PNG in two ways: libpng decodes the pixels, and the raw bytes are then walked for what
 * its simplified interface does not report, namely the stored bit depth, the colour type and the
 * chunk names. The decoding comes first, so the walk sees just files that libpng accepted.
 */
#include "decoded_png.hpp"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace leap_chart::testing {
namespace {

// PNG stores its numbers with the highest byte first. Widening each byte before the shift keeps a
// high bit from running into the sign of an int.
std::uint32_t read_be32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::vector<std::string> chunk_names(const std::vector<std::uint8_t>& file) {
  std::vector<std::string> names;
  // The first chunk follows the eight-byte signature.
  std::size_t offset = 8;
  while (offset + 12 <= file.size()) {
    const std::uint32_t length = read_be32(&file[offset]);
    names.emplace_back(reinterpret_cast<const char*>(&file[offset + 4]), 4);
    // A chunk is its data plus 12 bytes: length, name and checksum, four each. Adding as size_t
    // keeps a huge length from wrapping around in 32 bits.
    offset += 12 + std::size_t{length};
  }
  return names;
}

}  // namespace

Rgb DecodedPng::pixel(int x, int y) const {
  // Pixels lie row after row with three bytes each and no padding. at() throws for an offset past
  // the end, but an x beyond the width reads from the next row.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb.at(at), rgb.at(at + 1), rgb.at(at + 2)};
}

DecodedPng decode_png(const std::vector<std::uint8_t>& file) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    throw std::runtime_error(std::string("not a PNG: ") + image.message);
  }
  DecodedPng decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
  image.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    throw std::runtime_error(std::string("PNG decoding failed: ") + image.message);
  }
  // IHDR: width, height, bit depth, colour type.
  if (file.size() >= 33) {
    decoded.bit_depth = file[24];
    decoded.color_type = file[25];
  }
  decoded.chunks = chunk_names(file);
  return decoded;
}

}  // namespace leap_chart::testing

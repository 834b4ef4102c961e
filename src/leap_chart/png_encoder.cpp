/*
 * Wraps image data that is already compressed in a PNG container held in memory. The data is made
 * first, then libpng writes the leading chunks, one IDAT chunk and IEND through on_write into a
 * byte vector. A single Output serves as both error pointer and write pointer, so the callbacks
 * reach the vector and the error text without globals. A failure inside libpng jumps back to
 * write_png, which returns false, and _encode_png turns that into a C++ exception after freeing
 * the libpng structs.
 */
#include "leap_chart_detail/png_encoder.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

namespace leap_chart {
namespace {

struct Output {
  std::vector<std::uint8_t>* bytes = nullptr;
  // The initializer zero-fills the array and on_error copies at most 199 characters, so the text
  // stays terminated however long the message is.
  char error[200] = "";
};

void on_error(png_structp png, png_const_charp message) {
  auto* output = static_cast<Output*>(png_get_error_ptr(png));
  std::strncpy(output->error, message, sizeof output->error - 1);
  // libpng requires that an error handler does not return; this lands in the setjmp of write_png.
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<Output*>(png_get_io_ptr(png));
  // A C++ exception must not unwind through libpng's C frames, so it is handed over as a libpng
  // error.
  try {
    output->bytes->insert(output->bytes->end(), data, data + length);
  } catch (const std::exception&) {
    png_error(png, "out of memory for the encoded image");
  }
}

void on_flush(png_structp) {}

// Only trivially destructible objects live here: libpng leaves by longjmp on failure.
bool write_png(png_structp png, png_infop info, int width, int height,
               const std::vector<std::uint8_t>& image_data) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // libpng's own row writer offers only zlib's level and strategy and runs every byte through
  // deflate; the image data is made beforehand and written as it is.
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), image_data.data(),
                  image_data.size());
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  return true;
}

}  // namespace

std::vector<std::uint8_t> _encode_png(PixelView pixels, const DeflateSettings& settings) {
  const std::vector<std::uint8_t> image_data = _image_data(pixels, settings);
  std::vector<std::uint8_t> bytes;
  // The PNG framing takes 8 bytes of signature, 25 of IHDR, 12 around IDAT and 12 of IEND, 57 in
  // all, so 64 spare bytes let on_write append without reallocating.
  bytes.reserve(image_data.size() + 64);
  Output output{&bytes};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, on_error, on_warning);
  if (!png) throw std::runtime_error("profit chart: libpng could not start");
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &output, on_write, on_flush);
  const bool written = info && write_png(png, info, pixels.width, pixels.height, image_data);
  // Runs on success and failure alike, before the throw below; info may be null here if its
  // creation failed.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!written) {
    throw std::runtime_error(std::string("profit chart: PNG writing failed: ") + output.error);
  }
  return bytes;
}

}  // namespace leap_chart

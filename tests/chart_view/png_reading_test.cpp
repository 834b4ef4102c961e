// The PNG reading behind the chart view: every row filter, the kinds of PNG that go through
// libpng instead, and damaged files.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "leap_desktop/chart_view/chart_view.hpp"
#include "leap_desktop/chart_view/png_rows.hpp"

namespace leap_desktop::chart_view {
namespace {

using Bytes = std::vector<std::uint8_t>;

// How libpng is asked to write a test picture.
struct Encoding {
  // The defaults describe the plain 8-bit RGB picture without interlacing that is_plain_rgb()
  // accepts; a test case overrides just the field that makes its picture different.
  int colour_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  int filters = PNG_ALL_FILTERS;
  bool interlaced = false;
};

// libpng calls this repeatedly with pieces of the file, so each piece is appended. The I/O pointer
// is the vector that encode() registers with png_set_write_fn.
void append_to(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// `rows` holds whole rows in the layout of the colour type and bit depth.
Bytes encode(int width, int height, const Bytes& rows, const Encoding& how) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where setjmp then returns nonzero. The
  // write structures are released before the error becomes an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the test picture could not be encoded");
  }
  png_set_write_fn(png, &out, append_to, nullptr);
  png_set_IHDR(png, info, width, height, how.bit_depth, how.colour_type,
               how.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A palette picture needs its colours set before png_write_info writes the header chunks. There
  // are four entries, so the index bytes in `rows` must stay within 0 to 3.
  if (how.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{250, 10, 20}, {5, 200, 60}, {30, 40, 220}, {128, 128, 128}};
    png_set_PLTE(png, info, palette, 4);
  }
  // `filters` is a mask: a single bit forces that filter on the rows, while several bits let
  // libpng choose among them row by row.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filters);
  png_write_info(png, info);
  // The row length comes from the data rather than from the colour type, so `rows` must hold
  // exactly `height` equal rows. A 16-bit RGB row of 37 pixels, for instance, is 37 * 6 = 222
  // bytes.
  const std::size_t row_bytes = rows.size() / height;
  std::vector<png_bytep> pointers;
  for (int y = 0; y < height; ++y) {
    pointers.push_back(const_cast<png_bytep>(rows.data() + y * row_bytes));
  }
  // png_write_image takes the whole picture at once, so it can make the several passes an
  // interlaced file needs.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Gradients, edges and noise, so that every filter has work to do.
RgbImage busy_picture(int width, int height) {
  // Red rises smoothly from left to right, green jumps between 20 and 230 in blocks of 7 x 5
  // pixels, and blue is noise from a fixed seed, so the picture is the same on each call.
  RgbImage image{width, height, {}};
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245 + 12345;
      const bool edge = (x / 7 + y / 5) % 2 == 0;
      image.pixels.push_back(std::uint8_t(x * 255 / width));
      image.pixels.push_back(std::uint8_t(edge ? 230 : 20));
      image.pixels.push_back(std::uint8_t(noise >> 24));
    }
  }
  return image;
}

// A PNG file put together by hand around the given rows, each starting with its filter type.
Bytes hand_made_png(int width, int height, const Bytes& filtered_rows) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // A chunk is a big-endian length, a four-letter type, the data and a CRC. The CRC covers type
  // and data but not the length, which is why `start` is taken after the length has been written.
  auto chunk = [&out](const char* type, const Bytes& data) {
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(length >> shift));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, out.data() + start, static_cast<uInt>(out.size() - start)));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(crc >> shift));
  };
  // Only the low two bytes of each big-endian dimension are filled in, so sizes up to 65,535 fit.
  // The bytes left at zero select the standard compression and filter methods and no interlacing.
  Bytes header(13, 0);
  header[3] = std::uint8_t(width);
  header[2] = std::uint8_t(width >> 8);
  header[7] = std::uint8_t(height);
  header[6] = std::uint8_t(height >> 8);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  chunk("IHDR", header);
  // compressBound gives the largest size the output can need; compress then overwrites `size` with
  // the length really used, and the buffer is cut to it. The rows are not checked against the
  // width and height, so a caller can make them disagree.
  uLongf size = compressBound(static_cast<uLong>(filtered_rows.size()));
  Bytes compressed(size);
  compress(compressed.data(), &size, filtered_rows.data(),
           static_cast<uLong>(filtered_rows.size()));
  compressed.resize(size);
  chunk("IDAT", compressed);
  chunk("IEND", {});
  return out;
}

TEST(PngReading, EveryRowFilterGivesBackThePicture) {
  const RgbImage picture = busy_picture(61, 23);
  struct Case {
    const char* name;
    int filters;
  };
  for (const Case& c : {Case{"none", PNG_FILTER_NONE}, Case{"sub", PNG_FILTER_SUB},
                        Case{"up", PNG_FILTER_UP}, Case{"average", PNG_FILTER_AVG},
                        Case{"paeth", PNG_FILTER_PAETH}, Case{"mixed", PNG_ALL_FILTERS}}) {
    const Bytes png = encode(picture.width, picture.height, picture.pixels, {.filters = c.filters});
    // Makes sure the file takes the reader's own row path; otherwise libpng would undo the filters
    // and the comparison below would say nothing about that code.
    ASSERT_TRUE(read_png_file(png).is_plain_rgb()) << c.name;
    const RgbImage decoded = decode_png(png);
    EXPECT_EQ(decoded.width, picture.width) << c.name;
    EXPECT_EQ(decoded.height, picture.height) << c.name;
    EXPECT_EQ(decoded.pixels, picture.pixels) << c.name;
  }
}

TEST(PngReading, OtherKindsOfPngReadAsLibpngReadsThem) {
  const int width = 37;
  const int height = 19;
  struct Case {
    const char* name;
    Encoding how;
    int bytes_per_pixel;  // in the rows handed to the encoder
  };
  const Case cases[] = {
      {"grey", {.colour_type = PNG_COLOR_TYPE_GRAY}, 1},
      {"palette", {.colour_type = PNG_COLOR_TYPE_PALETTE}, 1},
      {"with alpha", {.colour_type = PNG_COLOR_TYPE_RGB_ALPHA}, 4},
      {"16-bit", {.bit_depth = 16}, 6},
      {"interlaced", {.interlaced = true}, 3},
  };
  for (const Case& c : cases) {
    Bytes rows;
    // Palette rows cycle through the four valid indexes. The other kinds get i * 37 cut to a byte,
    // which runs through varied values.
    for (int i = 0; i < width * height * c.bytes_per_pixel; ++i) {
      rows.push_back(std::uint8_t(c.how.colour_type == PNG_COLOR_TYPE_PALETTE ? i % 4 : i * 37));
    }
    const Bytes png = encode(width, height, rows, c.how);
    ASSERT_FALSE(read_png_file(png).is_plain_rgb()) << c.name;
    const RgbImage decoded = decode_png(png);
    // The expected pixels come from calling the libpng decoder directly on the same file, so
    // conversions such as dropping alpha or reducing 16 bits need not be repeated here.
    const RgbImage reference = decode_png_with_libpng(read_png_file(png), png);
    EXPECT_EQ(decoded.width, width) << c.name;
    EXPECT_EQ(decoded.height, height) << c.name;
    EXPECT_EQ(decoded.pixels, reference.pixels) << c.name;
    // And it scales like a chart does.
    const RgbImage scaled = scale_lanczos(decoded, {20, 10});
    // A label this small does not shrink the picture: the box has a lower bound well above 37 x
    // 19, so the full 37 * 19 * 3 bytes come back. The scaler is therefore called directly for the
    // 20 x 10 result.
    EXPECT_EQ(fit_chart(png, {32, 22}).pixels.size(), std::size_t{width * height * 3}) << c.name;
    EXPECT_EQ(scaled.pixels.size(), std::size_t{20 * 10 * 3}) << c.name;
  }
}

TEST(PngReading, DamagedFilesAreRefused) {
  const RgbImage picture = busy_picture(40, 30);
  const Bytes good = encode(picture.width, picture.height, picture.pixels, {});
  ASSERT_EQ(decode_png(good).pixels, picture.pixels);

  struct Case {
    const char* name;
    Bytes png;
  };
  std::vector<Case> cases;
  Bytes flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;  // inside the image data
  cases.push_back({"a chunk fails its check sum", flipped});
  cases.push_back({"cut short", Bytes(good.begin(), good.begin() + good.size() * 2 / 3)});
  cases.push_back({"no signature", Bytes(good.begin() + 8, good.end())});

  // Each row takes 7 bytes, a filter type and 2 * 3 colour bytes, so the second row's filter type
  // is at rows[7].
  Bytes rows;  // two rows of two pixels
  for (int y = 0; y < 2; ++y) {
    rows.push_back(y == 1 ? 7 : 0);  // the second row's filter type does not exist
    for (int i = 0; i < 6; ++i) rows.push_back(std::uint8_t(10 * i));
  }
  cases.push_back({"unknown row filter", hand_made_png(2, 2, rows)});
  cases.push_back({"image data too short", hand_made_png(2, 3, rows)});
  Bytes longer = rows;
  longer.insert(longer.end(), 7, 0);
  cases.push_back({"image data too long", hand_made_png(2, 2, longer)});

  // A bad row half-way down a picture large enough to be scaled.
  Bytes tall;
  // Every row but one uses filter 2, "up", which adds the row above. Decoding therefore succeeds
  // for 350 rows before it meets type 9, when scaling may already be under way.
  for (int y = 0; y < 700; ++y) {
    tall.push_back(y == 350 ? 9 : 2);
    tall.insert(tall.end(), 400 * 3, std::uint8_t(y));
  }
  cases.push_back({"unknown row filter while scaling", hand_made_png(400, 700, tall)});

  // Both entry points must refuse each file, since fit_chart reads rows while it scales instead of
  // calling for a finished picture first.
  for (const Case& c : cases) {
    EXPECT_THROW(decode_png(c.png), std::runtime_error) << c.name;
    EXPECT_THROW(fit_chart(c.png, {200, 200}), std::runtime_error) << c.name;
  }
  // This shows that the hand-made file is otherwise well formed: with filter 2 in place it decodes
  // to 2 * 2 * 3 = 12 bytes.
  rows[7] = 2;  // the same file with a real filter type reads
  EXPECT_EQ(decode_png(hand_made_png(2, 2, rows)).pixels.size(), std::size_t{12});
}

TEST(PngReading, ScaledChartMatchesScalingTheDecodedPicture) {
  // fit_chart decodes and scales band by band; the result is that of decoding, then scaling.
  const RgbImage picture = busy_picture(900, 700);
  const Bytes png = encode(picture.width, picture.height, picture.pixels, {});
  // The width limits the size: 700 * 500 / 900 = 388.9, which rounds to 389 rows. The pixels must
  // match byte for byte, so band borders may not change any rounding.
  const RgbImage fitted = fit_chart(png, {512, 512});  // box 500 x 500
  EXPECT_EQ(fitted.width, 500);
  EXPECT_EQ(fitted.height, 389);
  EXPECT_EQ(fitted.pixels, scale_lanczos(picture, {500, 389}).pixels);
}

}  // namespace
}  // namespace leap_desktop::chart_view

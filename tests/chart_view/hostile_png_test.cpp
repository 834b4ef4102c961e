// PNG files whose headers lie: a second header, and sizes no chart could have. Each is refused
// with the chart view's own error before any memory is sized from it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "leap_desktop/chart_view/chart_view.hpp"

namespace leap_desktop::chart_view {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append_big_endian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// A PNG file put together chunk by chunk, with any header the test wants.
class PngWriter {
 public:
  PngWriter() : bytes_{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'} {}

  PngWriter& chunk(const char* type, const Bytes& data) {
    append_big_endian(bytes_, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = bytes_.size();
    bytes_.insert(bytes_.end(), type, type + 4);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    append_big_endian(
        bytes_, static_cast<std::uint32_t>(
                    crc32(0, bytes_.data() + start, static_cast<uInt>(bytes_.size() - start))));
    return *this;
  }
  PngWriter& header(std::uint32_t width, std::uint32_t height, int colour_type, int bit_depth = 8) {
    Bytes data;
    append_big_endian(data, width);
    append_big_endian(data, height);
    data.insert(data.end(), {std::uint8_t(bit_depth), std::uint8_t(colour_type), 0, 0, 0});
    return chunk("IHDR", data);
  }
  // `rows` rows of `row_bytes` zero bytes, each after filter type 0, compressed.
  PngWriter& zero_rows(std::size_t rows, std::size_t row_bytes) {
    const Bytes raw(rows * (row_bytes + 1), 0);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes compressed(size);
    compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    compressed.resize(size);
    return chunk("IDAT", compressed);
  }
  PngWriter& palette() { return chunk("PLTE", {0, 0, 0, 255, 255, 255}); }
  Bytes end() {
    chunk("IEND", {});
    return bytes_;
  }

 private:
  Bytes bytes_;
};

constexpr int GREY = 0;
constexpr int RGB = 2;
constexpr int PALETTE = 3;

// Runs `read` and gives the message of the std::runtime_error it throws, or a note that it
// threw none.
template <typename Read>
std::string refusal_of(Read read) {
  try {
    read();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "nothing was thrown";
}

TEST(HostilePng, SecondHeaderIsADamagedFile) {
  struct Case {
    const char* name;
    Bytes png;
  };
  const Case cases[] = {
      // The grey rows fill 320 x 1000; sizing from the later header gave room for 320 x 320.
      {"grey image, then an 8-bit RGB header",
       PngWriter().header(320, 1000, GREY).zero_rows(1000, 320).header(320, 320, RGB).end()},
      {"grey image, then a 16-bit RGB header",
       PngWriter().header(320, 1000, GREY).zero_rows(1000, 320).header(320, 320, RGB, 16).end()},
      {"two headers before the data",
       PngWriter().header(320, 1000, GREY).header(320, 320, RGB).zero_rows(1000, 320).end()},
  };
  for (const Case& c : cases) {
    for (const PixelSize label : {PixelSize{100, 100}, PixelSize{4000, 4000}}) {
      const std::string refusal = refusal_of([&] { fit_chart(c.png, label); });
      EXPECT_EQ(refusal.rfind("cannot read the chart image", 0), 0u)
          << c.name << " in " << label.width << ": " << refusal;
    }
    EXPECT_EQ(refusal_of([&] { decode_png(c.png); }).rfind("cannot read the chart image", 0), 0u)
        << c.name;
  }
}

// Sizes no chart has (a chart is 1840 x 1446) are refused from the header alone, whatever the
// rest of the file holds.
TEST(HostilePng, SizesBeyondAnyChartAreRefused) {
  struct Case {
    const char* name;
    Bytes png;
  };
  const Case cases[] = {
      {"palette, 1,000,000 x 1,400",
       PngWriter().header(1'000'000, 1'400, PALETTE).palette().zero_rows(1, 10).end()},
      {"RGB, 20,000,000 x 3", PngWriter().header(20'000'000, 3, RGB).zero_rows(1, 10).end()},
      {"one pixel wider than 8,192",
       PngWriter().header(8'193, 2, RGB).zero_rows(2, 8'193 * 3).end()},
      {"one pixel taller than 8,192", PngWriter().header(2, 8'193, GREY).zero_rows(8'193, 2).end()},
      {"4,097 x 4,097, above 16 MP", PngWriter().header(4'097, 4'097, GREY).zero_rows(1, 10).end()},
      {"largest header value",
       PngWriter().header(0x7fffffff, 0x7fffffff, RGB).zero_rows(1, 1).end()},
  };
  for (const Case& c : cases) {
    for (const auto& read :
         {std::function<void()>([&] { decode_png(c.png); }), std::function<void()>([&] {
            fit_chart(c.png, {932, 735});
          })}) {
      const std::string refusal = refusal_of(read);
      EXPECT_EQ(refusal, "cannot read the chart image: an image too large to be a chart") << c.name;
    }
  }
}

// The largest sizes allowed still read.
TEST(HostilePng, SizesAtTheLimitRead) {
  const Bytes wide = PngWriter().header(8'192, 2, RGB).zero_rows(2, 8'192 * 3).end();
  EXPECT_EQ(decode_png(wide).pixels.size(), std::size_t{8'192} * 2 * 3);
  EXPECT_EQ(fit_chart(wide, {1000, 1000}).width, 988);
  const Bytes tall = PngWriter().header(2, 8'192, GREY).zero_rows(8'192, 2).end();
  EXPECT_EQ(decode_png(tall).height, 8'192);
}

// Image data far too short for the size declared is refused before any scaling is set up.
TEST(HostilePng, DataTooShortForTheSizeIsRefusedFirst) {
  struct Case {
    const char* name;
    Bytes png;
  };
  const Case cases[] = {
      {"RGB 4,096 x 4,096 in a few bytes",
       PngWriter().header(4'096, 4'096, RGB).zero_rows(1, 10).end()},
      {"palette 4,096 x 4,096 in a few bytes",
       PngWriter().header(4'096, 4'096, PALETTE).palette().zero_rows(1, 10).end()},
  };
  for (const Case& c : cases) {
    for (const auto& read :
         {std::function<void()>([&] { decode_png(c.png); }), std::function<void()>([&] {
            fit_chart(c.png, {932, 735});
          })}) {
      EXPECT_EQ(refusal_of(read), "cannot read the chart image: too little image data for its size")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace leap_desktop::chart_view

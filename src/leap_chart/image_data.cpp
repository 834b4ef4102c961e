#include "leap_chart_detail/image_data.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace leap_chart {
namespace {

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;
// zlib header: deflate with a 32 KiB window, maximum compression, no preset dictionary.
constexpr std::uint8_t kZlibHeader[] = {0x78, 0xDA};
constexpr int kWindowBits = 15;
// Level 9 only doubles the hash table that each restart clears, for no smaller file here.
constexpr int kMemoryLevel = 8;
constexpr std::size_t kChunk = 64 * 1024;

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("profit chart: zlib failed in ") + what);
}

// A raw deflate stream (no zlib header or checksum), so that separately compressed pieces can be
// joined between its blocks.
class RawDeflater {
 public:
  RawDeflater(int level, int strategy, const DeflateSettings& tuning = {}) : tuning_(tuning) {
    if (deflateInit2(&stream_, level, Z_DEFLATED, -kWindowBits, kMemoryLevel, strategy) != Z_OK) {
      fail("deflateInit2");
    }
    apply_tuning();
  }
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;
  ~RawDeflater() { deflateEnd(&stream_); }

  // Compresses `size` bytes onto `out`. Z_SYNC_FLUSH ends on a byte boundary after a complete
  // block, where other pieces may be joined; Z_FINISH ends the stream.
  void write(const std::uint8_t* data, std::size_t size, int flush,
             std::vector<std::uint8_t>& out) {
    stream_.next_in = const_cast<std::uint8_t*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    for (;;) {
      stream_.next_out = buffer_.data();
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      const int status = deflate(&stream_, flush);
      if (status == Z_STREAM_ERROR) fail("deflate");
      out.insert(out.end(), buffer_.data(), buffer_.data() + (buffer_.size() - stream_.avail_out));
      if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_out != 0) break;
    }
  }

  // Starts afresh after a joined piece: nothing before it is referenced any more.
  void restart() {
    if (deflateReset(&stream_) != Z_OK) fail("deflateReset");
    apply_tuning();  // a reset returns to the level's own limits
  }

 private:
  void apply_tuning() {
    if (tuning_.max_chain > 0 && deflateTune(&stream_, tuning_.good_length, tuning_.max_lazy,
                                             tuning_.nice_length, tuning_.max_chain) != Z_OK) {
      fail("deflateTune");
    }
  }

  DeflateSettings tuning_;
  z_stream stream_{};
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kChunk);
};

// Compressed runs of rows equal to the row above: each such row, filtered with "Up", is the filter
// byte followed by zeros. A piece holds 2^k such rows as self-contained blocks ending on a byte
// boundary, so any run is a join of pieces, each compressed once per image.
class RepeatedRows {
 public:
  explicit RepeatedRows(std::size_t row_size) : zero_row_(row_size, 0) {
    zero_row_[0] = kFilterUp;
    row_adler_ = adler32(adler32(0, nullptr, 0), zero_row_.data(), static_cast<uInt>(row_size));
  }

  void append_run(int rows, std::vector<std::uint8_t>& out) {
    for (int size = 1 << 30; size > 0; size >>= 1) {
      if (rows & size) {
        const std::vector<std::uint8_t>& bytes = piece(size);
        out.insert(out.end(), bytes.begin(), bytes.end());
      }
    }
  }

  const std::vector<std::uint8_t>& zero_row() const { return zero_row_; }

  uLong add_to_checksum(uLong adler, int rows) const {
    for (int row = 0; row < rows; ++row) {
      adler = adler32_combine(adler, row_adler_, static_cast<z_off_t>(zero_row_.size()));
    }
    return adler;
  }

 private:
  const std::vector<std::uint8_t>& piece(int rows) {
    auto found = pieces_.find(rows);
    if (found != pieces_.end()) return found->second;
    std::vector<std::uint8_t> bytes;
    // Zero runs only need matches one byte back: run-length matching finds them fastest.
    RawDeflater deflater(Z_BEST_COMPRESSION, Z_RLE);
    for (int row = 0; row < rows; ++row) {
      deflater.write(zero_row_.data(), zero_row_.size(), row + 1 < rows ? Z_NO_FLUSH : Z_SYNC_FLUSH,
                     bytes);
    }
    return pieces_.emplace(rows, std::move(bytes)).first->second;
  }

  std::vector<std::uint8_t> zero_row_;
  uLong row_adler_ = 0;
  std::map<int, std::vector<std::uint8_t>> pieces_;
};

void pack_rgb(const std::uint8_t* source, int width, std::uint8_t* row) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t word;
    std::memcpy(&word, source + 4 * x, sizeof word);
    row[3 * x] = static_cast<std::uint8_t>(word >> 16);
    row[3 * x + 1] = static_cast<std::uint8_t>(word >> 8);
    row[3 * x + 2] = static_cast<std::uint8_t>(word);
  }
}

// Which rows equal the row above: those are written as zeros with the "Up" filter.
std::vector<bool> rows_equal_to_above(PixelView pixels) {
  const std::size_t pixel_bytes = static_cast<std::size_t>(pixels.width) * 4;
  std::vector<bool> equal(static_cast<std::size_t>(pixels.height), false);
  for (int y = 1; y < pixels.height; ++y) {
    const std::uint8_t* source = pixels.data + static_cast<std::size_t>(y) * pixels.stride;
    equal[y] = std::memcmp(source, source - pixels.stride, pixel_bytes) == 0;
  }
  return equal;
}

// The row after a joined run of equal rows nearest the middle of the rows to compress, or 0. The
// stream restarts there anyway, so the rows on each side compress independently to the same bytes.
int split_row(const std::vector<bool>& equal, int repeat_run) {
  const int height = static_cast<int>(equal.size());
  const int work = static_cast<int>(std::count(equal.begin(), equal.end(), false));
  int best = 0;
  int best_distance = work;
  int run = 0;
  int work_before = 0;
  for (int y = 0; y < height; ++y) {
    if (equal[y]) {
      ++run;
      continue;
    }
    if (run >= repeat_run && std::abs(2 * work_before - work) < best_distance) {
      best = y;
      best_distance = std::abs(2 * work_before - work);
    }
    run = 0;
    ++work_before;
  }
  return best;
}

struct Segment {
  std::vector<std::uint8_t> bytes;
  uLong adler = adler32(0, nullptr, 0);
};

// Rows [begin, end) as raw deflate from a fresh start. The last segment finishes the stream; any
// other ends after its closing run of equal rows, on a byte boundary where the next may join.
Segment compress_rows(PixelView pixels, const std::vector<bool>& equal, int begin, int end,
                      bool last, const DeflateSettings& settings) {
  const std::size_t row_size = static_cast<std::size_t>(pixels.width) * 3 + 1;
  Segment segment;
  RawDeflater deflater(settings.level, settings.strategy, settings);
  RepeatedRows repeated(row_size);

  std::vector<std::uint8_t> row(row_size, kFilterNone);
  int pending_repeats = 0;
  const auto write_repeats = [&] {
    if (pending_repeats >= settings.repeat_run) {
      deflater.write(nullptr, 0, Z_SYNC_FLUSH, segment.bytes);
      repeated.append_run(pending_repeats, segment.bytes);
      deflater.restart();
    } else {
      for (int i = 0; i < pending_repeats; ++i) {
        deflater.write(repeated.zero_row().data(), row_size, Z_NO_FLUSH, segment.bytes);
      }
    }
    segment.adler = repeated.add_to_checksum(segment.adler, pending_repeats);
    pending_repeats = 0;
  };

  for (int y = begin; y < end; ++y) {
    if (equal[y]) {
      ++pending_repeats;
      continue;
    }
    write_repeats();
    pack_rgb(pixels.data + static_cast<std::size_t>(y) * pixels.stride, pixels.width,
             row.data() + 1);
    deflater.write(row.data(), row_size, Z_NO_FLUSH, segment.bytes);
    segment.adler = adler32(segment.adler, row.data(), static_cast<uInt>(row_size));
  }
  write_repeats();
  if (last) deflater.write(nullptr, 0, Z_FINISH, segment.bytes);
  return segment;
}

}  // namespace

std::vector<std::uint8_t> _image_data(PixelView pixels, const DeflateSettings& settings,
                                      bool use_two_threads) {
  const std::size_t row_size = static_cast<std::size_t>(pixels.width) * 3 + 1;
  const std::vector<bool> equal = rows_equal_to_above(pixels);
  const int split = use_two_threads ? split_row(equal, settings.repeat_run) : 0;

  Segment first;
  Segment second;
  if (split > 0) {
    // The lower rows compress on a second thread; the bytes are the same as in one pass.
    std::exception_ptr failure;
    std::thread lower([&] {
      try {
        second = compress_rows(pixels, equal, split, pixels.height, true, settings);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    try {
      first = compress_rows(pixels, equal, 0, split, false, settings);
    } catch (...) {
      lower.join();
      throw;
    }
    lower.join();
    if (failure) std::rethrow_exception(failure);
  } else {
    first = compress_rows(pixels, equal, 0, pixels.height, true, settings);
  }

  std::vector<std::uint8_t> out(std::begin(kZlibHeader), std::end(kZlibHeader));
  out.reserve(out.size() + first.bytes.size() + second.bytes.size() + 4);
  out.insert(out.end(), first.bytes.begin(), first.bytes.end());
  out.insert(out.end(), second.bytes.begin(), second.bytes.end());
  uLong adler = first.adler;
  if (split > 0) {
    const auto lower_size = static_cast<z_off_t>(row_size * (pixels.height - split));
    adler = adler32_combine(adler, second.adler, lower_size);
  }
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  }
  return out;
}

}  // namespace leap_chart

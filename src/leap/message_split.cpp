#include <leap/leap.hpp>

#include "leap_detail/result_text.hpp"
#include "leap_detail/unicode.hpp"

namespace leap {
namespace {

// The byte offset after `count` code points of a UTF-8 text (or its end).
std::size_t after_code_points(std::string_view utf8, std::size_t count) {
  std::size_t offset = 0;
  while (offset < utf8.size() && count > 0) {
    ++offset;
    while (offset < utf8.size() && (static_cast<unsigned char>(utf8[offset]) & 0xC0) == 0x80) {
      ++offset;
    }
    --count;
  }
  return offset;
}

}  // namespace

static_assert(MESSAGE_LIMIT == 1950, "split_message's default limit is the listing's");

std::vector<std::string> split_message(std::string_view text, std::size_t limit) {
  if (limit == 0) limit = 1;
  std::vector<std::string> pieces;
  std::string piece;
  std::size_t piece_length = 0;
  bool open = false;  // a piece has been started (it may still be empty: an empty first line)
  auto close = [&] {
    if (open) pieces.push_back(std::move(piece));
    piece.clear();
    piece_length = 0;
    open = false;
  };
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::size_t line_length = code_point_length(line);
    if (open && piece_length + 1 + line_length > limit) close();
    while (line_length > limit) {  // a line on its own that does not fit: cut within it
      close();
      const auto cut = after_code_points(line, limit);
      pieces.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      line_length -= limit;
    }
    if (open) {
      piece += '\n';
      ++piece_length;
    }
    piece += line;
    piece_length += line_length;
    open = true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  close();
  return pieces;
}

}  // namespace leap

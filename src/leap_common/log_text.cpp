/*
 * Rewrites arbitrary bytes as text for one log line. printable_log_text eats its view from the
 * front: decode checks one UTF-8 sequence, needs_escape picks the code points to hide, and escaped
 * spells those out in ASCII. A byte that starts no valid sequence is written in hex and dropped
 * alone, so each pass advances and decoding resumes at the next byte.
 */
#include "leap_common/log_text.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace leap {
namespace {

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// The code point at the start of `text`, or nothing for a byte that starts no valid sequence.
std::optional<Decoded> decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // Needs a non-empty text, which the loop in printable_log_text guarantees.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  // The smallest code point that needs this many bytes; anything below it is an overlong form,
  // such as C0 80 for zero, and is refused.
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{value, length};
}

// Code points that move the cursor, end a line or turn the writing direction in a terminal.
bool needs_escape(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string escaped(char32_t c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  char text[12];
  if (c < 0x80) {
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
  } else {
    // needs_escape picks nothing above 0x2069, so four hex digits are enough.
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
  }
  return text;
}

}  // namespace

std::string printable_log_text(std::string_view text, std::size_t max_code_points) {
  std::string out;
  std::size_t kept = 0;
  while (!text.empty()) {
    // Tested while text is left, so exactly max_code_points gets no "…". An escape or bad byte
    // counts as one.
    if (kept == max_code_points) {
      out += "…";
      break;
    }
    const auto decoded = decode(text);
    if (!decoded) {
      char bad[8];
      std::snprintf(bad, sizeof bad, "\\x%02x",
                    static_cast<unsigned>(static_cast<std::uint8_t>(text.front())));
      out += bad;
      text.remove_prefix(1);
    } else {
      if (needs_escape(decoded->code_point)) {
        out += escaped(decoded->code_point);
      } else {
        out.append(text.substr(0, decoded->length));
      }
      text.remove_prefix(decoded->length);
    }
    ++kept;
  }
  return out;
}

}  // namespace leap

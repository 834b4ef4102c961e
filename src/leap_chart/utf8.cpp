/*
 * Converts UTF-8 through ICU's UTF-16 strings, to code points or back to UTF-8. Malformed
 * sequences become U+FFFD while decoding, so neither function reports an error for them.
 */
#include "leap_chart_detail/utf8.hpp"

#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace leap_chart {
namespace {

icu::UnicodeString decode(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

}  // namespace

std::u32string _code_points(std::string_view utf8) {
  const icu::UnicodeString text = decode(utf8);
  std::u32string code_points;
  code_points.reserve(text.length());
  // moveIndex32 steps over a surrogate pair as one, so a character above U+FFFF gives one entry
  // though length() counts two units.
  for (std::int32_t index = 0; index < text.length(); index = text.moveIndex32(index, 1)) {
    code_points.push_back(static_cast<char32_t>(text.char32At(index)));
  }
  return code_points;
}

std::string _well_formed(std::string_view utf8) {
  std::string text;
  decode(utf8).toUTF8String(text);
  return text;
}

}  // namespace leap_chart

/*
 * Counts code points in UTF-8 text and brings ticker symbols to one form, upper-cased and without
 * surrounding white space.
 */
#include "leap_detail/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace leap {

std::size_t code_point_length(std::string_view utf8) {
  std::size_t count = 0;
  for (unsigned char byte : utf8) {
    // Continuation bytes have the form 10xxxxxx, so one byte per sequence counts: the two bytes C3
    // A9 give 1.
    if ((byte & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string normalize_symbol(std::string_view symbol) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(symbol.data(), static_cast<int32_t>(symbol.size())));
  // The root locale keeps the result independent of the machine's language settings.
  text.toUpper(icu::Locale::getRoot());

  int32_t begin = 0;
  int32_t end = text.length();
  while (begin < end && u_isUWhiteSpace(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
  while (end > begin) {
    const int32_t last = text.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(text.char32At(last))) break;
    end = last;
  }
  std::string out;
  text.tempSubStringBetween(begin, end).toUTF8String(out);
  return out;
}

}  // namespace leap

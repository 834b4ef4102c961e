/*
 * Gives fuzz targets two stateless helpers: a check that ends the process when a property does not
 * hold, and a strict UTF-8 test whose answer can be passed to that check.
 */
#ifndef LEAP_FUZZ_CHECKS_HPP
#define LEAP_FUZZ_CHECKS_HPP

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace leap_fuzz {

// A broken property is a finding: libFuzzer keeps the input that aborted.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
inline bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07;
    } else {
      return false;
    }
    // The lead byte counts too: with 2 bytes left and extra = 2 the sequence is cut off, and 2 <=
    // 2 rejects it before text[i + k] could run past the end.
    if (text.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 decodes to 0, an overlong form. Two-byte forms need no test here, because leads C0
    // and C1 were refused above.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace leap_fuzz

#endif  // LEAP_FUZZ_CHECKS_HPP

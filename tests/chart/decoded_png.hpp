#ifndef LEAP_TESTS_CHART_DECODED_PNG_HPP
#define LEAP_TESTS_CHART_DECODED_PNG_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "leap_chart_detail/grid.hpp"

namespace leap_chart::testing {

// A PNG file read back with libpng, as 8-bit RGB.
struct DecodedPng {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int color_type = 0;
  std::vector<std::string> chunks;  // chunk names in file order
  std::vector<std::uint8_t> rgb;

  Rgb pixel(int x, int y) const;
};

// Throws std::runtime_error when libpng cannot read the file.
DecodedPng decode_png(const std::vector<std::uint8_t>& file);

}  // namespace leap_chart::testing

#endif  // LEAP_TESTS_CHART_DECODED_PNG_HPP

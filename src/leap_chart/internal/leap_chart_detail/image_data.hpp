#ifndef LEAP_CHART_DETAIL_IMAGE_DATA_HPP
#define LEAP_CHART_DETAIL_IMAGE_DATA_HPP

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "leap_chart_detail/canvas.hpp"

namespace leap_chart {

// How the image data is compressed. The defaults are the chart's choice, measured against the
// alternatives in bench/chart_bench.cpp: zlib's greedy matcher (levels 1 to 3) searching deeper
// than any of those levels gives a file 13 % smaller than level 1 for a fifth more work; lazy
// matching (levels 4 to 9) saves up to 8 % more for two to six times the work.
struct DeflateSettings {
  // zlib's level and strategy for the rows that differ from the row above.
  int level = 2;
  int strategy = Z_DEFAULT_STRATEGY;
  // zlib's search limits (deflateTune): with a greedy level, max_lazy is the longest match whose
  // positions are still indexed. max_chain 0 keeps the level's own limits.
  int good_length = 4;
  int max_lazy = 32;
  int nice_length = 258;
  int max_chain = 48;
  // Runs of at least this many rows equal to the row above are not searched again but joined in
  // as ready-made compressed pieces; shorter runs go through zlib with the other rows.
  int repeat_run = 4;
};

// The PNG image data of an 8-bit RGB image: the zlib stream of its filtered rows. A row equal to
// the row above is written with the "Up" filter (all zeros), every other row unfiltered, which
// compresses flat tiles and anti-aliased text best. With use_two_threads the rows are split where
// the stream restarts anyway and compressed on two threads into the same bytes. Throws
// std::runtime_error when zlib fails.
std::vector<std::uint8_t> _image_data(PixelView pixels, const DeflateSettings& settings = {},
                                      bool use_two_threads = true);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_IMAGE_DATA_HPP

#ifndef LEAP_CHART_DETAIL_PNG_ENCODER_HPP
#define LEAP_CHART_DETAIL_PNG_ENCODER_HPP

#include <cstdint>
#include <vector>

#include "leap_chart_detail/canvas.hpp"
#include "leap_chart_detail/image_data.hpp"

namespace leap_chart {

// A truecolour 8-bit PNG file without alpha: signature, IHDR, one IDAT and IEND, no ancillary
// chunk. libpng writes the file; the image data comes from _image_data. Throws std::runtime_error
// when libpng or zlib fails.
std::vector<std::uint8_t> _encode_png(PixelView pixels, const DeflateSettings& settings = {});

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_PNG_ENCODER_HPP

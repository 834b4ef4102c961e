// The chart view's PNG reader and fitting on any bytes: a picture of the promised size or a
// std::runtime_error, never a memory error. The first four bytes give the label size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "fuzz_checks.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"

using leap_fuzz::require;
namespace chart_view = leap_desktop::chart_view;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  chart_view::set_up_scaler();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const chart_view::PixelSize label{1 + (data[0] | (data[1] & 0x07) << 8),
                                    1 + (data[2] | (data[3] & 0x07) << 8)};
  const std::span<const std::uint8_t> png(data + 4, size - 4);
  try {
    const auto image = chart_view::decode_png(png);
    require(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 3,
            "decoded pixels match the size");
  } catch (const std::runtime_error&) {
  }
  try {
    const auto fitted = chart_view::fit_chart(png, label);
    require(fitted.pixels.size() == static_cast<std::size_t>(fitted.width) * fitted.height * 3,
            "fitted pixels match the size");
  } catch (const std::runtime_error&) {
  }
  return 0;
}

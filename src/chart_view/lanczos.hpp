#ifndef LEAP_CHART_VIEW_LANCZOS_HPP
#define LEAP_CHART_VIEW_LANCZOS_HPP

#include <array>
#include <cstdint>
#include <memory>

#include "chart_view.hpp"

struct SwsContext;

// Lanczos down-scaling through libswscale, fed band by band.
namespace leap_desktop {

// Lobes of the Lanczos window. Two keep the scaled chart sharp with less ringing around its
// text than three, at two thirds of the work.
inline constexpr double LANCZOS_LOBES = 2.0;

// Scales the red, green and blue planes of one picture, each on its own: libswscale resamples
// the planes of YUV 4:4:4 independently, whereas its RGB formats convert to YUV inside, which
// bleeds colour across sharp edges.
class PlanarLanczos {
 public:
  // Builds the filters: a few milliseconds, worth starting while the picture is decoded.
  // Throws std::runtime_error when libswscale refuses the sizes.
  PlanarLanczos(PixelSize from, PixelSize to);
  ~PlanarLanczos();
  PlanarLanczos(const PlanarLanczos&) = delete;
  PlanarLanczos& operator=(const PlanarLanczos&) = delete;

  // Scales the next `rows` source rows, which start at row `first`, given as three planes of
  // `from.width` bytes a row. Bands come in order from the top.
  void scale_band(const std::array<const std::uint8_t*, 3>& planes, int first, int rows);

  // The scaled picture, once every band is in.
  RgbImage result() const;

 private:
  PixelSize from_;
  PixelSize to_;
  SwsContext* context_ = nullptr;
  std::unique_ptr<std::uint8_t[]> scaled_;  // three planes of to.width * to.height
};

// Splits a row of packed RGB into three planes, and joins them back.
void split_rgb(const std::uint8_t* rgb, int width, std::uint8_t* red, std::uint8_t* green,
               std::uint8_t* blue);
void join_rgb(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
              int width, std::uint8_t* rgb);

}  // namespace leap_desktop

#endif  // LEAP_CHART_VIEW_LANCZOS_HPP

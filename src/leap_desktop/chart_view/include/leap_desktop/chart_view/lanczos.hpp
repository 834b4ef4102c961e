#ifndef LEAP_DESKTOP_CHART_VIEW_LANCZOS_HPP
#define LEAP_DESKTOP_CHART_VIEW_LANCZOS_HPP

#include <cstdint>

#include "leap_desktop/chart_view/chart_view.hpp"

struct SwsContext;

// Lanczos down-scaling through libswscale.
namespace leap_desktop::chart_view {

// Lobes of the Lanczos window. Two keep the scaled chart sharp with less ringing around its
// text than three, at two thirds of the work.
inline constexpr double LANCZOS_LOBES = 2.0;

// Scales the red, green and blue planes of one picture, each on its own: libswscale resamples
// the planes of YUV 4:4:4 independently, whereas its RGB formats convert to YUV inside, which
// bleeds colour across sharp edges. Any band of output rows can be asked for, so that two
// scalers can share the work of one picture.
class PlanarLanczos {
 public:
  // Builds the filters: a few milliseconds, worth doing while the picture is decoded.
  // Throws std::runtime_error when libswscale refuses the sizes.
  PlanarLanczos(PixelSize from, PixelSize to);
  ~PlanarLanczos();
  PlanarLanczos(const PlanarLanczos&) = delete;
  PlanarLanczos& operator=(const PlanarLanczos&) = delete;

  // Output rows [first, first + rows) of the whole picture, from `planes` (red, green and blue,
  // from.width x from.height bytes each, one after the other) into `scaled` (the same layout at
  // to.width x to.height). It may write a few bytes into the row after the last one asked for,
  // which must then belong to nobody else. Throws std::runtime_error when libswscale fails.
  void scale_rows(std::uint8_t* planes, int first, int rows, std::uint8_t* scaled);

 private:
  PixelSize from_;
  PixelSize to_;
  SwsContext* context_ = nullptr;
};

// Splits a row of packed RGB into three planes, and joins them back.
void split_rgb(const std::uint8_t* rgb, int width, std::uint8_t* red, std::uint8_t* green,
               std::uint8_t* blue);
void join_rgb(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
              int width, std::uint8_t* rgb);

}  // namespace leap_desktop::chart_view

#endif  // LEAP_DESKTOP_CHART_VIEW_LANCZOS_HPP

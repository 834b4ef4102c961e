#ifndef LEAP_CHART_DETAIL_FITTED_CHART_HPP
#define LEAP_CHART_DETAIL_FITTED_CHART_HPP

#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "leap_chart_detail/font.hpp"
#include "leap_chart_detail/font_files.hpp"
#include "leap_chart_detail/grid.hpp"

namespace leap_chart {

// The fonts of fitted pictures, loaded at each pixel size the first time it is asked for:
// condensed faces first, as they keep more digits in a narrow cell. Safe from any thread.
class FittedFonts {
 public:
  explicit FittedFonts(FontFinder finder);
  ChartFont font(int size, bool bold);

 private:
  FontFinder finder_;
  std::mutex mutex_;
  std::map<std::pair<int, bool>, ChartFont> loaded_;
};

// The system's, shared by the whole process.
FittedFonts& _shared_fitted_fonts();

// render_fitted_profit_picture with the date and the fonts given.
FittedProfitPicture _render_fitted_profit_picture(const leap::LeapSetup& setup,
                                                  const WhatIf& what_if, int width, int height,
                                                  double pixel_ratio, std::string_view branding,
                                                  Date today, FittedFonts& fonts);

}  // namespace leap_chart

#endif  // LEAP_CHART_DETAIL_FITTED_CHART_HPP

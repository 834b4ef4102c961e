#include "chart_view.hpp"

#include <png.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace leap_desktop {

PixelSize chart_box(PixelSize label) {
  return {std::max(label.width - CHART_MARGIN, MIN_CHART_BOX),
          std::max(label.height - CHART_MARGIN, MIN_CHART_BOX)};
}

PixelSize fitted_size(PixelSize image, PixelSize box) {
  if (image.width <= box.width && image.height <= box.height) return image;
  const double by_width = static_cast<double>(box.width) / image.width;
  const double by_height = static_cast<double>(box.height) / image.height;
  auto scaled = [](int side, double ratio) {
    return std::max(1, static_cast<int>(std::nearbyint(side * ratio)));
  };
  if (by_width <= by_height) return {box.width, scaled(image.height, by_width)};
  return {scaled(image.width, by_height), box.height};
}

RgbImage decode_png(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    throw std::runtime_error(std::string("cannot read the chart image: ") + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  RgbImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot decode the chart image: " + message);
  }
  return out;
}

RgbImage scale_lanczos(const RgbImage& source, PixelSize target) {
  if (target.width == source.width && target.height == source.height) return source;

  // Each channel is scaled on its own as a grey plane: swscale's RGB formats pass through YUV
  // inside, which bleeds colour across sharp edges.
  std::unique_ptr<SwsContext, decltype(&sws_freeContext)> context(
      sws_getContext(source.width, source.height, AV_PIX_FMT_GRAY8, target.width, target.height,
                     AV_PIX_FMT_GRAY8, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr),
      &sws_freeContext);
  if (!context) throw std::runtime_error("cannot scale the chart image");

  const std::size_t in_count = std::size_t(source.width) * source.height;
  const std::size_t out_count = std::size_t(target.width) * target.height;
  std::vector<std::uint8_t> plane(in_count);
  std::vector<std::uint8_t> scaled(out_count);
  RgbImage result{target.width, target.height, std::vector<std::uint8_t>(out_count * 3)};
  for (int channel = 0; channel < 3; ++channel) {
    for (std::size_t i = 0; i < in_count; ++i) plane[i] = source.pixels[3 * i + channel];
    const std::uint8_t* in_planes[4] = {plane.data()};
    const int in_strides[4] = {source.width};
    std::uint8_t* out_planes[4] = {scaled.data()};
    const int out_strides[4] = {target.width};
    sws_scale(context.get(), in_planes, in_strides, 0, source.height, out_planes, out_strides);
    for (std::size_t i = 0; i < out_count; ++i) result.pixels[3 * i + channel] = scaled[i];
  }
  return result;
}

RgbImage fit_chart(std::span<const std::uint8_t> png, PixelSize label) {
  RgbImage image = decode_png(png);
  const PixelSize size = fitted_size({image.width, image.height}, chart_box(label));
  return scale_lanczos(image, size);
}

}  // namespace leap_desktop

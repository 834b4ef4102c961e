#include "leap_desktop/chart_view_widget.hpp"

#include <QImage>
#include <exception>

#include "leap_common/log.hpp"
#include "leap_desktop/chart_view/chart_view.hpp"

namespace leap_desktop {

ChartView::ChartView(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  // The view follows the space it is given, never the size of the picture it shows.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ChartView::set_chart(std::vector<std::uint8_t> png) {
  chart_ = std::move(png);
  rescale();
}

void ChartView::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  rescale();
}

void ChartView::moveEvent(QMoveEvent* event) {
  QLabel::moveEvent(event);
  rescale();
}

void ChartView::rescale() {
  if (!chart_ || chart_->empty()) return;
  chart_view::RgbImage fitted;
  try {
    fitted = chart_view::fit_chart(*chart_, {width(), height()});
  } catch (const std::exception& e) {
    // Runs inside the event loop, where nothing may be thrown; the picture on show stays.
    leap::warn("Chart could not be shown: %s", e.what());
    return;
  }
  // Rows of the scaled picture are packed, not padded to four bytes as QImage would assume.
  const QImage view(fitted.pixels.data(), fitted.width, fitted.height, fitted.width * 3,
                    QImage::Format_RGB888);
  shown_ = QPixmap::fromImage(view);
  setPixmap(*shown_);
}

}  // namespace leap_desktop

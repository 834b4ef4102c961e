#ifndef LEAP_DESKTOP_WHAT_IF_CONTROLS_HPP
#define LEAP_DESKTOP_WHAT_IF_CONTROLS_HPP

#include <QDate>
#include <QWidget>
#include <leap/leap.hpp>
#include <leap_chart/profit_picture.hpp>

class QBoxLayout;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;

namespace leap_desktop {

// How far the what-if volatility may move from the chain's value, in points.
inline constexpr double WHAT_IF_IV_RANGE = 50.0;
// The volatility slider's step, in points; the spin box takes tenths.
inline constexpr double WHAT_IF_IV_STEP = 0.5;
// The sliders never get shorter than this; the row breaks in two first.
inline constexpr int WHAT_IF_SLIDER_MIN_WIDTH = 120;

// "What if" for the profit chart: the implied volatility (the chain's value +/- 50 points, not
// below 0) and a date line from today to expiry, in one row, or in two where one would leave
// a slider shorter than WHAT_IF_SLIDER_MIN_WIDTH. The volatility at the chain's value and no
// date line make the empty WhatIf, the chart as it was calculated.
//
// Children: "what_if_volatility_slider", "what_if_volatility" (QDoubleSpinBox, percent),
// "what_if_date_line_on" (QCheckBox), "what_if_date_slider" (0..dte days from today),
// "what_if_date_text" (QLabel), "what_if_reset" (QPushButton).
class WhatIfControls : public QWidget {
  Q_OBJECT

 public:
  explicit WhatIfControls(QWidget* parent = nullptr);

  // Takes the setup's volatility and expiry, back to the empty WhatIf, without a signal.
  // `today` is the day the setup's dte counts from.
  void set_setup(const leap::LeapSetup& setup, QDate today = QDate::currentDate());
  void clear();
  leap_chart::WhatIf what_if() const;

 public slots:
  // Back to the chain's volatility and no date line; emits when that changes anything.
  void reset();

 signals:
  void whatIfChanged(const leap_chart::WhatIf& what_if);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void volatility_typed(double value);
  void date_moved(int days);
  void show_date_text();
  void changed();

  double chain_volatility_ = 0.0;
  int dte_ = 0;
  QDate today_;
  leap_chart::WhatIf last_emitted_;

  QSlider* volatility_slider_ = nullptr;
  QDoubleSpinBox* volatility_ = nullptr;
  QLabel* chain_text_ = nullptr;
  QCheckBox* date_line_on_ = nullptr;
  QSlider* date_slider_ = nullptr;
  QLabel* date_text_ = nullptr;
  QPushButton* reset_ = nullptr;
  QBoxLayout* rows_ = nullptr;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_WHAT_IF_CONTROLS_HPP

#include "leap_desktop/what_if_controls.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "leap_desktop/figure_text.hpp"

namespace leap_desktop {
namespace {

// Slider positions count steps from the chain's volatility.
int steps_from(double chain, double value) {
  return int(std::lround((value - chain) / WHAT_IF_IV_STEP));
}

}  // namespace

WhatIfControls::WhatIfControls(QWidget* parent) : QWidget(parent) {
  auto* volatility_label = new QLabel(QStringLiteral("Implied volatility"));
  volatility_slider_ = new QSlider(Qt::Horizontal);
  volatility_slider_->setObjectName(QStringLiteral("whatIfVolatilitySlider"));
  volatility_ = new QDoubleSpinBox;
  volatility_->setObjectName(QStringLiteral("whatIfVolatility"));
  volatility_->setDecimals(1);
  volatility_->setSingleStep(WHAT_IF_IV_STEP);
  volatility_->setSuffix(QStringLiteral(" %"));
  volatility_->setKeyboardTracking(false);
  volatility_label->setBuddy(volatility_);
  chain_text_ = new QLabel;
  chain_text_->setObjectName(QStringLiteral("whatIfChainVolatility"));
  const QString volatility_tip = QStringLiteral(
      "The volatility the chart's model uses; the chain's value redraws the chart "
      "as calculated.");
  for (QWidget* w :
       {static_cast<QWidget*>(volatility_label), static_cast<QWidget*>(volatility_slider_),
        static_cast<QWidget*>(volatility_)}) {
    w->setToolTip(volatility_tip);
  }

  date_line_on_ = new QCheckBox(QStringLiteral("Date line"));
  date_line_on_->setObjectName(QStringLiteral("whatIfDateLineOn"));
  date_slider_ = new QSlider(Qt::Horizontal);
  date_slider_->setObjectName(QStringLiteral("whatIfDateSlider"));
  date_text_ = new QLabel;
  date_text_->setObjectName(QStringLiteral("whatIfDateText"));
  const QString date_tip = QStringLiteral("Marks the chart's column nearest to this day.");
  date_line_on_->setToolTip(date_tip);
  date_slider_->setToolTip(date_tip);

  reset_ = new QPushButton(QStringLiteral("Reset"));
  reset_->setObjectName(QStringLiteral("whatIfReset"));
  reset_->setToolTip(QStringLiteral("Back to the chain's volatility, without a date line."));

  chain_text_->setWordWrap(true);
  date_text_->setWordWrap(true);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(volatility_label, 0, 0, 1, 2);
  grid->addWidget(volatility_slider_, 1, 0);
  grid->addWidget(volatility_, 1, 1);
  grid->addWidget(chain_text_, 2, 0, 1, 2);
  grid->setRowMinimumHeight(3, 12);
  grid->addWidget(date_line_on_, 4, 0, 1, 2);
  grid->addWidget(date_slider_, 5, 0);
  grid->addWidget(reset_, 5, 1);
  grid->addWidget(date_text_, 6, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(grid);
  layout->addStretch(1);

  connect(volatility_slider_, &QSlider::valueChanged, this, [this](int steps) {
    volatility_->setValue(chain_volatility_ + steps * WHAT_IF_IV_STEP);
  });
  connect(volatility_, &QDoubleSpinBox::valueChanged, this, &WhatIfControls::volatility_typed);
  connect(date_slider_, &QSlider::valueChanged, this, &WhatIfControls::date_moved);
  connect(date_line_on_, &QCheckBox::toggled, this, [this] {
    show_date_text();
    changed();
  });
  connect(reset_, &QPushButton::clicked, this, &WhatIfControls::reset);
  clear();
}

void WhatIfControls::set_setup(const leap::LeapSetup& setup, QDate today) {
  chain_volatility_ = std::max(0.0, setup.implied_vol);
  dte_ = std::max(0, setup.dte);
  today_ = today;
  {
    const QSignalBlocker b1(volatility_slider_), b2(volatility_), b3(date_slider_),
        b4(date_line_on_);
    const double low = std::max(0.0, chain_volatility_ - WHAT_IF_IV_RANGE);
    volatility_->setRange(low, chain_volatility_ + WHAT_IF_IV_RANGE);
    volatility_->setValue(chain_volatility_);
    // The lowest step stays at or above 0 %.
    volatility_slider_->setRange(
        int(std::ceil((low - chain_volatility_) / WHAT_IF_IV_STEP - 1e-9)),
        steps_from(chain_volatility_, chain_volatility_ + WHAT_IF_IV_RANGE));
    volatility_slider_->setValue(0);
    date_slider_->setRange(0, dte_);
    date_slider_->setValue(0);
    date_line_on_->setChecked(false);
  }
  chain_text_->setText("The chain's value is " + percent_text(chain_volatility_) + "; from " +
                       percent_text(volatility_->minimum()) + " to " +
                       percent_text(volatility_->maximum()) + ".");
  last_emitted_ = {};
  show_date_text();
  setEnabled(true);
}

void WhatIfControls::clear() {
  leap::LeapSetup none;
  set_setup(none, QDate::currentDate());
  chain_text_->clear();
  date_text_->clear();
  setEnabled(false);
}

leap_chart::WhatIf WhatIfControls::what_if() const {
  leap_chart::WhatIf what_if;
  if (std::abs(volatility_->value() - chain_volatility_) > 1e-9)
    what_if.implied_vol = volatility_->value();
  if (date_line_on_->isChecked()) what_if.date_line = date_slider_->value();
  return what_if;
}

void WhatIfControls::reset() {
  {
    const QSignalBlocker b1(volatility_slider_), b2(volatility_), b3(date_slider_),
        b4(date_line_on_);
    volatility_->setValue(chain_volatility_);
    volatility_slider_->setValue(0);
    date_slider_->setValue(0);
    date_line_on_->setChecked(false);
  }
  show_date_text();
  changed();
}

void WhatIfControls::volatility_typed(double value) {
  {
    const QSignalBlocker blocker(volatility_slider_);
    volatility_slider_->setValue(steps_from(chain_volatility_, value));
  }
  changed();
}

void WhatIfControls::date_moved(int) {
  {
    // Moving the date is asking for the line.
    const QSignalBlocker blocker(date_line_on_);
    date_line_on_->setChecked(true);
  }
  show_date_text();
  changed();
}

void WhatIfControls::show_date_text() {
  if (!date_line_on_->isChecked()) {
    date_text_->setText(QStringLiteral("No date line; move the slider to mark a day."));
    return;
  }
  const int days = date_slider_->value();
  const int left = dte_ - days;
  date_text_->setText(today_.addDays(days).toString(Qt::ISODate) + " (day " +
                      QString::number(days) + ", " + QString::number(left) +
                      (left == 1 ? " day" : " days") + " to expiry)");
}

void WhatIfControls::changed() {
  const auto now = what_if();
  if (now.implied_vol == last_emitted_.implied_vol && now.date_line == last_emitted_.date_line)
    return;
  last_emitted_ = now;
  emit whatIfChanged(now);
}

}  // namespace leap_desktop

/*
 * Lets the user try another volatility and mark a date, and reports the choice through
 * whatIfChanged. The spin box holds the volatility, and its slider holds whole steps away from
 * chain_volatility_; the date slider holds days after today_. User changes end in changed(), which
 * compares the result of what_if() with last_emitted_ and emits only when they differ. set_setup
 * must supply the base values first; until then, and after clear(), the controls are disabled.
 */
#include "leap_desktop/what_if_controls.hpp"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <leap/analysis.hpp>

#include "leap_desktop/figure_text.hpp"

namespace leap_desktop {
namespace {

// Slider positions count steps from the chain's volatility.
int steps_from(double chain, double value) {
  return int(std::lround((value - chain) / WHAT_IF_IV_STEP));
}

}  // namespace

WhatIfControls::WhatIfControls(QWidget* parent) : QWidget(parent) {
  auto* volatility_label = new QLabel(QStringLiteral("IV"));
  volatility_slider_ = new QSlider(Qt::Horizontal);
  volatility_slider_->setObjectName(QStringLiteral("what_if_volatility_slider"));
  volatility_ = new QDoubleSpinBox;
  volatility_->setObjectName(QStringLiteral("what_if_volatility"));
  volatility_->setDecimals(1);
  volatility_->setSingleStep(WHAT_IF_IV_STEP);
  volatility_->setSuffix(QStringLiteral(" %"));
  // Without this, valueChanged would fire for each digit typed, and half-entered numbers would go
  // out as what-if values.
  volatility_->setKeyboardTracking(false);
  volatility_->setAccessibleName(QStringLiteral("What-if implied volatility"));
  volatility_label->setBuddy(volatility_);
  // The chain's value and the range, for the tooltips of the volatility controls.
  // Parented, as it is in no layout.
  chain_text_ = new QLabel(this);
  chain_text_->setObjectName(QStringLiteral("what_if_chain_volatility"));
  chain_text_->hide();

  date_line_on_ = new QCheckBox(QStringLiteral("Date"));
  date_line_on_->setObjectName(QStringLiteral("what_if_date_line_on"));
  date_slider_ = new QSlider(Qt::Horizontal);
  date_slider_->setObjectName(QStringLiteral("what_if_date_slider"));
  date_slider_->setAccessibleName(QStringLiteral("What-if date line"));
  date_text_ = new QLabel;
  date_text_->setObjectName(QStringLiteral("what_if_date_text"));
  // Room for any date, so the row does not move as the slider does.
  date_text_->setMinimumWidth(
      date_text_->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 4);
  const QString date_tip = QStringLiteral("Marks the chart's column nearest to this day.");
  date_line_on_->setToolTip(date_tip);
  date_slider_->setToolTip(date_tip);

  reset_ = new QPushButton(QStringLiteral("Reset"));
  reset_->setObjectName(QStringLiteral("what_if_reset"));
  reset_->setToolTip(QStringLiteral("Back to the chain's volatility, without a date line."));
  reset_->setAutoDefault(true);

  // One row while wide, so the chart below keeps the tab's whole height; two when narrow, so
  // the sliders keep a usable length.
  auto* volatility_row = new QHBoxLayout;
  volatility_row->setSpacing(6);
  volatility_row->addWidget(volatility_label);
  volatility_row->addWidget(volatility_slider_, 1);
  volatility_row->addWidget(volatility_);
  auto* date_row = new QHBoxLayout;
  date_row->setSpacing(6);
  date_row->addWidget(date_line_on_);
  date_row->addWidget(date_slider_, 1);
  date_row->addWidget(date_text_);
  date_row->addWidget(reset_);
  rows_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  rows_->setContentsMargins(0, 0, 0, 2);
  rows_->setSpacing(12);
  rows_->addLayout(volatility_row, 2);
  rows_->addLayout(date_row, 3);
  for (QSlider* slider : {volatility_slider_, date_slider_}) {
    slider->setMinimumWidth(WHAT_IF_SLIDER_MIN_WIDTH);
  }

  connect(volatility_slider_, &QSlider::valueChanged, this, [this](int steps) {
    // The slider writes only to the spin box, whose valueChanged then leads to volatility_typed
    // and the signal. With a step of 0.5 and a chain value of 30, position -4 sets 28.0.
    volatility_->setValue(chain_volatility_ + steps * WHAT_IF_IV_STEP);
  });
  connect(volatility_, &QDoubleSpinBox::valueChanged, this, &WhatIfControls::volatility_typed);
  connect(date_slider_, &QSlider::valueChanged, this, &WhatIfControls::date_moved);
  connect(date_line_on_, &QCheckBox::toggled, this, [this] {
    show_date_text();
    changed();
  });
  connect(reset_, &QPushButton::clicked, this, &WhatIfControls::reset);
  // Comes last because it works on the widgets created above; it leaves the row disabled until a
  // setup arrives.
  clear();
}

// Chooses between one row and two from the width the parts need, not from a fixed limit, so it
// follows the font and the label texts.
void WhatIfControls::resizeEvent(QResizeEvent* event) {
  // Side by side, each row's fixed parts and a slider of its least length.
  const auto fixed = [](QLayout* row) {
    int width = 0;
    for (int i = 0; i < row->count(); ++i) {
      QWidget* widget = row->itemAt(i)->widget();
      // The 6 is the spacing set on both rows. A row with one slider has as many gaps as it has
      // other widgets, so adding it once per widget counts the gaps exactly. It must change
      // together with setSpacing.
      if (widget && !qobject_cast<QSlider*>(widget)) width += widget->sizeHint().width() + 6;
    }
    return width + WHAT_IF_SLIDER_MIN_WIDTH;
  };
  const int side_by_side =
      fixed(rows_->itemAt(0)->layout()) + fixed(rows_->itemAt(1)->layout()) + rows_->spacing();
  rows_->setDirection(event->size().width() < side_by_side ? QBoxLayout::TopToBottom
                                                           : QBoxLayout::LeftToRight);
  QWidget::resizeEvent(event);
}

// Starts over from a new setup: the slider in the middle, no date line. All four inputs are
// silenced meanwhile, so no whatIfChanged goes out and listeners have to take the new setup by
// another way. A negative volatility or DTE is raised to 0.
void WhatIfControls::set_setup(const leap::LeapSetup& setup, QDate today) {
  // The what-if starts where the model prices the call.
  chain_volatility_ = std::max(0.0, leap::model_iv(setup).value_or(setup.implied_vol));
  dte_ = std::max(0, setup.dte);
  today_ = today;
  {
    const QSignalBlocker b1(volatility_slider_), b2(volatility_), b3(date_slider_),
        b4(date_line_on_);
    const double low = std::max(0.0, chain_volatility_ - WHAT_IF_IV_RANGE);
    // The range has to be set before the value, since a spin box clamps a new value to the range
    // it has at that moment.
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
  chain_text_->setText(
      "The volatility the chart's model uses; the chain's value (" +
      percent_text(chain_volatility_) + ") redraws the chart as calculated. From " +
      percent_text(volatility_->minimum()) + " to " + percent_text(volatility_->maximum()) + ".");
  for (QWidget* w : {static_cast<QWidget*>(volatility_slider_), static_cast<QWidget*>(volatility_)})
    w->setToolTip(chain_text_->text());
  // The next user change is compared with an empty what-if, not with the last one of the previous
  // setup.
  last_emitted_ = {};
  show_date_text();
  setEnabled(true);
}

// The order matters: set_setup writes both texts and enables the row, so clearing and disabling
// have to follow it.
void WhatIfControls::clear() {
  leap::LeapSetup none;
  set_setup(none, QDate::currentDate());
  chain_text_->clear();
  date_text_->clear();
  setEnabled(false);
}

// An untouched control leaves its value empty rather than repeating the base. The date is a number
// of days after today_, and 0 with the box ticked means today itself. The dividend yield is not
// filled in here.
leap_chart::WhatIf WhatIfControls::what_if() const {
  leap_chart::WhatIf what_if;
  if (std::abs(volatility_->value() - chain_volatility_) > 1e-9)
    what_if.implied_vol = volatility_->value();
  if (date_line_on_->isChecked()) what_if.date_line = date_slider_->value();
  return what_if;
}

// Moves all four inputs in silence and then calls changed() once, so listeners never see a
// half-reset state. The ranges and the setup's base values stay.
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
    // If the slider could answer, it would write its rounded position back over the typed number:
    // with a step of 0.5 and a chain value of 30, 31.2 would turn into 31.0.
    const QSignalBlocker blocker(volatility_slider_);
    volatility_slider_->setValue(steps_from(chain_volatility_, value));
  }
  changed();
}

void WhatIfControls::date_moved(int) {
  {
    // Moving the date is asking for the line.
    const QSignalBlocker blocker(date_line_on_);
    // Ticked in silence, because the toggled handler would do the same two calls that follow here.
    date_line_on_->setChecked(true);
  }
  show_date_text();
  changed();
}

void WhatIfControls::show_date_text() {
  if (!date_line_on_->isChecked()) {
    date_text_->setText(QStringLiteral("none"));
    date_text_->setToolTip(QStringLiteral("No date line; move the slider to mark a day."));
    return;
  }
  const int days = date_slider_->value();
  // With a DTE of 30 and the slider at 29, one day is left and the tooltip uses the singular. The
  // slider's range ends at dte_, so this does not go below 0.
  const int left = dte_ - days;
  date_text_->setText(today_.addDays(days).toString(Qt::ISODate));
  date_text_->setToolTip("Day " + QString::number(days) + ", " + QString::number(left) +
                         (left == 1 ? " day" : " days") + " to expiry");
}

// Pressing Reset twice, for example, emits nothing the second time.
void WhatIfControls::changed() {
  const auto now = what_if();
  if (now == last_emitted_) return;
  // Stored before the signal, so a slot that leads back here compares with the new value and does
  // not emit it again.
  last_emitted_ = now;
  emit whatIfChanged(now);
}

}  // namespace leap_desktop

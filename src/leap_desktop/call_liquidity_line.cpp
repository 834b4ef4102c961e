#include "leap_desktop/call_liquidity_line.hpp"

#include "leap_desktop/liquidity.hpp"

namespace leap_desktop {

CallLiquidityLine::CallLiquidityLine(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CallLiquidityLine::show_call(const std::optional<leap::CallChoice>& call) {
  const LiquidityWarnings warnings = call ? liquidity_warnings(*call) : LiquidityWarnings{};
  marked_ = warnings.any();
  setText(!call ? QString()
                : (marked_ ? QStringLiteral("\u26A0 ") : QString()) + liquidity_line(*call));
  setToolTip(liquidity_tip_text(warnings));
  setStyleSheet(!marked_
                    ? QString()
                    : QStringLiteral("QLabel { background: %1; color: %2; }")
                          .arg(LIQUIDITY_WARNING_BACKGROUND.name(), LIQUIDITY_WARNING_TEXT.name()));
}

// One line of the font whatever the text: the layout never depends on the call shown, and a
// longer text is clipped rather than widening the controls.
QSize CallLiquidityLine::minimumSizeHint() const {
  return {0, fontMetrics().height() + 2 * margin() + 2};
}

QSize CallLiquidityLine::sizeHint() const {
  return minimumSizeHint();
}

}  // namespace leap_desktop

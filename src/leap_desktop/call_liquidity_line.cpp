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

// Wide enough for the line of a heavily traded call, and so is the controls column.
QSize CallLiquidityLine::sizeHint() const {
  ensurePolished();
  const QString widest =
      QStringLiteral("Open interest 888,888 \u00b7 volume 8,888 \u00b7 spread 8.8% of the premium");
  return {fontMetrics().horizontalAdvance(widest) + 2 * margin() + 4, minimumSizeHint().height()};
}

}  // namespace leap_desktop

#ifndef LEAP_DESKTOP_CALL_LIQUIDITY_LINE_HPP
#define LEAP_DESKTOP_CALL_LIQUIDITY_LINE_HPP

#include <QLabel>
#include <leap/leap.hpp>
#include <optional>

namespace leap_desktop {

// The selected call's open interest, volume and spread, one line under the call table (whose
// columns are the quote's). A thin or wide-spread call is marked as the table marks its cells,
// with a warning sign, and the tooltip says why it matters. Empty without a call; its height
// stays, so the controls below never move.
class CallLiquidityLine final : public QLabel {
  Q_OBJECT

 public:
  explicit CallLiquidityLine(QWidget* parent = nullptr);

  void show_call(const std::optional<leap::CallChoice>& call);
  bool marked() const { return marked_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 private:
  bool marked_ = false;
};

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CALL_LIQUIDITY_LINE_HPP

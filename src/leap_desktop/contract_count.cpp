/*
 * Turns typed text into a contract count: one parser reads the digits, and the other two functions
 * reject or clamp what it returns.
 */
#include "leap_desktop/contract_count.hpp"

#include <algorithm>

namespace leap_desktop {
namespace {

// Far above leap::MAX_CONTRACTS, and small enough that ten times it plus a digit fits an int.
constexpr int SATURATED_COUNT = 1'000'000;

}  // namespace

// Blank text, signs, inner spaces and non-ASCII digits give nothing; "007" gives 7.
std::optional<int> read_contract_count(const QString& text) {
  const QString digits = text.trimmed();
  if (digits.isEmpty()) return std::nullopt;
  int value = 0;
  for (const QChar character : digits) {
    if (character < u'0' || character > u'9') return std::nullopt;
    value = std::min(value * 10 + (character.unicode() - u'0'), SATURATED_COUNT);
  }
  return value;
}

std::optional<int> valid_contract_count(const QString& text) {
  const auto count = read_contract_count(text);
  if (!count || *count < leap::MIN_CONTRACTS || *count > leap::MAX_CONTRACTS) return std::nullopt;
  return count;
}

// Unreadable text counts as 1, so an empty field with change 1 becomes 2 before clamping.
int adjusted_contract_count(const QString& text, int change) {
  return std::clamp(read_contract_count(text).value_or(1) + change, leap::MIN_CONTRACTS,
                    leap::MAX_CONTRACTS);
}

}  // namespace leap_desktop

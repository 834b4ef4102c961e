#ifndef LEAP_DESKTOP_CONTRACT_COUNT_HPP
#define LEAP_DESKTOP_CONTRACT_COUNT_HPP

#include <QString>
#include <leap/leap.hpp>
#include <optional>

// The number of contracts typed in the count entry.
namespace leap_desktop {

// The typed count: white space at both ends aside, one or more of the digits 0-9, leading zeros
// allowed. Nothing for any other text. Read by magnitude: every value above a million reads as a
// million, so a digit string of any length compares as too large and never overflows.
std::optional<int> read_contract_count(const QString& text);

// The count when it lies from leap::MIN_CONTRACTS through leap::MAX_CONTRACTS, the counts the
// core accepts.
std::optional<int> valid_contract_count(const QString& text);

// What a press of - (change -1) or + (change +1) makes of the text: its count, or 1 when it has
// none, plus the change, kept within leap::MIN_CONTRACTS through leap::MAX_CONTRACTS.
int adjusted_contract_count(const QString& text, int change);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_CONTRACT_COUNT_HPP

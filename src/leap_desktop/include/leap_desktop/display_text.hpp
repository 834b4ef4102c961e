#ifndef LEAP_DESKTOP_DISPLAY_TEXT_HPP
#define LEAP_DESKTOP_DISPLAY_TEXT_HPP

#include <QString>
#include <array>
#include <leap/leap.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The texts the window writes for loaded market data.
namespace leap_desktop {

// The symbol the core loads for a typed ticker (leap::normalize_symbol): upper-cased with full
// Unicode case mapping, then trimmed of Unicode white space.
QString normalized_symbol(const QString& typed);
// The ticker as loaded, normalized_symbol of the typed text. Nothing when what remains, dots
// aside, is not one or more Unicode letters.
std::optional<QString> normalized_ticker(const QString& typed);

// "2027-01-15  •  420 DTE  •  LEAP"; below leap::MIN_LEAP_DTE "shorter-dated reference".
QString expiration_label(const QString& expiration, int dte);

// The entry of `expirations` (date, DTE) to show first: the first LEAP, or the first entry
// when none is a LEAP; 0 for an empty list.
int first_leap_index(const std::vector<std::pair<std::string, int>>& expirations);

// "CONTRACTS (1–500)": the counts the core accepts.
QString contracts_label();

// "$NVDA current price: $1,234.50"
QString price_line_text(const QString& symbol, double price);
// "Loading $NVDA expirations…"
QString loading_ticker_line(const QString& symbol);
// "Loading $NVDA call chain for 2027-01-15…"
QString loading_chain_line(const QString& symbol, const QString& expiration);
// A loading line once the load has waited `seconds`: "Loading $NVDA expirations… (12 s)".
QString waited_line(const QString& loading_line, int seconds);
// "$NVDA  •  $150 CALL  •  $12.35 premium"
QString selection_line(const QString& symbol, const leap::CallChoice& call);

// The cells of one call-table row: strike, premium, "bid / ask", implied volatility.
std::array<QString, 4> call_row_cells(const leap::CallChoice& call);

}  // namespace leap_desktop

#endif  // LEAP_DESKTOP_DISPLAY_TEXT_HPP

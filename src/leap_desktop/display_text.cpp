/*
 * Builds the strings the window shows for tickers, expirations, prices, calls and loading
 * progress. Typed text is normalized before it is judged as a ticker, and the other functions
 * format values already loaded. Nothing here keeps state, so call order is free.
 */
#include "leap_desktop/display_text.hpp"

#include <QList>

#include "leap_common/numbers.hpp"

namespace leap_desktop {
namespace {

const QString SEPARATOR = QStringLiteral("  \u2022  ");
const QString ELLIPSIS = QStringLiteral("\u2026");

QString dollars(double value) {
  return "$" + QString::fromStdString(leap::format_fixed(value, 2));
}

QString general(double value) {
  return QString::fromStdString(leap::format_general(value));
}

}  // namespace

QString normalized_symbol(const QString& typed) {
  return QString::fromStdString(leap::normalize_symbol(typed.toStdString()));
}

// Gives the normalized symbol, or nothing unless it consists of letters and dots with at least one
// letter: BRK.B passes, while an empty text or a lone dot does not.
std::optional<QString> normalized_ticker(const QString& typed) {
  const QString symbol = normalized_symbol(typed);
  bool has_letter = false;
  // Whole code points are tested because a letter beyond 16 bits takes two QChars, neither of
  // which is a letter alone.
  for (const char32_t code_point : symbol.toUcs4()) {
    if (code_point == U'.') continue;
    if (!QChar::isLetter(code_point)) return std::nullopt;
    has_letter = true;
  }
  if (!has_letter) return std::nullopt;
  return symbol;
}

QString expiration_label(const QString& expiration, int dte) {
  const QString category =
      leap::is_leap(dte) ? QStringLiteral("LEAP") : QStringLiteral("shorter-dated reference");
  return expiration + SEPARATOR + QString::number(dte) + " DTE" + SEPARATOR + category;
}

// Falls back to 0 when no entry is a LEAP, and also for an empty list, so check for emptiness
// before indexing with the result.
int first_leap_index(const std::vector<std::pair<std::string, int>>& expirations) {
  for (std::size_t i = 0; i < expirations.size(); ++i) {
    if (leap::is_leap(expirations[i].second)) return static_cast<int>(i);
  }
  return 0;
}

QString contracts_label() {
  return QStringLiteral("CONTRACTS (%1\u2013%2)").arg(leap::MIN_CONTRACTS).arg(leap::MAX_CONTRACTS);
}

QString price_line_text(const QString& symbol, double price) {
  return "$" + symbol + " current price: $" +
         QString::fromStdString(leap::format_fixed(price, 2, leap::Grouping::thousands));
}

QString loading_ticker_line(const QString& symbol) {
  return "Loading $" + symbol + " expirations" + ELLIPSIS;
}

QString loading_chain_line(const QString& symbol, const QString& expiration) {
  return "Loading $" + symbol + " call chain for " + expiration + ELLIPSIS;
}

QString selection_line(const QString& symbol, const leap::CallChoice& call) {
  return "$" + symbol + SEPARATOR + "$" + general(call.strike) + " CALL" + SEPARATOR +
         dollars(call.premium) + " premium";
}

// Cells follow the column order strike, premium, bidask, iv. The volatility must already be in
// percent, since only the sign is appended: 32.5 reads 32.5%.
std::array<QString, 4> call_row_cells(const leap::CallChoice& call) {
  return {"$" + general(call.strike), dollars(call.premium),
          dollars(call.bid) + " / " + dollars(call.ask),
          QString::fromStdString(leap::format_fixed(call.implied_vol, 1)) + "%"};
}

QString waited_line(const QString& loading_line, int seconds) {
  return QStringLiteral("%1 (%2 s)").arg(loading_line).arg(seconds);
}

}  // namespace leap_desktop

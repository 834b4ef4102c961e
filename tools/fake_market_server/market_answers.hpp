#ifndef LEAP_TESTS_FAKE_SERVER_MARKET_ANSWERS_HPP
#define LEAP_TESTS_FAKE_SERVER_MARKET_ANSWERS_HPP

#include <cstdint>
#include <optional>
#include <string>

#include "scenario.hpp"

// Answer bodies in the exact shapes of the real service.
namespace fake_market {

// Midnight UTC of a date: how the service lists an expiration.
std::int64_t utc_midnight(leap::Date date);

// range=1d carries only the newest bar; a symbol without closes gets a chart without bars.
std::string chart_answer(const std::string& symbol, const SymbolScenario& data, bool one_day,
                         leap::Date today);
std::string chart_not_found();

// The expiration list with the chain of `date` (of the first expiration when no date is asked).
std::string options_answer(const std::string& symbol, const SymbolScenario& data,
                           std::optional<std::int64_t> date, leap::Date today);
std::string options_unknown_symbol();

std::string unauthorized(const std::string& description);
std::string html_page(int status, const std::string& title);
// The consent page with its form: hidden inputs csrfToken and sessionId among others.
std::string consent_page(const std::string& session_id, const std::string& csrf_token);

}  // namespace fake_market

#endif  // LEAP_TESTS_FAKE_SERVER_MARKET_ANSWERS_HPP

#include "leap_detail/messages.hpp"

#include <cmath>
#include <leap/leap.hpp>

#include "leap_common/numbers.hpp"

namespace leap::messages {
namespace {

// From one second up the time is rounded to whole seconds, halves upwards: 1499 ms gives "1
// second", 1500 ms "2 seconds". Below that one decimal is kept, so 400 ms reads "0.4 seconds"
// instead of 0.
std::string seconds_text(std::chrono::milliseconds waited) {
  const double seconds = static_cast<double>(waited.count()) / 1000.0;
  if (seconds >= 1.0) {
    const auto whole = std::llround(seconds);
    return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
  }
  return format_fixed(seconds, 1) + " seconds";
}

// Keeps the order given, which for a contract that is not listed should be nearest first. An empty
// list reads "none", so the sentence around it still makes sense.
std::string shown_strikes(const std::vector<double>& strikes) {
  if (strikes.empty()) return "none";
  std::string shown;
  for (double strike : strikes) {
    if (!shown.empty()) shown += ", ";
    shown += "$" + format_general(strike);
  }
  return shown;
}

}  // namespace

// Takes both bounds from the constants, so the text follows when a limit changes.
std::string contracts_out_of_range() {
  return "Contracts must be between " + std::to_string(MIN_CONTRACTS) + " and " +
         std::to_string(MAX_CONTRACTS) + ".";
}

std::string expiry_not_listed(std::string_view symbol) {
  const std::string name(symbol);
  return "That expiry isn't listed for $" + name + ". Use /leap " + name +
         " to view LEAP expirations.";
}

std::string contract_not_listed(std::string_view expiration,
                                const std::vector<double>& nearest_strikes) {
  return "That contract isn't listed. Nearest available strikes at " + std::string(expiration) +
         ": " + shown_strikes(nearest_strikes) + ".";
}

std::string no_future_options(std::string_view symbol) {
  return "No future options are currently listed for $" + std::string(symbol) + ".";
}

// For a symbol that has future expirations, all of them too short; no_future_options is the text
// when there are none.
std::string no_leap_length_options(std::string_view symbol, std::string_view longest_expiration,
                                   int longest_dte) {
  return "No LEAP-length options currently listed for $" + std::string(symbol) +
         ". Longest available: " + std::string(longest_expiration) + " (" +
         std::to_string(longest_dte) + " DTE).";
}

std::string no_leap_data(std::string_view symbol) {
  return "No LEAP data found for $" + std::string(symbol) + ".";
}

std::string ticker_not_found(std::string_view symbol) {
  return "Ticker '" + std::string(symbol) + "' not found.";
}

std::string no_closing_price(std::string_view symbol) {
  return "No closing price for '" + std::string(symbol) + "'.";
}

std::string listed_expiration_not_a_date(std::string_view expiration) {
  return "the market data lists '" + std::string(expiration) + "' as an expiration date";
}

// Shows the limit unrounded, unlike seconds_text: 2500 ms is 2.5 seconds here and would be 3
// there.
std::string call_time_limit_passed(std::chrono::milliseconds limit) {
  return "the market data took longer than the " +
         format_general(static_cast<double>(limit.count()) / 1000.0) +
         " seconds allowed for one call";
}

// The overload for a feed that has the service's own description; the one-argument form is a
// finished sentence for when there is none. The number of arguments alone decides between them.
std::string ticker_not_found(std::string_view symbol, std::string_view description) {
  return "Ticker '" + std::string(symbol) + "' not found (" + std::string(description) + ")";
}

std::string not_an_expiration_date(std::string_view expiration) {
  return "'" + std::string(expiration) + "' is not an expiration date";
}

std::string cannot_prepare_connection(std::string_view what) {
  return "Could not prepare a connection to Yahoo Finance (" + std::string(what) +
         "; the system may be out of memory)";
}

std::string no_answer_in_time(std::chrono::milliseconds waited) {
  return "Yahoo Finance did not answer within " + seconds_text(waited);
}

std::string could_not_connect(std::string_view detail) {
  return "Could not connect to Yahoo Finance (" + std::string(detail) + ")";
}

std::string connection_broke_off(std::string_view detail) {
  return "The connection to Yahoo Finance broke off before the answer was complete (" +
         std::string(detail) + ")";
}

std::string request_failed(std::string_view detail) {
  return "The request to Yahoo Finance failed (" + std::string(detail) + ")";
}

// 503 reads as the service having problems, 404 as an answer with an error. Statuses below 500 all
// share the second text, so a 429 needs throttled() to be named as such.
std::string service_failure(long status) {
  if (status >= 500) {
    return "Yahoo Finance is having problems (HTTP " + std::to_string(status) + ")";
  }
  return "Yahoo Finance answered with an error (HTTP " + std::to_string(status) + ")";
}

std::string throttled() {
  return "Yahoo Finance is throttling requests (HTTP 429)";
}

// Claims that a fresh session was tried, so it fits only after the request was repeated with a new
// cookie and crumb.
std::string refused_access(std::string_view reason) {
  return "Yahoo Finance refused access even with a fresh session (" + std::string(reason) + ")";
}

std::string no_crumb(std::string_view why) {
  return "Yahoo Finance did not hand out a session key (" + std::string(why) + ")";
}

std::string unreadable_answer(std::string_view why) {
  return "Yahoo Finance sent an answer that could not be read (" + std::string(why) + ")";
}

std::string service_error(std::string_view description) {
  return "Yahoo Finance reported an error (" + std::string(description) + ")";
}

// Carries both reasons, because a session is given up only after the cookie host and the consent
// page have each failed.
std::string no_session(std::string_view cookie_host, std::string_view consent) {
  return "could not get a session from Yahoo Finance: the cookie host failed (" +
         std::string(cookie_host) + "), and so did the consent page (" + std::string(consent) + ")";
}

}  // namespace leap::messages

#ifndef LEAP_DETAIL_MESSAGES_HPP
#define LEAP_DETAIL_MESSAGES_HPP

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The texts the core writes for people to read, in one place: the answers of the entry points,
// the notes of an analysis, and the failure texts that reach the logs and the "Data error" box.
// TICKER_NOT_FOUND and DATA_UNAVAILABLE are public, in <leap/leap.hpp>.
namespace leap::messages {

// Answers of the entry points (LeapResult::error and the answers' message).
inline constexpr std::string_view EXPIRY_NOT_A_DATE = "Expiry must use YYYY-MM-DD format.";
inline constexpr std::string_view EXPIRY_NOT_IN_FUTURE = "Expiry must be a future date.";
inline constexpr std::string_view STRIKE_NOT_POSITIVE = "Strike must be a positive number.";
inline constexpr std::string_view NO_CALLS_LISTED =
    "No calls are currently listed at that expiration.";
inline constexpr std::string_view NO_USABLE_CALLS =
    "No calls with usable pricing are available at that expiration.";
// "Contracts must be between 1 and 500.", from MIN_CONTRACTS and MAX_CONTRACTS.
std::string contracts_out_of_range();
std::string expiry_not_listed(std::string_view symbol);
// Names the nearest listed strikes, nearest first, or "none".
std::string contract_not_listed(std::string_view expiration,
                                const std::vector<double>& nearest_strikes);
std::string no_future_options(std::string_view symbol);
// Names the longest future expiration and its days to expiry.
std::string no_leap_length_options(std::string_view symbol, std::string_view longest_expiration,
                                   int longest_dte);
// A result with neither error, setup nor references.
std::string no_leap_data(std::string_view symbol);

// Notes of a position analysis.
inline constexpr std::string_view NOTE_NOT_A_NUMBER =
    "The setup holds a value that is not a number: no figures computed.";
inline constexpr std::string_view NOTE_NO_TIME_TO_EXPIRY =
    "No time to expiry: the figures are the values at expiry.";
inline constexpr std::string_view NOTE_NO_VOLATILITY =
    "No implied volatility: the stock is taken to grow at the rate without uncertainty.";
inline constexpr std::string_view NOTE_NO_POSITIVE_PRICE =
    "No positive stock price or strike: the figures are the model's limits.";
inline constexpr std::string_view NOTE_NO_DAYS_LEFT =
    "No days left: the time value paid is counted as one day's.";
inline constexpr std::string_view NOTE_NO_MODEL_VOLATILITY =
    "No volatility the quotes support: the figures that need one are not given.";
inline constexpr std::string_view NOTE_NOTHING_PAID =
    "Nothing paid for the position: leverage is shown as 0.";

// Failure texts of the core (the what() of NotFoundError, FeedError and the call time limit).
std::string ticker_not_found(std::string_view symbol);
std::string no_closing_price(std::string_view symbol);
std::string listed_expiration_not_a_date(std::string_view expiration);
inline constexpr std::string_view NO_PRICE_ABOVE_ZERO = "the market data gives no price above zero";
std::string call_time_limit_passed(std::chrono::milliseconds limit);
inline constexpr std::string_view CALL_STOPPED = "the call was stopped by its caller";

// Failure texts of the Yahoo Finance client: what went wrong in plain words, with the technical
// detail in parentheses.
inline constexpr std::string_view NO_SYMBOL_GIVEN = "No ticker symbol was given.";
// The service's own "Not Found" for a symbol, with its description.
std::string ticker_not_found(std::string_view symbol, std::string_view description);
std::string not_an_expiration_date(std::string_view expiration);
std::string cannot_prepare_connection(std::string_view what);
std::string no_answer_in_time(std::chrono::milliseconds waited);
std::string could_not_connect(std::string_view detail);
std::string connection_broke_off(std::string_view detail);
std::string request_failed(std::string_view detail);
std::string service_failure(long status);
std::string throttled();
std::string refused_access(std::string_view reason);
std::string no_crumb(std::string_view why);
std::string unreadable_answer(std::string_view why);
// `description` already cleaned for showing.
std::string service_error(std::string_view description);
// Neither the cookie host nor the consent road gave a session.
std::string no_session(std::string_view cookie_host, std::string_view consent);

}  // namespace leap::messages

#endif  // LEAP_DETAIL_MESSAGES_HPP

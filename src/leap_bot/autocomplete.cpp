/*
 * Offers expiration dates while the user types. The fetch runs on a worker pool under the
 * normalised symbol, and the caller waits only a limited time for it. A late or failed fetch gives
 * an empty list, not an error.
 */
#include "leap_bot/autocomplete.hpp"

#include "leap_bot/command.hpp"

namespace leap_bot {

Choices expiration_choices(const leap::ExpirationsAnswer& answer, std::string_view typed) {
  Choices choices;
  if (!answer.message.empty()) return choices;
  for (const auto& [date, dte] : answer.expirations) {
    if (choices.size() == MAX_CHOICES) break;
    if (!leap::is_leap(dte)) continue;
    // Matches anywhere in the date: "2027" finds a year and "-01-" a month.
    if (!typed.empty() && date.find(typed) == std::string::npos) continue;
    // The label is for the user, the bare date is the value sent back.
    choices.emplace_back(date + " (" + std::to_string(dte) + " DTE)", date);
  }
  return choices;
}

ExpirationLookup::ExpirationLookup(const Clock& clock, Fetch fetch, WorkPool& pool)
    : answers_(clock), fetch_(std::move(fetch)), pool_(pool) {}

Choices ExpirationLookup::choices(std::string_view symbol, std::string_view typed,
                                  std::chrono::milliseconds wait) {
  const std::string key = symbol_key(symbol);
  if (key.empty()) return {};
  const auto future = answers_.start(
      key, [this, key] { return fetch_(key); },
      [this](std::function<void()> job) { return pool_.try_submit(std::move(job)); });
  if (future.wait_for(wait) != std::future_status::ready) return {};
  try {
    return expiration_choices(*future.get(), typed);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace leap_bot

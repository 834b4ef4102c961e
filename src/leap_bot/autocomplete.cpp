/*
 * Suggests expiration dates while a user types. Lookups are kept by symbol and run on a pool, and
 * a caller waits for one only briefly: if it is not ready the list is empty, and a later keystroke
 * can find the result. Only starting a new lookup counts against the user's limit.
 */
#include "leap_bot/autocomplete.hpp"

#include "leap_bot/command.hpp"

namespace leap_bot {
namespace {

Keeping<leap::ExpirationsAnswer> expirations_keeping() {
  return {EXPIRATION_CACHE_BYTES,
          [](const leap::ExpirationsAnswer& answer) {
            // sizeof does not evaluate front(), so an empty list is fine here.
            std::size_t bytes = sizeof answer + answer.message.capacity() +
                                answer.expirations.capacity() * sizeof answer.expirations.front();
            for (const auto& pair : answer.expirations) bytes += pair.first.capacity();
            return bytes;
          },
          [](const leap::ExpirationsAnswer& answer) {
            return answer.message == leap::DATA_UNAVAILABLE ? Clock::Duration(OUTAGE_REUSE)
                                                            : Clock::Duration(ANSWER_REUSE);
          }};
}

}  // namespace

// An answer carrying a message gives no choices. The typed text may match anywhere in the date;
// the label adds the days, while the value stays the bare date.
Choices expiration_choices(const leap::ExpirationsAnswer& answer, std::string_view typed) {
  Choices choices;
  if (!answer.message.empty()) return choices;
  for (const auto& [date, dte] : answer.expirations) {
    if (choices.size() == MAX_CHOICES) break;
    if (!leap::is_leap(dte)) continue;
    if (!typed.empty() && date.find(typed) == std::string::npos) continue;
    choices.emplace_back(date + " (" + std::to_string(dte) + " DTE)", date);
  }
  return choices;
}

// The window is fixed and opens with the user's first lookup; a refused lookup is not counted.
bool UserLookupLimit::admit(const std::string& user_id) {
  const auto now = clock_.now();
  std::lock_guard lock(mutex_);
  // Dropping expired windows now and then keeps the map from growing with every user ever seen.
  if (now - last_sweep_ >= std::chrono::seconds(10)) {
    last_sweep_ = now;
    std::erase_if(windows_,
                  [now](const auto& entry) { return now - entry.second.start >= LOOKUP_WINDOW; });
  }
  // An existing window is left as it is; only a new user gets this fresh one.
  auto& window = windows_.try_emplace(user_id, Window{now, 0}).first->second;
  if (now - window.start >= LOOKUP_WINDOW) window = Window{now, 0};
  if (window.count == LOOKUPS_PER_WINDOW) return false;
  ++window.count;
  return true;
}

std::size_t UserLookupLimit::users() const {
  std::lock_guard lock(mutex_);
  return windows_.size();
}

ExpirationLookup::ExpirationLookup(const Clock& clock, Fetch fetch, WorkPool& pool)
    : answers_(clock, expirations_keeping()),
      limit_(clock),
      fetch_(std::move(fetch)),
      pool_(pool) {}

Choices ExpirationLookup::choices(const std::string& user_id, std::string_view symbol,
                                  std::string_view typed, std::chrono::milliseconds wait) {
  if (symbol_too_long(symbol)) return {};
  const std::string key = symbol_key(symbol);
  if (key.empty()) return {};
  // Looked for before the limit is asked, so a symbol that is already known costs the user
  // nothing.
  auto future = answers_.find(key);
  if (!future) {
    if (!limit_.admit(user_id)) return {};
    // The job uses this object, so the pool must be stopped before the object goes away.
    future = answers_.start(
        key, [this, key] { return fetch_(key); },
        [this](std::function<void()> job) { return pool_.try_submit(std::move(job)); });
  }
  if (future->wait_for(wait) != std::future_status::ready) return {};
  try {
    return expiration_choices(*future->get(), typed);
  } catch (const std::exception&) {
    // A failed lookup surfaces from get() and shows as an empty list.
    return {};
  }
}

}  // namespace leap_bot

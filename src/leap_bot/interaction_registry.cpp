/*
 * Lets one caller per interaction id do the work while repeats of that id get its response. The
 * first claim() returns nullopt, and that caller is expected to pass its response to remember(),
 * which wakes the waiters. A repeat gets the response, or an empty string if none came in time.
 * Entries are dropped by age during later claims.
 */
#include "leap_bot/interaction_registry.hpp"

namespace leap_bot {

std::optional<std::string> InMemoryInteractionRegistry::claim(const std::string& id) {
  const auto now = clock_.now();
  std::unique_lock lock(mutex_);
  forget_old(now);
  auto found = entries_.find(id);
  if (found == entries_.end()) {
    entries_.emplace(id, Entry{now, std::nullopt});
    by_age_.emplace_back(now, id);
    return std::nullopt;
  }
  // Real time: the first caller is another request thread, whatever the clock says.
  answered_.wait_for(lock, FIRST_RESPONSE_WAIT, [&] {
    // Looked up afresh on each wake: the mutex was free during the wait, so another claim may have
    // erased the entry or moved the table.
    found = entries_.find(id);
    return found == entries_.end() || found->second.response.has_value();
  });
  if (found == entries_.end() || !found->second.response) return std::string();
  return found->second.response;
}

void InMemoryInteractionRegistry::remember(const std::string& id, const std::string& response) {
  {
    std::lock_guard lock(mutex_);
    // The first response stays; a later one for the same id changes nothing.
    if (auto found = entries_.find(id); found != entries_.end() && !found->second.response) {
      found->second.response = response;
    }
  }
  answered_.notify_all();
}

std::size_t InMemoryInteractionRegistry::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void InMemoryInteractionRegistry::forget_old(Clock::TimePoint now) {
  while (!by_age_.empty() && now - by_age_.front().first >= INTERACTION_MEMORY) {
    if (auto found = entries_.find(by_age_.front().second);
        found != entries_.end() && found->second.claimed == by_age_.front().first) {
      entries_.erase(found);
    }
    by_age_.pop_front();
  }
}

}  // namespace leap_bot

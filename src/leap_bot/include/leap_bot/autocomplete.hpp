#ifndef LEAP_BOT_AUTOCOMPLETE_HPP
#define LEAP_BOT_AUTOCOMPLETE_HPP

#include <chrono>
#include <cstddef>
#include <functional>
#include <leap/leap.hpp>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "leap_bot/shared_answers.hpp"
#include "leap_bot/work_pool.hpp"

namespace leap_bot {

// Discord waits 3 seconds for any answer; autocomplete answers within 2.5 s whatever happens.
inline constexpr std::chrono::milliseconds AUTOCOMPLETE_WAIT{2000};
inline constexpr std::size_t MAX_CHOICES = 25;

// Market-data lookups one user's autocompletes may start within LOOKUP_WINDOW. Typing a date
// asks once for its symbol and then reads the kept answer, so five symbols a minute is more than
// anyone retypes; past it a user is answered from what is kept, and each lookup is two requests.
inline constexpr int LOOKUPS_PER_WINDOW = 5;
inline constexpr std::chrono::seconds LOOKUP_WINDOW{60};
// Expiration lists kept at most: a few hundred bytes each, so thousands of symbols.
inline constexpr std::size_t EXPIRATION_CACHE_BYTES = 4 * 1024 * 1024;

using Choices = std::vector<std::pair<std::string, std::string>>;  // (name, value)

// The LEAP expirations of a symbol as choices "2027-12-18 (367 DTE)" with the date as value,
// in date order; when `typed` is not empty, only those whose date holds it.
Choices expiration_choices(const leap::ExpirationsAnswer& answer, std::string_view typed);

// Lookups per user in fixed windows. Users idle for a whole window are forgotten, so memory
// follows the users of the last minute.
class UserLookupLimit {
 public:
  explicit UserLookupLimit(const Clock& clock) : clock_(clock) {}

  // Counts a lookup and says true when the user may start it.
  bool admit(const std::string& user_id);

  std::size_t users() const;

 private:
  struct Window {
    Clock::TimePoint start;
    int count = 0;
  };

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  Clock::TimePoint last_sweep_{};
};

// Expirations per symbol, shared and kept for a minute (an outage for OUTAGE_REUSE): a user
// typing asks the market data once per symbol, and at most LOOKUPS_PER_WINDOW times in all.
class ExpirationLookup {
 public:
  using Fetch = std::function<leap::ExpirationsAnswer(const std::string& symbol)>;
  ExpirationLookup(const Clock& clock, Fetch fetch, WorkPool& pool);

  // From the kept answer, else (within the user's limit) after waiting up to `wait` for the
  // market data, else none: the lookup goes on and is kept for the next keystroke, and a user
  // past the limit starts none.
  Choices choices(const std::string& user_id, std::string_view symbol, std::string_view typed,
                  std::chrono::milliseconds wait);

 private:
  SharedAnswers<leap::ExpirationsAnswer> answers_;
  UserLookupLimit limit_;
  Fetch fetch_;
  WorkPool& pool_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_AUTOCOMPLETE_HPP

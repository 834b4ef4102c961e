#ifndef LEAP_BOT_AUTOCOMPLETE_HPP
#define LEAP_BOT_AUTOCOMPLETE_HPP

#include <chrono>
#include <functional>
#include <leap/leap.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "leap_bot/shared_answers.hpp"
#include "leap_bot/work_pool.hpp"

namespace leap_bot {

// Discord waits 3 seconds for any answer; autocomplete answers within 2.5 s whatever happens.
inline constexpr std::chrono::milliseconds AUTOCOMPLETE_WAIT{2000};
inline constexpr std::size_t MAX_CHOICES = 25;

using Choices = std::vector<std::pair<std::string, std::string>>;  // (name, value)

// The LEAP expirations of a symbol as choices "2027-12-18 (367 DTE)" with the date as value,
// in date order; when `typed` is not empty, only those whose date holds it.
Choices expiration_choices(const leap::ExpirationsAnswer& answer, std::string_view typed);

// Expirations per symbol, shared and kept for a minute: a user typing asks the market data once.
class ExpirationLookup {
 public:
  using Fetch = std::function<leap::ExpirationsAnswer(const std::string& symbol)>;
  ExpirationLookup(const Clock& clock, Fetch fetch, WorkPool& pool);

  // From the kept answer, else after waiting up to `wait` for the market data, else none (the
  // lookup goes on and is kept for the next keystroke).
  Choices choices(std::string_view symbol, std::string_view typed, std::chrono::milliseconds wait);

 private:
  SharedAnswers<leap::ExpirationsAnswer> answers_;
  Fetch fetch_;
  WorkPool& pool_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_AUTOCOMPLETE_HPP

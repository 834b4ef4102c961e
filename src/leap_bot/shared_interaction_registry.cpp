#include "leap_bot/shared_interaction_registry.hpp"

#include <thread>

namespace leap_bot {

SharedInteractionRegistry::SharedInteractionRegistry(std::shared_ptr<SharedInteractions> shared,
                                                     const Clock& clock)
    : shared_(std::move(shared)), own_(clock) {}

std::optional<std::string> SharedInteractionRegistry::claim(const std::string& id) {
  if (auto first = own_.claim(id)) return first;
  // Real time, as the own registry waits: the first instance answers at its own pace.
  const auto until = std::chrono::steady_clock::now() + FIRST_RESPONSE_WAIT;
  while (true) {
    auto claimed = shared_->claim(id);
    if (is_unavailable(claimed)) return std::nullopt;
    const auto& seen = std::get<InteractionClaim>(claimed);
    if (seen.first) return std::nullopt;
    if (!seen.response.empty() || std::chrono::steady_clock::now() >= until) {
      // Another instance answers it: this one remembers its response for later repeats.
      own_.remember(id, seen.response);
      return seen.response;
    }
    std::this_thread::sleep_for(FIRST_RESPONSE_LOOK_INTERVAL);
  }
}

void SharedInteractionRegistry::remember(const std::string& id, const std::string& response) {
  own_.remember(id, response);
  (void)shared_->keep_response(id, response);
}

}  // namespace leap_bot

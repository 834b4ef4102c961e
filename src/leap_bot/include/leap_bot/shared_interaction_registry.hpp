#ifndef LEAP_BOT_SHARED_INTERACTION_REGISTRY_HPP
#define LEAP_BOT_SHARED_INTERACTION_REGISTRY_HPP

#include <memory>
#include <optional>
#include <string>

#include "leap_bot/clock.hpp"
#include "leap_bot/interaction_registry.hpp"
#include "leap_bot/shared_state.hpp"

namespace leap_bot {

// How often a repeat looks for the first instance's response while that one is answering.
inline constexpr std::chrono::milliseconds FIRST_RESPONSE_LOOK_INTERVAL{20};

// Each interaction once across instances. This instance's own registry is asked first (a repeat
// to the same instance needs no store), then the shared one; while the store is unavailable
// the own registry alone decides, as for a single instance.
class SharedInteractionRegistry final : public InteractionRegistry {
 public:
  SharedInteractionRegistry(std::shared_ptr<SharedInteractions> shared, const Clock& clock);

  std::optional<std::string> claim(const std::string& id) override;
  void remember(const std::string& id, const std::string& response) override;

 private:
  std::shared_ptr<SharedInteractions> shared_;
  InMemoryInteractionRegistry own_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_SHARED_INTERACTION_REGISTRY_HPP

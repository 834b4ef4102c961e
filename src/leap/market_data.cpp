#include <leap/market_data.hpp>
#include <mutex>

#include "leap_detail/default_client.hpp"

namespace leap {
namespace {

struct ClientSlot {
  std::mutex mutex;
  std::shared_ptr<MarketDataClient> client;
  // Every client ever installed stays alive to the end: a detached worker may still hold a
  // feed of one that has since been replaced.
  std::vector<std::shared_ptr<MarketDataClient>> retired;
};

// Never destroyed, for the same reason.
ClientSlot& slot() {
  static auto* instance = new ClientSlot;
  return *instance;
}

}  // namespace

void set_market_data_client(std::shared_ptr<MarketDataClient> client) {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  if (s.client) s.retired.push_back(s.client);
  s.client = std::move(client);
}

std::shared_ptr<MarketDataClient> market_data_client() {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  if (!s.client) s.client = make_default_client();
  return s.client;
}

}  // namespace leap

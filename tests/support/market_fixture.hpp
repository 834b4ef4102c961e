#ifndef LEAP_TESTS_MARKET_MARKET_FIXTURE_HPP
#define LEAP_TESTS_MARKET_MARKET_FIXTURE_HPP

#include <chrono>
#include <leap/yahoo.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "fake_market_server.hpp"

namespace leap::testing {

// Time-outs and waits short enough for tests, long enough for a loaded machine.
inline YahooOptions quick_options(const std::string& base_url) {
  auto options = YahooOptions::for_base_url(base_url);
  options.connect_timeout = std::chrono::milliseconds(1000);
  options.total_timeout = std::chrono::milliseconds(3000);
  options.max_retry_wait = std::chrono::milliseconds(200);
  options.default_retry_wait = std::chrono::milliseconds(50);
  return options;
}

// A fake market-data server on loopback and a client of it. The client goes first on
// destruction, so the server finds its connections closed when it stops.
struct LoopbackMarket {
  explicit LoopbackMarket(std::string_view scenario_json)
      : server(fake_market::parse_scenario(scenario_json)) {
    server.start();
    options = quick_options(server.url());
    client = std::make_shared<YahooFinanceClient>(options);
  }

  long requests(const std::string& kind) const {
    const auto stats = server.stats();
    const auto found = stats.by_kind.find(kind);
    return found == stats.by_kind.end() ? 0 : found->second;
  }

  fake_market::FakeMarketServer server;
  YahooOptions options;
  std::shared_ptr<YahooFinanceClient> client;
};

// Installs a client as the process-wide one and takes it away again, closing its connections.
class InstalledClient {
 public:
  explicit InstalledClient(std::shared_ptr<MarketDataClient> target);
  ~InstalledClient();
  InstalledClient(const InstalledClient&) = delete;
  InstalledClient& operator=(const InstalledClient&) = delete;

 private:
  struct Forwarder;
  std::shared_ptr<Forwarder> forwarder_;
};

// A port on which nothing listens: bound, never listened on, then released.
int unused_port();

}  // namespace leap::testing

#endif  // LEAP_TESTS_MARKET_MARKET_FIXTURE_HPP

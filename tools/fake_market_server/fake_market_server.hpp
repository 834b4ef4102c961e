#ifndef LEAP_TESTS_FAKE_SERVER_FAKE_MARKET_SERVER_HPP
#define LEAP_TESTS_FAKE_SERVER_FAKE_MARKET_SERVER_HPP

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scenario.hpp"

namespace fake_market {

struct ServerStats {
  long requests = 0;        // every request but those for /__stats
  long connections = 0;     // TCP connections accepted
  long accepting_gzip = 0;  // requests that accept gzip-compressed answers (and get them)
  std::map<std::string, long> by_kind;    // cookie, crumb, price, closes, expirations, chain, other
  std::vector<std::int64_t> chain_dates;  // the date= of every chain request, in arrival order
};

// A local stand-in for the market-data service: the same paths and answer shapes, the cookie
// and crumb handshake enforced (the options endpoint answers 401 without a valid pair), and the
// scenario's faults injected. Requests that do not look like a browser's (User-Agent) are
// throttled, as the real service does. GET /__stats answers the counters as JSON.
class FakeMarketServer {
 public:
  explicit FakeMarketServer(Scenario scenario);
  ~FakeMarketServer();
  FakeMarketServer(const FakeMarketServer&) = delete;
  FakeMarketServer& operator=(const FakeMarketServer&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one) and serves from threads of its own.
  void start(int port = 0);
  void stop();

  int port() const;
  std::string url() const;  // http://127.0.0.1:PORT
  ServerStats stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fake_market

#endif  // LEAP_TESTS_FAKE_SERVER_FAKE_MARKET_SERVER_HPP

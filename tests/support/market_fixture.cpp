/*
 * Puts a test's client in the process-wide place and takes it out again, and finds a loopback port
 * without a listener. The core is given a forwarder, which passes calls on to the real client
 * under its mutex. On destruction the forwarder is emptied first and the process-wide client
 * cleared after that, so a late attempt to open a feed through it gets a FeedError.
 */
#include "market_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

namespace leap::testing {

// The process keeps every installed client alive to its end; this one only forwards, so the
// real client can still be dropped when the test is done with it.
struct InstalledClient::Forwarder final : MarketDataClient {
  std::unique_ptr<TickerFeed> open_feed(std::string_view symbol) override {
    std::lock_guard lock(mutex);
    if (!target) throw FeedError("the test's client is gone");
    return target->open_feed(symbol);
  }
  std::unique_ptr<TickerFeed> open_feed_until(std::string_view symbol, Deadline deadline) override {
    std::lock_guard lock(mutex);
    if (!target) throw FeedError("the test's client is gone");
    return target->open_feed_until(symbol, deadline);
  }
  std::chrono::milliseconds call_time_limit() const override {
    std::lock_guard lock(mutex);
    return target ? target->call_time_limit() : DEFAULT_CALL_TIME_LIMIT;
  }
  mutable std::mutex mutex;
  std::shared_ptr<MarketDataClient> target;
};

InstalledClient::InstalledClient(std::shared_ptr<MarketDataClient> target)
    : forwarder_(std::make_shared<Forwarder>()) {
  forwarder_->target = std::move(target);
  set_market_data_client(forwarder_);
}

InstalledClient::~InstalledClient() {
  {
    // Taking the lock waits for a forwarded call still under way. The inner block frees it again
    // before the process-wide client is changed.
    std::lock_guard lock(forwarder_->mutex);
    forwarder_->target.reset();
  }
  set_market_data_client(nullptr);
}

int unused_port() {
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The port was left at 0, so bind picks a free one, and getsockname writes the chosen number
  // back into the address.
  socklen_t length = sizeof address;
  ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket_fd);
  return ntohs(address.sin_port);
}

}  // namespace leap::testing

#include "bench_redis.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "market_fixture.hpp"

namespace {

bool answers_ping(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool pong = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string ping = "PING\r\n";
    char reply[16] = {};
    pong = ::send(fd, ping.data(), ping.size(), 0) == static_cast<ssize_t>(ping.size()) &&
           ::recv(fd, reply, sizeof reply - 1, 0) > 0 && std::string(reply).starts_with("+PONG");
  }
  ::close(fd);
  return pong;
}

}  // namespace

BenchRedis::BenchRedis() : port_(leap::testing::unused_port()) {
  leap::testing::RunningProgram::Options options;
  options.reads_first_line = false;
  process_ = std::make_unique<leap::testing::RunningProgram>(
      leap::testing::Command{LEAP_REDIS_SERVER,
                             {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "",
                              "--appendonly", "no", "--logfile", "/dev/null"},
                             {}},
      options);
  for (int tries = 0; tries < 200; ++tries) {
    if (answers_ping(port_)) return;
    if (process_->wait_for_exit(std::chrono::milliseconds(25))) break;
  }
  throw std::runtime_error("redis-server did not start on port " + std::to_string(port_));
}

long BenchRedis::resident_kb() const {
  return leap::testing::status_kb(process_->pid(), "VmRSS");
}

#ifndef LEAP_TESTS_SUPPORT_RAW_CONNECTIONS_HPP
#define LEAP_TESTS_SUPPORT_RAW_CONNECTIONS_HPP

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace leap::testing {

// A TCP connection to a loopback port that sends exactly the bytes it is given, for requests
// no HTTP client would make.
class RawConnection {
 public:
  explicit RawConnection(int port);  // throws std::runtime_error when it cannot connect
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the peer has closed or reset the connection.
  bool send(std::string_view bytes);
  // True when an answer (or the end of the connection) is waiting to be read.
  bool readable(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
  // The status of the next answer (head and Content-Length body) when it arrives within
  // `timeout`; 0 when the connection ends or the time runs out first. The answer to a HEAD
  // request has no body whatever its Content-Length says.
  int read_status(std::chrono::milliseconds timeout, bool answers_head = false);
  const std::string& head() const { return head_; }
  const std::string& body() const { return body_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool receive_until(std::size_t bytes, Clock::time_point deadline);

  int socket_ = -1;
  std::string pending_;  // received, not yet read as an answer
  std::string head_;
  std::string body_;
};

// Sends `body_bytes` of a body in chunks of `chunk_bytes` (chunked transfer coding) after
// `head`, stopping early when the server answers; returns the answer's status (0: none), and the
// bytes of the body sent in `sent`.
int send_chunked(RawConnection& connection, const std::string& head, std::size_t body_bytes,
                 std::size_t chunk_bytes, std::size_t* sent = nullptr);

// How a hostile client holds a connection: a request's head a byte a second, nothing at all, or
// a head announcing a body that never comes.
enum class HoldKind { slow_headers, idle, half_body };

// Connections to a loopback port held the way a hostile client holds them, each opened again
// as soon as the server closes it, on a thread of their own until destroyed.
class HeldConnections {
 public:
  HeldConnections(int port, HoldKind kind, std::size_t count);
  ~HeldConnections();
  HeldConnections(const HeldConnections&) = delete;
  HeldConnections& operator=(const HeldConnections&) = delete;

  std::size_t open() const { return open_.load(); }
  // How many times the server closed one of them (or refused it).
  std::size_t closed_by_server() const { return closed_.load(); }

 private:
  struct Held {
    int socket = -1;
    std::size_t sent = 0;  // bytes of its request sent so far
  };
  void run();
  bool connect(Held& held);
  void drop(Held& held);

  int port_;
  HoldKind kind_;
  std::vector<Held> held_;
  std::atomic<std::size_t> open_{0};
  std::atomic<std::size_t> closed_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Parses "slow=200", "idle=60" or "half=60" into a kind and a count; false when it is neither.
bool parse_hold(std::string_view text, HoldKind& kind, std::size_t& count);

}  // namespace leap::testing

#endif  // LEAP_TESTS_SUPPORT_RAW_CONNECTIONS_HPP

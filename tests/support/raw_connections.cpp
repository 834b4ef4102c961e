#include "raw_connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <stdexcept>

namespace leap::testing {

namespace {

int connect_loopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool poll_readable(int fd, std::chrono::milliseconds wait) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, static_cast<int>(wait.count())) > 0;
}

// What a slow client sends, a byte at a time: a request line, then header lines without end.
char slow_byte(std::size_t index) {
  constexpr std::string_view kStart = "POST /interactions HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  constexpr std::string_view kFiller = "X-Slow: 1\r\n";
  if (index < kStart.size()) return kStart[index];
  return kFiller[(index - kStart.size()) % kFiller.size()];
}

constexpr std::string_view kHalfBodyHead =
    "POST /interactions HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
    "Content-Length: 100\r\n\r\n";

}  // namespace

RawConnection::RawConnection(int port) : socket_(connect_loopback(port)) {
  if (socket_ < 0) throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

RawConnection::~RawConnection() {
  ::close(socket_);
}

bool RawConnection::send(std::string_view bytes) {
  return send_all(socket_, bytes);
}

bool RawConnection::readable(std::chrono::milliseconds wait) const {
  return !pending_.empty() || poll_readable(socket_, wait);
}

bool RawConnection::receive_until(std::size_t bytes, Clock::time_point deadline) {
  while (pending_.size() < bytes) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !poll_readable(socket_, left)) return false;
    char buffer[4096];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

int RawConnection::read_status(std::chrono::milliseconds timeout, bool answers_head) {
  const auto deadline = Clock::now() + timeout;
  head_.clear();
  body_.clear();
  while (pending_.find("\r\n\r\n") == std::string::npos) {
    if (!receive_until(pending_.size() + 1, deadline)) return 0;
  }
  const auto head_end = pending_.find("\r\n\r\n") + 4;
  head_ = pending_.substr(0, head_end);
  pending_.erase(0, head_end);
  // "HTTP/1.1 413 Payload Too Large"
  int status = 0;
  if (head_.size() < 12 || !head_.starts_with("HTTP/1.")) return 0;
  std::from_chars(head_.data() + 9, head_.data() + 12, status);
  std::size_t length = 0;
  for (const std::string_view name : {"Content-Length: ", "content-length: "}) {
    const auto at = head_.find(name);
    if (at != std::string::npos) {
      std::from_chars(head_.data() + at + name.size(), head_.data() + head_.size(), length);
    }
  }
  if (answers_head) length = 0;
  if (!receive_until(length, deadline)) return 0;
  body_ = pending_.substr(0, length);
  pending_.erase(0, length);
  return status;
}

int send_chunked(RawConnection& connection, const std::string& head, std::size_t body_bytes,
                 std::size_t chunk_bytes, std::size_t* sent) {
  std::size_t done = 0;
  if (connection.send(head)) {
    char size_line[32];
    const auto end = std::to_chars(size_line, size_line + sizeof size_line - 2, chunk_bytes, 16);
    const std::string chunk_head = std::string(size_line, end.ptr) + "\r\n";
    const std::string piece(16 * 1024, 'x');
    bool open = true;
    while (open && done < body_bytes && !connection.readable()) {
      open = connection.send(chunk_head);
      for (std::size_t in_chunk = 0; open && in_chunk < chunk_bytes; in_chunk += piece.size()) {
        if (connection.readable()) break;  // answered already: the rest is not wanted
        open = connection.send(
            std::string_view(piece).substr(0, std::min(piece.size(), chunk_bytes - in_chunk)));
        if (open) done += std::min(piece.size(), chunk_bytes - in_chunk);
      }
      if (open && !connection.readable()) open = connection.send("\r\n");
    }
    if (open && done >= body_bytes) connection.send("0\r\n\r\n");
  }
  if (sent) *sent = done;
  return connection.read_status(std::chrono::seconds(10));
}

HeldConnections::HeldConnections(int port, HoldKind kind, std::size_t count)
    : port_(port), kind_(kind), held_(count) {
  for (auto& held : held_) connect(held);
  thread_ = std::thread([this] { run(); });
}

HeldConnections::~HeldConnections() {
  stopping_ = true;
  thread_.join();
  for (auto& held : held_) {
    if (held.socket >= 0) ::close(held.socket);
  }
}

bool HeldConnections::connect(Held& held) {
  held.socket = connect_loopback(port_);
  held.sent = 0;
  if (held.socket < 0) return false;
  ++open_;
  if (kind_ == HoldKind::half_body && !send_all(held.socket, kHalfBodyHead)) {
    drop(held);
    return false;
  }
  return true;
}

void HeldConnections::drop(Held& held) {
  ::close(held.socket);
  held.socket = -1;
  --open_;
  ++closed_;
}

void HeldConnections::run() {
  using Clock = std::chrono::steady_clock;
  auto next_byte = Clock::now() + std::chrono::seconds(1);
  std::vector<pollfd> entries;
  while (!stopping_) {
    entries.clear();
    for (auto& held : held_) {
      if (held.socket < 0) connect(held);
      entries.push_back({held.socket, POLLIN, 0});
    }
    ::poll(entries.data(), entries.size(), 100);
    for (std::size_t i = 0; i < held_.size(); ++i) {
      auto& held = held_[i];
      if (held.socket < 0 || !(entries[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      if (::recv(held.socket, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) drop(held);
    }
    if (kind_ == HoldKind::slow_headers && Clock::now() >= next_byte) {
      next_byte += std::chrono::seconds(1);
      for (auto& held : held_) {
        if (held.socket < 0) continue;
        const char byte = slow_byte(held.sent++);
        if (!send_all(held.socket, std::string_view(&byte, 1))) drop(held);
      }
    }
  }
}

bool parse_hold(std::string_view text, HoldKind& kind, std::size_t& count) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  const auto name = text.substr(0, equals);
  if (name == "slow") {
    kind = HoldKind::slow_headers;
  } else if (name == "idle") {
    kind = HoldKind::idle;
  } else if (name == "half") {
    kind = HoldKind::half_body;
  } else {
    return false;
  }
  const auto digits = text.substr(equals + 1);
  const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  return parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size() && count > 0;
}

}  // namespace leap::testing

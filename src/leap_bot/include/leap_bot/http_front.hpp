#ifndef LEAP_BOT_HTTP_FRONT_HPP
#define LEAP_BOT_HTTP_FRONT_HPP

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace leap_bot {

class Bot;
class FrontConnection;

// The largest body read: an interaction is a few kilobytes. A larger one is answered 413 as soon
// as it is known: from its Content-Length without reading it, or when its chunks pass the limit.
inline constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;
// The largest request line and headers: Discord's are well under a kilobyte.
inline constexpr std::size_t MAX_HEADER_BYTES = 16 * 1024;
// Connections open at once; when full the oldest idle one is closed, and beyond that a new one is
// refused. Each costs a few tens of kilobytes at most, and a descriptor (see the process limit).
inline constexpr std::size_t MAX_CONNECTIONS = 4096;
// From a request's first byte to the end of its headers: a real client sends them in one write.
inline constexpr std::chrono::seconds HEADER_DEADLINE{5};
// From the end of the headers to the end of the body: 64 KiB take milliseconds on any link.
inline constexpr std::chrono::seconds BODY_DEADLINE{5};
// For writing an answer: a client that does not read it is not waited for.
inline constexpr std::chrono::seconds WRITE_DEADLINE{5};
// A kept-alive connection without a request: longer than a proxy's own idle limit (commonly
// 60 s), so that the proxy closes first and never sends on a connection being closed.
inline constexpr std::chrono::seconds IDLE_DEADLINE{75};
// Threads that run Bot::handle, off the network thread: an autocomplete may wait there for the
// market data (AUTOCOMPLETE_WAIT), and the others must not wait behind it.
inline constexpr int HANDLER_THREADS = 16;

// POST /interactions to the bot, GET /healthz ("ok"); any other path 404, another method 405.
// One network thread serves every connection; answers are written in order per connection.
class HttpFront {
 public:
  explicit HttpFront(Bot& bot);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds (port 0: a free one) and returns the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop() and the answers in progress are written; false if serving failed.
  bool serve();
  // Stops accepting and closes the connections without an answer in progress; serve() returns
  // once the others have had theirs. Also when serve() is only about to start.
  void stop();

 private:
  friend class FrontConnection;  // its connections
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_HTTP_FRONT_HPP

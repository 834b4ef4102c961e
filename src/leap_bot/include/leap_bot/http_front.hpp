#ifndef LEAP_BOT_HTTP_FRONT_HPP
#define LEAP_BOT_HTTP_FRONT_HPP

#include <memory>
#include <string>

namespace leap_bot {

class Bot;

// The largest body read: an interaction is a few kilobytes. A larger one is answered 413 from
// its Content-Length, without reading it.
inline constexpr std::size_t MAX_BODY_BYTES = 64 * 1024;
// Threads serving connections (each holds one while its connection is kept alive).
inline constexpr int HTTP_THREADS = 48;

// POST /interactions to the bot, GET /healthz ("ok"); any other path 404, another method 405.
class HttpFront {
 public:
  explicit HttpFront(Bot& bot);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds (port 0: a free one) and returns the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false if serving failed.
  bool serve();
  // Ends serve(), also when it is only about to start.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_HTTP_FRONT_HPP

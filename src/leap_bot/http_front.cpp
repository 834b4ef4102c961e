#include "leap_bot/http_front.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "leap_bot/bot.hpp"

namespace leap_bot {

namespace {

// Connections waiting to be accepted. The library listens with a queue of 5; a burst of new
// connections beyond it is dropped by the kernel and retried by the client a second later.
constexpr int kListenBacklog = 1024;

}  // namespace

struct HttpFront::Impl {
  explicit Impl(Bot& b) : bot(b) {}
  Bot& bot;
  httplib::Server server;
  int listening_socket = -1;
  std::mutex mutex;  // orders serve() and stop() when they come together
  bool stopped = false;
  std::atomic<bool> serving{false};  // serve() entered and not yet returned
};

HttpFront::HttpFront(Bot& bot) : impl_(std::make_unique<Impl>(bot)) {
  auto& server = impl_->server;
  server.new_task_queue = [] { return new httplib::ThreadPool(HTTP_THREADS); };
  server.set_payload_max_length(MAX_BODY_BYTES);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_timeout(5);
  // A proxy keeps its connections to us open: closing one every few requests makes it connect
  // again, and a burst of new connections overflows the listen queue (a second's delay each).
  server.set_keep_alive_max_count(10000);
  // Headers and body go out in two writes: without this the body waits for the client's
  // delayed acknowledgement (some 40 ms) on every answer.
  server.set_tcp_nodelay(true);
  server.set_socket_options([this](socket_t socket) {
    httplib::default_socket_options(socket);
    impl_->listening_socket = socket;
  });

  // Before the body is read: unknown paths and wrong methods cost nothing.
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    auto refuse = [&response](int status) {
      response.status = status;
      return httplib::Server::HandlerResponse::Handled;
    };
    if (request.path == "/interactions") {
      if (request.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
      response.set_header("Allow", "POST");
      return refuse(405);
    }
    if (request.path == "/healthz") {
      if (request.method == "GET" || request.method == "HEAD") {
        return httplib::Server::HandlerResponse::Unhandled;
      }
      response.set_header("Allow", "GET, HEAD");
      return refuse(405);
    }
    return refuse(404);
  });

  server.Get("/healthz", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(impl_->bot.health(), "text/plain");
  });
  server.Post(
      "/interactions", [this](const httplib::Request& request, httplib::Response& response) {
        const auto answer =
            impl_->bot.handle(request.get_header_value("X-Signature-Ed25519"),
                              request.get_header_value("X-Signature-Timestamp"), request.body);
        response.status = answer.status;
        if (!answer.body.empty()) response.set_content(answer.body, "application/json");
      });
}

HttpFront::~HttpFront() {
  stop();
}

int HttpFront::bind(const std::string& host, int port) {
  const int bound = port == 0 ? impl_->server.bind_to_any_port(host)
                              : (impl_->server.bind_to_port(host, port) ? port : -1);
  // Listening again on a listening socket only sets its queue length (Linux).
  if (bound > 0 && impl_->listening_socket >= 0) ::listen(impl_->listening_socket, kListenBacklog);
  return bound;
}

bool HttpFront::serve() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopped) return true;
    impl_->serving = true;
  }
  const bool served = impl_->server.listen_after_bind();
  impl_->serving = false;
  return served;
}

void HttpFront::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
  }
  // The library's stop does nothing before its loop runs: wait for the loop (or its end).
  while (impl_->serving && !impl_->server.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
}

}  // namespace leap_bot

#include "leap_bot/http_front.hpp"

#include <httplib.h>

#include "leap_bot/bot.hpp"

namespace leap_bot {

struct HttpFront::Impl {
  explicit Impl(Bot& b) : bot(b) {}
  Bot& bot;
  httplib::Server server;
};

HttpFront::HttpFront(Bot& bot) : impl_(std::make_unique<Impl>(bot)) {
  auto& server = impl_->server;
  server.new_task_queue = [] { return new httplib::ThreadPool(HTTP_THREADS); };
  server.set_payload_max_length(MAX_BODY_BYTES);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_timeout(5);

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

  server.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok", "text/plain");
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
  if (port == 0) return impl_->server.bind_to_any_port(host);
  return impl_->server.bind_to_port(host, port) ? port : -1;
}

bool HttpFront::serve() {
  return impl_->server.listen_after_bind();
}

void HttpFront::stop() {
  impl_->server.stop();
}

}  // namespace leap_bot

#include "leap_bot/http_front.hpp"

#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <list>
#include <mutex>
#include <optional>

#include "leap_bot/bot.hpp"

namespace leap_bot {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using beast::error_code;

namespace {

// Connections waiting to be accepted: a burst of new connections beyond the queue is dropped by
// the kernel and retried by the client a second later.
constexpr int kListenBacklog = 1024;
// Descriptors left for everything else (the market data, Discord, logs) below the process limit.
constexpr rlim_t kReservedDescriptors = 128;
// After a failed accept (out of descriptors): a pause, not a busy loop.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// A refused request's unread rest is dropped for this long before the connection closes.
constexpr std::chrono::seconds kLingerDeadline{1};
// The first read of a request, waited for while idle.
constexpr std::size_t kIdleReadBytes = 1024;
// The read buffer: headers and the unparsed part of a body, never the body itself.
constexpr std::size_t kReadBufferBytes = MAX_HEADER_BYTES + 4096;

std::size_t connection_cap() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return MAX_CONNECTIONS;
  }
  if (limit.rlim_cur <= 2 * kReservedDescriptors) return kReservedDescriptors;
  return std::min<std::size_t>(MAX_CONNECTIONS, limit.rlim_cur - kReservedDescriptors);
}

std::string_view std_view(beast::string_view view) {
  return {view.data(), view.size()};
}

std::string decoded_path(std::string_view target) {
  target = target.substr(0, target.find('?'));
  std::string path;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(target[i + 1]) &&
        std::isxdigit(target[i + 2])) {
      path += static_cast<char>(std::stoi(std::string(target.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      path += target[i];
    }
  }
  return path;
}

enum class Route { interactions, health, not_found, wrong_method };

struct Routed {
  Route route;
  const char* allow = nullptr;  // for a wrong method
};

Routed route_of(http::verb method, std::string_view target) {
  const std::string path = decoded_path(target);
  if (path == "/interactions") {
    if (method == http::verb::post) return {Route::interactions};
    return {Route::wrong_method, "POST"};
  }
  if (path == "/healthz") {
    if (method == http::verb::get || method == http::verb::head) return {Route::health};
    return {Route::wrong_method, "GET, HEAD"};
  }
  return {Route::not_found};
}

// A request the parser refused, as opposed to a connection closed or too slow.
bool is_malformed(const error_code& ec) {
  return ec.category() == make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

}  // namespace

class FrontConnection;

struct HttpFront::Impl {
  explicit Impl(Bot& b) : bot(b) {}

  void accept();
  void shut_down();
  // A new connection is about to be added: makes room by closing the oldest idle one; false
  // when every connection is busy.
  bool make_room();

  Bot& bot;
  const std::size_t max_connections = connection_cap();
  std::mutex mutex;  // orders serve() and stop() when they come together
  bool stop_requested = false;
  // The network thread's own state from here on.
  bool stopping = false;
  bool accept_failing = false;
  std::list<FrontConnection*> sessions;  // idle ones move to the back when they become idle
  asio::io_context io;
  tcp::acceptor acceptor{io};
  asio::steady_timer accept_retry{io};
  asio::thread_pool handlers{HANDLER_THREADS};  // last: joined before the rest goes
};

// One connection: reads a request, has it answered, writes the answer, and again while kept
// alive. Only the network thread touches it, but for Bot::handle's call on a handler thread.
class FrontConnection : public std::enable_shared_from_this<FrontConnection> {
 public:
  enum class State { idle, reading, answering, closing };

  FrontConnection(HttpFront::Impl& front, tcp::socket socket)
      : front_(front), stream_(std::move(socket)) {
    entry_ = front_.sessions.insert(front_.sessions.end(), this);
  }
  ~FrontConnection() { front_.sessions.erase(entry_); }

  State state() const { return state_; }
  void close() {
    state_ = State::closing;
    stream_.close();
  }
  void start() { wait_for_request(); }

  // Answers and closes: for a connection beyond the cap.
  void refuse() { refuse_request(http::status::service_unavailable); }

 private:
  void become(State state) {
    state_ = state;
    if (state == State::idle) {
      front_.sessions.splice(front_.sessions.end(), front_.sessions, entry_);
    }
  }

  // Idle until the first byte of the next request: only then the header deadline starts.
  void wait_for_request() {
    become(State::idle);
    if (buffer_.size() > 0) return read_header();
    // An idle connection keeps a small buffer: a proxy's pool may hold hundreds.
    buffer_.shrink_to_fit();
    stream_.expires_after(IDLE_DEADLINE);
    stream_.async_read_some(buffer_.prepare(kIdleReadBytes),
                            [self = shared_from_this()](error_code ec, std::size_t bytes) {
                              if (ec) return;
                              self->buffer_.commit(bytes);
                              self->read_header();
                            });
  }

  void read_header() {
    become(State::reading);
    parser_.emplace();
    parser_->header_limit(MAX_HEADER_BYTES);
    parser_->body_limit(MAX_BODY_BYTES);
    stream_.expires_after(HEADER_DEADLINE);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](error_code ec, std::size_t) { self->on_header(ec); });
  }

  void on_header(error_code ec) {
    // A Content-Length over the limit ends the headers with this error, the body unread.
    const bool too_large = ec == http::error::body_limit;
    if (ec && !too_large) {
      if (ec == http::error::header_limit) {
        return refuse_request(http::status::request_header_fields_too_large);
      }
      if (is_malformed(ec)) return refuse_request(http::status::bad_request);
      return;  // closed, or the deadline passed
    }
    const auto& request = parser_->get();
    routed_ = route_of(request.method(), std_view(request.target()));
    switch (routed_.route) {
      case Route::not_found:
        return refuse_request(http::status::not_found);
      case Route::wrong_method:
        return refuse_request(http::status::method_not_allowed);
      case Route::interactions:
      case Route::health:
        break;
    }
    if (too_large) return refuse_request(http::status::payload_too_large);
    if (parser_->is_done()) return on_body({});
    if (beast::iequals(request[http::field::expect], "100-continue")) {
      auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
      stream_.expires_after(WRITE_DEADLINE);
      http::async_write(stream_, *go_on,
                        [self = shared_from_this(), go_on](error_code write_ec, std::size_t) {
                          if (!write_ec) self->read_body();
                        });
      return;
    }
    read_body();
  }

  void read_body() {
    stream_.expires_after(BODY_DEADLINE);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](error_code ec, std::size_t) { self->on_body(ec); });
  }

  void on_body(error_code ec) {
    if (ec == http::error::body_limit) return refuse_request(http::status::payload_too_large);
    if (ec) {
      if (is_malformed(ec)) refuse_request(http::status::bad_request);
      return;  // closed, or the deadline passed
    }
    state_ = State::answering;
    stream_.expires_never();
    Request request = parser_->release();
    parser_.reset();
    if (routed_.route == Route::health) {
      auto response = std::make_shared<Response>(http::status::ok, request.version());
      response->set(http::field::content_type, "text/plain");
      const std::string body = front_.bot.health();
      if (request.method() == http::verb::head) {
        response->content_length(body.size());
      } else {
        response->body() = body;
        response->prepare_payload();
      }
      response->keep_alive(request.keep_alive());
      return write(std::move(response));
    }
    // Bot::handle may wait (an autocomplete on the market data): on a handler thread.
    asio::post(front_.handlers, [self = shared_from_this(), request = std::move(request),
                                 work = asio::make_work_guard(front_.io)]() mutable {
      auto response = std::make_shared<Response>(http::status::ok, request.version());
      try {
        const auto answer =
            self->front_.bot.handle(std_view(request["X-Signature-Ed25519"]),
                                    std_view(request["X-Signature-Timestamp"]), request.body());
        response->result(static_cast<unsigned>(answer.status));
        if (!answer.body.empty()) {
          response->set(http::field::content_type, "application/json");
          response->body() = answer.body;
        }
      } catch (const std::exception& error) {
        spdlog::error("interaction not handled: {}", error.what());
        response->result(http::status::internal_server_error);
      }
      response->keep_alive(request.keep_alive());
      response->prepare_payload();
      auto& io = self->front_.io;
      asio::post(io, [self = std::move(self), response = std::move(response)]() mutable {
        self->write(std::move(response));
      });
    });
  }

  // An answer without reading the rest of the request: the connection closes after it.
  void refuse_request(http::status status) {
    state_ = State::answering;
    const unsigned version = parser_ ? parser_->get().version() : 11;
    auto response = std::make_shared<Response>(status, version == 10 ? 10 : 11);
    if (status == http::status::method_not_allowed) {
      response->set(http::field::allow, routed_.allow);
    }
    response->keep_alive(false);
    response->prepare_payload();
    write(std::move(response));
  }

  void write(std::shared_ptr<Response> response) {
    if (front_.stopping) response->keep_alive(false);
    stream_.expires_after(WRITE_DEADLINE);
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](error_code ec, std::size_t) {
                        if (ec) return;
                        if (!response->keep_alive() || self->front_.stopping) {
                          return self->close_gracefully();
                        }
                        self->wait_for_request();
                      });
  }

  // Closing with unread bytes would reset the connection, and the client could lose the answer
  // before reading it: the rest of the request is read and dropped for a moment first.
  void close_gracefully() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    buffer_.clear();
    stream_.expires_after(kLingerDeadline);
    drain();
  }

  void drain() {
    stream_.async_read_some(buffer_.prepare(kReadBufferBytes),
                            [self = shared_from_this()](error_code ec, std::size_t) {
                              if (!ec) self->drain();
                            });
  }

  HttpFront::Impl& front_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kReadBufferBytes};
  std::optional<http::request_parser<http::string_body>> parser_;
  Routed routed_{Route::not_found};
  State state_ = State::idle;
  std::list<FrontConnection*>::iterator entry_;
};

}  // namespace leap_bot

namespace leap_bot {

void HttpFront::Impl::accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping) return;
    if (ec) {
      // Out of descriptors, for one: the connections closing make room soon. Said once a spell.
      if (!accept_failing) spdlog::warn("cannot accept connections: {}", ec.message());
      accept_failing = true;
      accept_retry.expires_after(kAcceptRetry);
      accept_retry.async_wait([this](error_code wait_ec) {
        if (!wait_ec && !stopping) accept();
      });
      return;
    }
    accept_failing = false;
    // Headers and body go out in two writes: without this the body waits for the client's
    // delayed acknowledgement (some 40 ms) on every answer.
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const bool room = make_room();
    auto session = std::make_shared<FrontConnection>(*this, std::move(socket));
    if (room) {
      session->start();
    } else {
      session->refuse();
    }
    accept();
  });
}

bool HttpFront::Impl::make_room() {
  if (sessions.size() < max_connections) return true;
  // Idle sessions sit at the back in the order they became idle: the first one found is the
  // longest idle.
  for (FrontConnection* session : sessions) {
    if (session->state() == FrontConnection::State::idle) {
      session->close();
      return true;
    }
  }
  return false;
}

void HttpFront::Impl::shut_down() {
  stopping = true;
  error_code ignored;
  acceptor.close(ignored);
  accept_retry.cancel();
  // Those answering finish and close after their answer is written.
  for (FrontConnection* session : sessions) {
    const auto state = session->state();
    if (state == FrontConnection::State::idle || state == FrontConnection::State::reading) {
      session->close();
    }
  }
}

HttpFront::HttpFront(Bot& bot) : impl_(std::make_unique<Impl>(bot)) {}

HttpFront::~HttpFront() {
  stop();
  impl_->handlers.join();
}

int HttpFront::bind(const std::string& host, int port) {
  error_code ec;
  tcp::resolver resolver(impl_->io);
  const auto endpoints = resolver.resolve(
      host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec) return -1;
  auto& acceptor = impl_->acceptor;
  for (const auto& entry : endpoints) {
    acceptor.open(entry.endpoint().protocol(), ec);
    if (ec) continue;
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(entry.endpoint(), ec);
    if (!ec) acceptor.listen(kListenBacklog, ec);
    if (!ec) return acceptor.local_endpoint().port();
    error_code ignored;
    acceptor.close(ignored);
  }
  return -1;
}

bool HttpFront::serve() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stop_requested) return true;
    if (!impl_->acceptor.is_open()) return false;
    impl_->accept();
  }
  // Returns once stopped: nothing accepted any more, every connection closed. A handler that
  // throws ends only its connection.
  for (;;) {
    try {
      impl_->io.run();
      return true;
    } catch (const std::exception& error) {
      spdlog::error("HTTP connection failed: {}", error.what());
    }
  }
}

void HttpFront::stop() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->stop_requested) return;
  impl_->stop_requested = true;
  asio::post(impl_->io, [impl = impl_.get()] { impl->shut_down(); });
}

}  // namespace leap_bot

/*
 * Plays a market data service on loopback, answering from a Scenario. A client first obtains a
 * session cookie, directly or by way of a consent form, and trades it for a crumb; option requests
 * need both, chart requests neither. admit() is the common gate, where a request is counted,
 * checked and possibly given an injected fault before the endpoint builds its own answer. Worker
 * threads share sessions, consents, fault counts and statistics under one mutex. A second mutex
 * with a condition variable lets delayed answers wake early when stop() ends the server thread.
 */
#include "fake_market_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "market_answers.hpp"

namespace fake_market {
namespace {

using nlohmann::json;

// Exactly this type, so that httplib compresses the answer as the real service does.
constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain;charset=utf-8";
constexpr const char* kHtml = "text/html;charset=utf-8";
// A delayed or dripping answer keeps its worker busy throughout, so this is also how many can be
// under way at once.
constexpr int kWorkerThreads = 32;

// Counts every accepted connection: httplib hands each one to the task queue.
class CountingQueue final : public httplib::TaskQueue {
 public:
  // The counter is passed in by reference because httplib owns and deletes the queue, while the
  // total is read through stats().
  CountingQueue(std::atomic<long>& accepted, std::size_t threads)
      : accepted_(accepted), pool_(threads) {}
  // Runs once per connection, not per request: ten requests over one kept-alive connection add 1.
  void enqueue(std::function<void()> job) override {
    ++accepted_;
    pool_.enqueue(std::move(job));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  std::atomic<long>& accepted_;
  httplib::ThreadPool pool_;
};

// Characters allowed in a URI; anything else (such as a raw "^") means a missing escape.
bool valid_target(std::string_view target) {
  // '%' is in the list, so the escaped "%5E" passes where a raw "^" does not.
  constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  return target.find_first_not_of(kAllowed) == std::string_view::npos;
}

// Walks the header pair by pair, dropping the spaces after each ';'. For the name "A3", the header
// "GUCS=1; A3=d=x" gives "d=x", since only the '=' right after the name separates. An absent
// cookie gives an empty string.
std::string cookie_value(const httplib::Request& request, std::string_view name) {
  const std::string header = request.get_header_value("Cookie");
  std::string_view rest = header;
  while (!rest.empty()) {
    const auto end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    // The length test comes first so that the index of the '=' exists, and requiring '=' there
    // keeps a cookie named "A3S" from matching "A3".
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
  }
  return {};
}

// Returns the start of a plausible answer, broken off inside a number with its brackets open, so
// that no JSON parser accepts it. Option requests get the option layout, other kinds the chart
// layout.
std::string truncated_json(RequestKind kind) {
  if (kind == RequestKind::expirations || kind == RequestKind::chain) {
    return R"({"optionChain":{"result":[{"underlyingSymbol":"X","expirationDates":[17)";
  }
  return R"({"chart":{"result":[{"meta":{"currency":"USD","regularMarketPrice":1)";
}

}  // namespace

struct FakeMarketServer::Impl {
  explicit Impl(Scenario s) : scenario(std::move(s)), random(std::random_device{}()) {}

  Scenario scenario;
  mutable std::mutex mutex;  // guards scenario (fault counts), sessions, random and stats
  std::map<std::string, std::string> sessions;  // A3 cookie -> crumb ("" before getcrumb)
  struct Consent {
    std::string csrf_token;
    bool agreed = false;
  };
  // Also guarded by `mutex`. Entries stay after the road is completed, so a repeated last step
  // gets a further session.
  std::map<std::string, Consent> consents;  // by sessionId of the consent road
  std::mt19937_64 random;
  ServerStats counted;
  std::atomic<long> connections{0};

  httplib::Server server;
  std::thread thread;
  // Set once the listening loop has returned for whatever reason, so that stop() does not wait for
  // a loop that is already over.
  std::atomic<bool> finished{false};
  // Slow answers wake early when the server stops, so that stopping never waits for them.
  std::mutex stop_mutex;
  std::condition_variable stopping_changed;
  bool stopping = false;

  // Returns after the delay, or at once when the server is stopping. It waits on stop_mutex, not
  // on `mutex`, so callers must not hold the latter or the other requests would stand still too.
  void pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(stop_mutex);
    stopping_changed.wait_for(lock, delay, [this] { return stopping; });
  }
  bool stopped() {
    std::lock_guard lock(stop_mutex);
    return stopping;
  }
  int port = 0;

  // The caller must hold `mutex`, because the generator is shared. The distribution includes both
  // ends, hence the size minus one.
  std::string random_text(std::size_t length, std::string_view alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[pick(random)];
    return text;
  }

  // Takes the lock itself, so it must not be called with `mutex` held.
  void count(RequestKind kind, const httplib::Request& request) {
    std::lock_guard lock(mutex);
    ++counted.requests;
    if (request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
      ++counted.accepting_gzip;
    }
    ++counted.by_kind[std::string(kind_name(kind))];
  }

  // The first fault that still applies to this request, used up by one.
  std::optional<Fault> take_fault(RequestKind kind, const std::string& symbol,
                                  std::optional<leap::Date> expiry) {
    std::lock_guard lock(mutex);
    const auto today = leap::today_local();
    // Has a side effect: a match spends one of the fault's uses, and only after all the conditions
    // hold. With `times` at 2, two matching requests get the fault and the third moves on to the
    // next one; without `times` it never runs out.
    auto matches = [&](Fault& fault) {
      if (fault.request != kind || (fault.times && *fault.times <= 0)) return false;
      if (fault.expiration && resolve_date(*fault.expiration, today) != expiry) return false;
      if (fault.times) --*fault.times;
      return true;
    };
    // The symbol's own faults come before those of the whole scenario. The fault is returned as a
    // copy, so inject() can use it after the lock is released.
    if (auto known = scenario.symbols.find(symbol); known != scenario.symbols.end()) {
      for (auto& fault : known->second.faults) {
        if (matches(fault)) return fault;
      }
    }
    for (auto& fault : scenario.faults) {
      if (matches(fault)) return fault;
    }
    return std::nullopt;
  }

  // Answers for the fault, or returns false to go on with the normal answer.
  bool inject(const Fault& fault, RequestKind kind, const httplib::Request& request,
              httplib::Response& response) {
    // The delay applies to every kind of fault; "slow" is nothing but the delay and then lets the
    // normal answer follow.
    pause(std::chrono::milliseconds(fault.delay_ms));
    if (fault.kind == "slow") return false;
    if (fault.kind == "unauthorized") {
      {
        std::lock_guard lock(mutex);
        // Forgetting the session makes the refusal last: the same cookie and crumb fail in
        // valid_session() from now on, until the client fetches new ones.
        sessions.erase(cookie_value(request, "A3"));
      }
      response.status = 401;
      response.set_content(unauthorized("Invalid Crumb"), kJson);
    } else if (fault.kind == "throttle") {
      response.headers.clear();  // the edge answers, not the page: no cookie either
      response.status = 429;
      if (fault.retry_after) response.set_header("Retry-After", std::to_string(*fault.retry_after));
      response.set_content("Too Many Requests", kText);
    } else if (fault.kind == "error") {
      response.status = fault.status;
      response.set_content(html_page(fault.status, "Internal Server Error"), kHtml);
    } else if (fault.kind == "html_404") {
      response.status = 404;
      response.set_content(html_page(404, "Not Found"), kHtml);
    } else if (fault.kind == "malformed") {
      response.status = 200;
      response.set_content(truncated_json(kind), kJson);
    } else if (fault.kind == "body") {
      // Removes headers set earlier, such as the session cookie. The type follows from the text: a
      // body starting with "{" is sent as JSON, another as plain text.
      response.headers.clear();
      response.status = fault.status;
      response.set_content(fault.body, fault.body.starts_with("{") ? kJson : kText);
    } else if (fault.kind == "drip") {
      // White space, one byte per delay, never the end: only a deadline stops the reader.
      const auto delay = std::chrono::milliseconds(std::max(fault.delay_ms, 1));
      response.status = 200;
      // Announces 1,048,576 bytes and hands out one per call. httplib keeps calling until that
      // many are sent or the provider returns false, as it does once the server is stopping or the
      // client has gone. A configured delay of 0 is raised to 1 ms, so the calls do not spin.
      response.set_content_provider(
          1 << 20, kJson, [this, delay](std::size_t, std::size_t, httplib::DataSink& sink) {
            pause(delay);
            if (stopped() || !sink.is_writable()) return false;
            return sink.write(" ", 1);
          });
    } else if (fault.kind == "drop") {
      // Promises more than it sends, then closes the connection.
      response.status = 200;
      // Announces 4096 bytes but writes 29; returning false then breaks off the transfer, so the
      // reader sees a body cut short.
      response.set_content_provider(4096, kJson,
                                    [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                      const std::string start = R"({"chart":{"result":[{"meta":{)";
                                      sink.write(start.data(), start.size());
                                      return false;
                                    });
    }
    return true;
  }

  // Like well_formed(), returns false only after filling in the response, so the caller just has
  // to return. A missing User-Agent reads as an empty string and is refused.
  bool browser_like(const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("User-Agent").starts_with("Mozilla/5.0")) return true;
    response.status = 429;
    response.set_content("Too Many Requests", kText);
    return false;
  }

  bool well_formed(const httplib::Request& request, httplib::Response& response) {
    // Looks at the raw target, before httplib decodes it, as a missing escape could not be seen
    // afterwards.
    if (valid_target(request.target)) return true;
    response.status = 400;
    response.set_content(html_page(400, "Bad Request"), kHtml);
    return false;
  }

  // Runs the checks and faults every endpoint shares; false when the answer is already made.
  bool admit(RequestKind kind, const std::string& symbol, std::optional<leap::Date> expiry,
             const httplib::Request& request, httplib::Response& response) {
    // Counted before the checks, so refused requests show up in the statistics as well.
    count(kind, request);
    // The second check runs only if the first passed, so just one of them writes the response.
    if (!browser_like(request, response) || !well_formed(request, response)) return false;
    // Only option requests need a session; the chart, cookie, crumb and consent endpoints work
    // without one.
    if (kind == RequestKind::expirations || kind == RequestKind::chain) {
      if (!valid_session(request)) {
        response.status = 401;
        response.set_content(unauthorized("Invalid Crumb"), kJson);
        return false;
      }
    }
    // Comes after the checks, so a request refused above does not use up a fault.
    if (auto fault = take_fault(kind, symbol, expiry)) {
      if (inject(*fault, kind, request, response)) return false;
    }
    return true;
  }

  bool valid_session(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    const auto session = sessions.find(cookie_value(request, "A3"));
    // The crumb must have been issued. Without the test for empty, a session that never asked for
    // one would match a request lacking the parameter, since both read as "".
    return session != sessions.end() && !session->second.empty() &&
           request.get_param_value("crumb") == session->second;
  }

  // A new session cookie's value, known to the crumb endpoint from now on.
  std::string new_session() {
    std::lock_guard lock(mutex);
    std::string value =
        "d=AQABBF" + random_text(24, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop0123456789");
    // Empty marks a session whose crumb has not been handed out yet; serve_crumb() fills it in.
    sessions[value] = "";
    return value;
  }

  static void set_session_cookie(httplib::Response& response, const std::string& value) {
    response.set_header("Set-Cookie",
                        "A3=" + value + "; Max-Age=31557600; Path=/; SameSite=None; HttpOnly");
  }

  // The cookie comes with every answer of this page, whatever the status.
  void serve_cookie(const httplib::Request& request, httplib::Response& response) {
    // Read without the lock, as the session mode does not change after construction; only the
    // fault counts do.
    if (scenario.session == "consent") {
      if (!admit(RequestKind::cookie, "", std::nullopt, request, response)) return;
      response.status = 302;
      response.set_header("Location", "/consent?brandType=eu&lang=en-US");
      response.set_content(html_page(302, "Found"), kHtml);
      return;
    }
    // Bypasses admit(), so this mode is counted but neither checks the client nor spends a fault.
    if (scenario.session == "cookie_refused") {
      count(RequestKind::cookie, request);
      // Headers, then the connection closes: no answer a client can use.
      response.set_content_provider(
          4096, kHtml, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return;
    }
    // Has to come before admit(), which may complete the response itself; set later, the cookie
    // would be missing from refusals and injected errors.
    set_session_cookie(response, new_session());
    if (!admit(RequestKind::cookie, "", std::nullopt, request, response)) return;
    response.status = 404;  // the real cookie page is an error page too
    response.set_content(html_page(404, "Not Found"), kHtml);
  }

  void serve_crumb(const httplib::Request& request, httplib::Response& response) {
    if (!admit(RequestKind::crumb, "", std::nullopt, request, response)) return;
    // Taken only after admit() has returned: that locks the same mutex, which is not recursive, so
    // holding it earlier would deadlock.
    std::lock_guard lock(mutex);
    const auto session = sessions.find(cookie_value(request, "A3"));
    if (session == sessions.end()) {
      response.status = 401;
      response.set_content(unauthorized("Invalid Cookie"), kJson);
      return;
    }
    // The crumb is made on the first request and kept, so asking again with the same cookie
    // returns the same one. A crumb fixed by the scenario takes the place of the 11 random
    // characters.
    if (session->second.empty()) {
      session->second = scenario.crumb ? *scenario.crumb
                                       : random_text(11, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij/.");
    }
    response.set_content(session->second, kText);
  }

  // The consent road: GET /consent redirects to the form, the form is posted back with the
  // page's csrfToken and sessionId, and GET /copyConsent then sets the session cookie.
  void serve_consent_start(const httplib::Request& request, httplib::Response& response) {
    if (!admit(RequestKind::consent, "", std::nullopt, request, response)) return;
    std::string id;
    {
      // Covers both the map and the generator behind random_text().
      std::lock_guard lock(mutex);
      id = random_text(16, "abcdef0123456789");
      consents[id] =
          Consent{random_text(20, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij0123456789"), false};
    }
    response.status = 302;
    response.set_header("Set-Cookie", "GUCS=" + id + "; Max-Age=1800; Path=/; Secure");
    response.set_header("Location", "/v2/collectConsent?sessionId=" + id);
    response.set_content(html_page(302, "Found"), kHtml);
  }

  void serve_consent_form(const httplib::Request& request, httplib::Response& response) {
    if (!admit(RequestKind::consent, "", std::nullopt, request, response)) return;
    std::lock_guard lock(mutex);
    const auto consent = consents.find(request.get_param_value("sessionId"));
    if (consent == consents.end()) {
      response.status = 400;
      response.set_content(html_page(400, "Bad Request"), kHtml);
      return;
    }
    // The page carries the id and the token, which the client has to send back to
    // serve_consent_agree().
    response.set_content(consent_page(consent->first, consent->second.csrf_token), kHtml);
  }

  void serve_consent_agree(const httplib::Request& request, httplib::Response& response) {
    if (!admit(RequestKind::consent, "", std::nullopt, request, response)) return;
    std::lock_guard lock(mutex);
    const std::string id = request.get_param_value("sessionId");
    const auto consent = consents.find(id);
    // The id must be known, consent given, and the token the one from this id's form. The lookup
    // is tested first because the token comparison reads through the iterator.
    if (consent == consents.end() || request.get_param_value("agree") != "agree" ||
        request.get_param_value("csrfToken") != consent->second.csrf_token ||
        request.get_param_value("namespace") != "yahoo") {
      response.status = 400;
      response.set_content(html_page(400, "Bad Request"), kHtml);
      return;
    }
    // The cookie is not set yet; this mark is what serve_consent_copy() looks for before it
    // creates a session.
    consent->second.agreed = true;
    response.status = 302;
    response.set_header("Location", "/copyConsent?sessionId=" + id);
    response.set_content(html_page(302, "Found"), kHtml);
  }

  void serve_consent_copy(const httplib::Request& request, httplib::Response& response) {
    if (!admit(RequestKind::consent, "", std::nullopt, request, response)) return;
    bool agreed = false;
    {
      // The result is copied out and the lock released at the end of this block, because
      // new_session() below locks the same mutex.
      std::lock_guard lock(mutex);
      const auto consent = consents.find(request.get_param_value("sessionId"));
      agreed = consent != consents.end() && consent->second.agreed;
    }
    if (!agreed) {
      response.status = 400;
      response.set_content(html_page(400, "Bad Request"), kHtml);
      return;
    }
    set_session_cookie(response, new_session());
    response.status = 302;
    response.set_header("Location", "https://finance.yahoo.com/");
    response.set_content(html_page(302, "Found"), kHtml);
  }

  void serve_chart(const httplib::Request& request, httplib::Response& response) {
    // Routes are matched on the decoded path, so a symbol sent as "%5EX" arrives here as "^X", the
    // form looked up in the scenario.
    const std::string symbol = request.matches[1];
    // One path serves two kinds of request: the range "1d" asks for the price, while another range
    // or none asks for the closes.
    const bool one_day = request.get_param_value("range") == "1d";
    if (!admit(one_day ? RequestKind::price : RequestKind::closes, symbol, std::nullopt, request,
               response)) {
      return;
    }
    // Held while the answer is built, because take_fault() changes fault counts inside the same
    // symbol entries.
    std::lock_guard lock(mutex);
    const auto known = scenario.symbols.find(symbol);
    if (known == scenario.symbols.end()) {
      response.status = 404;
      response.set_content(chart_not_found(), kJson);
      return;
    }
    response.set_content(chart_answer(symbol, known->second, one_day, leap::today_local()), kJson);
  }

  void serve_options(const httplib::Request& request, httplib::Response& response) {
    const std::string symbol = request.matches[1];
    std::optional<std::int64_t> date;
    std::optional<leap::Date> expiry;
    if (request.has_param("date")) {
      try {
        date = std::stoll(request.get_param_value("date"));
        // Reduces the seconds to a UTC day, for comparison with the expirations of faults: 90000
        // seconds fall on the day after the epoch.
        expiry = leap::Date{std::chrono::floor<std::chrono::days>(
            std::chrono::sys_seconds{std::chrono::seconds{*date}})};
      } catch (const std::exception&) {
        // stoll() throws for text that is no number or is out of range. This is answered before
        // admit(), so such a request is not counted and spends no fault.
        response.status = 400;
        response.set_content(html_page(400, "Bad Request"), kHtml);
        return;
      }
    }
    // Noted before admit(), so the list also holds dates whose request was then refused or given a
    // fault. The value is kept as sent, not rounded to a day.
    if (date) {
      std::lock_guard lock(mutex);
      counted.chain_dates.push_back(*date);
    }
    if (!admit(date ? RequestKind::chain : RequestKind::expirations, symbol, expiry, request,
               response)) {
      return;
    }
    std::lock_guard lock(mutex);
    const auto known = scenario.symbols.find(symbol);
    if (known == scenario.symbols.end()) {
      // An unknown symbol is no HTTP error here: the status stays 200 and the body tells, whereas
      // serve_chart() answers 404.
      response.set_content(options_unknown_symbol(), kJson);
      return;
    }
    response.set_content(options_answer(symbol, known->second, date, leap::today_local()), kJson);
  }

  // Copies the numbers under the lock and builds the text after it. A request for the statistics
  // does not pass admit() and so leaves `requests` alone, but a new connection made for it does
  // raise `connections`.
  void serve_stats(httplib::Response& response) {
    json by_kind = json::object();
    long requests = 0;
    long accepting_gzip = 0;
    {
      std::lock_guard lock(mutex);
      requests = counted.requests;
      accepting_gzip = counted.accepting_gzip;
      for (const auto& [kind, number] : counted.by_kind) by_kind[kind] = number;
    }
    response.set_content(json{{"requests", requests},
                              {"connections", connections.load()},
                              {"accepting_gzip", accepting_gzip},
                              {"by_kind", by_kind}}
                             .dump(),
                         kJson);
  }
};

FakeMarketServer::FakeMarketServer(Scenario scenario)
    : impl_(std::make_unique<Impl>(std::move(scenario))) {
  auto& server = impl_->server;
  Impl* impl = impl_.get();
  // httplib asks for the queue when it starts listening and deletes it itself; the counter stays
  // in Impl, which outlives it.
  server.new_task_queue = [impl] { return new CountingQueue(impl->connections, kWorkerThreads); };
  server.set_tcp_nodelay(true);  // headers and body go out in separate writes
  // Generous limits, 1000 requests and 10 idle seconds per connection, so that the connection
  // count reflects how far the client reuses its connections.
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(10);
  server.Get(
      "/", [impl](const auto& request, auto& response) { impl->serve_cookie(request, response); });
  server.Get("/v1/test/getcrumb",
             [impl](const auto& request, auto& response) { impl->serve_crumb(request, response); });
  server.Get(R"(/v8/finance/chart/([^/]+))",
             [impl](const auto& request, auto& response) { impl->serve_chart(request, response); });
  server.Get(R"(/v7/finance/options/([^/]+))", [impl](const auto& request, auto& response) {
    impl->serve_options(request, response);
  });
  server.Get("/consent", [impl](const auto& request, auto& response) {
    impl->serve_consent_start(request, response);
  });
  server.Get("/v2/collectConsent", [impl](const auto& request, auto& response) {
    impl->serve_consent_form(request, response);
  });
  server.Post("/v2/collectConsent", [impl](const auto& request, auto& response) {
    impl->serve_consent_agree(request, response);
  });
  server.Get("/copyConsent", [impl](const auto& request, auto& response) {
    impl->serve_consent_copy(request, response);
  });
  server.Get("/__stats", [impl](const auto&, auto& response) { impl->serve_stats(response); });
}

// Joins the thread before impl_ is destroyed, since the thread and its handlers work on that
// object.
FakeMarketServer::~FakeMarketServer() {
  stop();
}

// Binds on the caller's thread, so a failure throws here and port() is valid on return. Clients
// may connect at once: the socket queues them until the loop on the new thread picks them up.
void FakeMarketServer::start(int port) {
  auto& server = impl_->server;
  if (port == 0) {
    impl_->port = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", port)) {
    impl_->port = port;
  } else {
    impl_->port = -1;
  }
  if (impl_->port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server.listen_after_bind();
    // Set however the loop ended, including when listening failed.
    impl->finished = true;
  });
}

void FakeMarketServer::stop() {
  // Covers a stop() without start() and a repeated one, such as the destructor's after an explicit
  // call.
  if (!impl_->thread.joinable()) return;
  // The socket accepts from start() on, but stop() only takes once the loop has begun.
  while (!impl_->server.is_running() && !impl_->finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    // Set under the lock, so a handler that has just tested the flag and is about to sleep in
    // pause() cannot miss the notification.
    std::lock_guard lock(impl_->stop_mutex);
    impl_->stopping = true;
  }
  impl_->stopping_changed.notify_all();
  // Comes after the wake-up, because the join below waits for running handlers, and one still
  // paused would hold it up for the rest of its delay.
  impl_->server.stop();
  impl_->thread.join();
}

int FakeMarketServer::port() const {
  return impl_->port;
}

std::string FakeMarketServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

ServerStats FakeMarketServer::stats() const {
  std::lock_guard lock(impl_->mutex);
  ServerStats stats = impl_->counted;
  // Connections are counted in an atomic outside `counted`, so the total is filled into the copy
  // here.
  stats.connections = impl_->connections.load();
  return stats;
}

}  // namespace fake_market

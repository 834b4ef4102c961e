#ifndef LEAP_DETAIL_YAHOO_CURL_TRANSPORT_HPP
#define LEAP_DETAIL_YAHOO_CURL_TRANSPORT_HPP

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace leap::yahoo {

struct HttpAnswer {
  long status = 0;
  std::string body;
  std::vector<std::string> cookies;  // "name=value" of every Set-Cookie
  std::optional<std::chrono::seconds> retry_after;
  std::string location;  // the Location header of a redirect, as sent
};

// How a single exchange failed before an HTTP answer came back whole.
enum class TransportError {
  none,
  connect,     // no connection (refused, no route, name lookup, TLS set-up, connect time-out)
  timeout,     // connected, but the answer did not come in time
  broken,      // the connection broke off during the exchange
  unreadable,  // the answer came but cannot be used (bad encoding, far too large)
  other,       // a local fault that another attempt will not cure
};

struct Exchange {
  TransportError error = TransportError::none;
  std::string detail;  // libcurl's words, for the log
  HttpAnswer answer;   // valid when error is none
};

// Blocking GETs over libcurl, safe from any thread. Easy handles are pooled (most recently used
// first) so that consecutive requests find their connection still open; DNS answers and TLS
// sessions are shared between the handles.
class CurlTransport {
 public:
  // Throws FeedError when libcurl cannot be set up.
  explicit CurlTransport(std::chrono::milliseconds connect_timeout);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // One pooled handle, given back on destruction. All requests of one feed operation run on
  // one lease, so that they share its connection.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();

   private:
    friend class CurlTransport;
    Lease(CurlTransport& owner, void* handle) : owner_(&owner), handle_(handle) {}
    CurlTransport* owner_;
    void* handle_;
  };

  // Throws FeedError when libcurl cannot be set up (out of memory, say).
  Lease lease();

  // One GET, or with `form` a POST of that url-encoded form; `cookie` is the Cookie header's
  // value (none when empty). Redirects are not followed. The whole exchange, connecting
  // included, ends within `timeout`.
  Exchange get(Lease& lease, const std::string& url, const std::string& cookie,
               std::chrono::milliseconds timeout, const std::string* form = nullptr);

  // Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~).
  // Throws FeedError when libcurl cannot be set up.
  static std::string escape(std::string_view text);

 private:
  struct State;
  void give_back(void* handle);
  std::unique_ptr<State> state_;
};

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_CURL_TRANSPORT_HPP

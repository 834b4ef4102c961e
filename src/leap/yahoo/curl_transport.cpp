#include "leap_detail/yahoo/curl_transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <leap/market_data.hpp>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "leap_detail/call_deadline.hpp"
#include "leap_detail/messages.hpp"
#include "leap_detail/yahoo/header_reader.hpp"

namespace leap::yahoo {
namespace {

// Old or library user agents are answered with 429, so the requests look like a desktop browser.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";

// A chain is about 60 KB; anything far larger is not an answer of this service, and would cost
// the JSON reader time and memory out of all proportion.
constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
// Idle handles kept for reuse; more than this many threads at once get short-lived ones.
constexpr std::size_t kMaxIdleHandles = 8;

// A failure to set up libcurl itself: no request was made.
[[noreturn]] void cannot_set_up(std::string_view what) {
  throw FeedError(messages::cannot_prepare_connection(what));
}

void initialise_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      cannot_set_up("libcurl could not be initialised");
    }
  });
}

struct Collected {
  HttpAnswer* answer;
  bool too_large = false;
  bool out_of_memory = false;
};

size_t collect_body(char* data, size_t size, size_t count, void* user) {
  auto* collected = static_cast<Collected*>(user);
  const size_t bytes = size * count;
  if (collected->answer->body.size() + bytes > kMaxBodyBytes) {
    collected->too_large = true;
    return 0;  // aborts the transfer
  }
  // No exception may cross libcurl's C frames.
  try {
    collected->answer->body.append(data, bytes);
  } catch (const std::bad_alloc&) {
    collected->out_of_memory = true;
    return 0;
  }
  return bytes;
}

// Called by libcurl at least once a second while a transfer runs: a call its caller stopped
// ends its request here rather than at its time-out.
int end_if_stopped(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return leap::call_stop_requested() ? 1 : 0;
}

size_t collect_header(char* data, size_t size, size_t count, void* user) {
  auto* collected = static_cast<Collected*>(user);
  try {
    read_header(std::string_view(data, size * count), *collected->answer);
  } catch (const std::bad_alloc&) {
    collected->out_of_memory = true;
    return 0;
  }
  return size * count;
}

TransportError classify(CURLcode code, bool connected) {
  switch (code) {
    case CURLE_OK:
      return TransportError::none;
    case CURLE_OPERATION_TIMEDOUT:
      return connected ? TransportError::timeout : TransportError::connect;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return TransportError::connect;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return TransportError::broken;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      return TransportError::unreadable;
    default:
      return TransportError::other;
  }
}

}  // namespace

struct CurlTransport::State {
  std::chrono::milliseconds connect_timeout;
  CURLSH* share = nullptr;
  // One lock per kind of shared data, as libcurl asks.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
  std::mutex pool_mutex;
  std::vector<CURL*> idle;  // the most recently used last
};

namespace {

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user)->at(data).lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user)->at(data).unlock();
}

}  // namespace

CurlTransport::CurlTransport(std::chrono::milliseconds connect_timeout)
    : state_(std::make_unique<State>()) {
  initialise_curl_once();
  state_->connect_timeout = connect_timeout;
  state_->share = curl_share_init();
  if (!state_->share) cannot_set_up("libcurl could not make a share handle");
  curl_share_setopt(state_->share, CURLSHOPT_LOCKFUNC, lock_share);
  curl_share_setopt(state_->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  curl_share_setopt(state_->share, CURLSHOPT_USERDATA, &state_->share_locks);
  // Connections stay with their easy handle: libcurl does not support sharing its connection
  // cache between threads that run at the same time.
  curl_share_setopt(state_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(state_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlTransport::~CurlTransport() {
  for (CURL* handle : state_->idle) curl_easy_cleanup(handle);
  curl_share_cleanup(state_->share);
}

CurlTransport::Lease::Lease(Lease&& other) noexcept
    : owner_(other.owner_), handle_(std::exchange(other.handle_, nullptr)) {}

CurlTransport::Lease::~Lease() {
  if (handle_) owner_->give_back(handle_);
}

CurlTransport::Lease CurlTransport::lease() {
  {
    std::lock_guard lock(state_->pool_mutex);
    if (!state_->idle.empty()) {
      CURL* handle = state_->idle.back();
      state_->idle.pop_back();
      return Lease(*this, handle);
    }
  }
  CURL* handle = curl_easy_init();
  if (!handle) cannot_set_up("libcurl could not make a handle");
  return Lease(*this, handle);
}

void CurlTransport::give_back(void* handle) {
  std::lock_guard lock(state_->pool_mutex);
  if (state_->idle.size() < kMaxIdleHandles) {
    state_->idle.push_back(static_cast<CURL*>(handle));
  } else {
    curl_easy_cleanup(static_cast<CURL*>(handle));
  }
}

Exchange CurlTransport::get(Lease& lease, const std::string& url, const std::string& cookie,
                            std::chrono::milliseconds timeout, const std::string* form) {
  CURL* curl = static_cast<CURL*>(lease.handle_);
  // Reset keeps the handle's open connections; every option is set again below.
  curl_easy_reset(curl);

  Exchange exchange;
  Collected collected{&exchange.answer};
  char error_text[CURL_ERROR_SIZE] = {};

  curl_slist* headers = nullptr;
  for (const char* header : {"Accept: */*", "Accept-Language: en-US,en;q=0.9"}) {
    curl_slist* longer = curl_slist_append(headers, header);
    if (!longer) {
      curl_slist_free_all(headers);
      cannot_set_up("libcurl could not add a request header");
    }
    headers = longer;
  }

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (form) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form->c_str());
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(curl, CURLOPT_SHARE, state_->share);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(state_->connect_timeout, timeout).count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max<long long>(timeout.count(), 1)));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  if (!cookie.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &collected);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, end_if_stopped);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

  // A reused connection has no connect time of its own, but a request sent on it shows that
  // it was connected: its time-out is a slow answer, not a failure to connect.
  curl_off_t connect_time = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time);
  long request_bytes = 0;
  curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &request_bytes);
  const bool connected = connect_time > 0 || request_bytes > 0;
  exchange.error = collected.too_large ? TransportError::unreadable : classify(code, connected);
  if (collected.out_of_memory) exchange.error = TransportError::other;
  if (exchange.error != TransportError::none) {
    exchange.detail = error_text[0] ? error_text : curl_easy_strerror(code);
    if (collected.too_large) exchange.detail = "the answer is far too large";
    if (collected.out_of_memory) exchange.detail = "out of memory while reading the answer";
    return exchange;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.answer.status);
  curl_off_t retry_after = 0;
  if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after > 0) {
    exchange.answer.retry_after = std::chrono::seconds(retry_after);
  }
  return exchange;
}

std::string CurlTransport::escape(std::string_view text) {
  initialise_curl_once();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    cannot_set_up("a text too long to escape");
  }
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) cannot_set_up("libcurl could not escape a text");
  std::string result(escaped);
  curl_free(escaped);
  return result;
}

}  // namespace leap::yahoo

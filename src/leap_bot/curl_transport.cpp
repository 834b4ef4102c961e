/*
 * Sends HTTP requests through libcurl, in two ways that share common_options.
 * CurlWebhookTransport::send reuses one handle per thread, bounds the reply body and, on failure,
 * works out whether the whole request may have gone out. send_json opens a fresh handle for each
 * call, keeps the whole body and reports failures as text. In both, curl holds plain pointers to
 * local data, which therefore has to live until curl_easy_perform returns.
 */
#include "leap_bot/curl_transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace leap_bot {
namespace {

// Discord asks bots for "DiscordBot (URL, version)"; the version is the project's.
constexpr const char* kUserAgent = "DiscordBot (https://example.com/leap-bot, " LEAP_VERSION ")";

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// curl treats a returned count other than the one it passed as a write error and aborts the
// transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Discord's answers are small; a larger one is cut off rather than kept.
constexpr std::size_t kMaxReplyBody = 64 * 1024;
std::size_t append_bounded(char* data, std::size_t size, std::size_t count, void* target) {
  auto& body = *static_cast<std::string*>(target);
  // With 65000 bytes held and 1000 arriving, room is 536: that much is kept, yet all 1000 are
  // reported as taken so that the transfer still succeeds.
  const std::size_t room = kMaxReplyBody > body.size() ? kMaxReplyBody - body.size() : 0;
  body.append(data, std::min(room, size * count));
  return size * count;
}

// A reset clears the options of the previous request but keeps the handle's live connections, so
// later requests from this thread can reuse them. Null means curl could not create a handle.
CURL* thread_handle() {
  thread_local std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (handle) curl_easy_reset(handle.get());
  return handle.get();
}

// The size of the request's body as curl announced it, seen while it is sent.
struct UploadProgress {
  curl_off_t body_size = 0;
};

int note_upload(void* target, curl_off_t, curl_off_t, curl_off_t upload_total, curl_off_t) {
  auto& progress = *static_cast<UploadProgress*>(target);
  // The largest total seen is kept, so a later report of zero does not erase it. Returning
  // non-zero from this callback would abort the transfer.
  progress.body_size = std::max(progress.body_size, upload_total);
  return 0;
}

// After a failed transfer: whether Discord may have the whole request. Without a connection, or
// with the body cut short, it cannot have acted on it; once the last byte is out it may have,
// whatever went wrong after (a timeout, a reset).
bool whole_request_written(CURL* curl, CURLcode code, const UploadProgress& progress) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
      return false;
    default:
      break;
  }
  curl_off_t uploaded = 0;
  curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  // With an announced body of 500 bytes, 300 uploaded means it was cut short and 500 means it may
  // have been acted on. Zero means no body size was seen, and the request bytes written decide
  // instead.
  if (progress.body_size > 0) return uploaded >= progress.body_size;
  long request_size = 0;  // the headers written, for a request without a body
  curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &request_size);
  return request_size > 0;
}

// Callers add their body and header options afterwards. The method set through
// CURLOPT_CUSTOMREQUEST replaces only the word in the request line; it does not make curl send a
// body.
void common_options(CURL* curl, const std::string& method, const std::string& url,
                    std::string* body, long connect_timeout_ms, long timeout_ms) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  // Keeps curl from using signals for timeouts, which does not work in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed: its 3xx status goes back to the caller like any other.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_bounded);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
}

}  // namespace

WebhookReply CurlWebhookTransport::send(const WebhookRequest& request) {
  WebhookReply reply;
  CURL* curl = thread_handle();
  if (!curl) return reply;
  // curl's total timeout includes connecting, so the two waits are added: 2 s to connect and 10 s
  // for the answer allow 12 s in all.
  common_options(curl, request.method, request.url, &reply.body,
                 static_cast<long>(connect_timeout_.count()),
                 static_cast<long>((connect_timeout_ + request.answer_wait).count()));
  UploadProgress progress;
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, note_upload);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);

  // Both owners must outlive the transfer. The thread's handle outlives them and keeps stale
  // pointers until thread_handle resets it for the next request.
  std::unique_ptr<curl_slist, ListDeleter> headers;
  std::unique_ptr<curl_mime, MimeDeleter> mime;
  if (request.attachment) {
    mime.reset(curl_mime_init(curl));
    curl_mimepart* payload = curl_mime_addpart(mime.get());
    curl_mime_name(payload, "payload_json");
    // curl_mime_data copies the bytes it is given, unlike CURLOPT_POSTFIELDS in the branch below.
    curl_mime_data(payload, request.payload_json.data(), request.payload_json.size());
    curl_mime_type(payload, "application/json");
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_name(file, "files[0]");
    curl_mime_filename(file, request.attachment->filename.c_str());
    curl_mime_type(file, request.attachment->content_type.c_str());
    curl_mime_data(file, reinterpret_cast<const char*>(request.attachment->bytes.data()),
                   request.attachment->bytes.size());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    // CURLOPT_MIMEPOST makes it a POST; the method stays what was asked (PATCH for an edit).
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method != "GET") {
    headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // curl reads straight from the request's string, which must stay unchanged during the
    // transfer. The explicit size spares curl from looking for a terminating zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.payload_json.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.payload_json.size()));
  }

  if (const auto code = curl_easy_perform(curl); code != CURLE_OK) {
    // Part of an answer may have arrived before the failure; it is dropped so that it cannot pass
    // for a whole one.
    reply.body.clear();
    reply.sent_without_answer = whole_request_written(curl, code, progress);
    return reply;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  reply.status = static_cast<int>(status);
  // The wait is passed on only with status 429, even if another answer carries the header.
  curl_off_t retry_after = -1;
  if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after >= 0 &&
      status == 429) {
    reply.retry_after_header = static_cast<double>(retry_after);
  }
  return reply;
}

PlainReply send_json(const std::string& method, const std::string& url, const std::string& body,
                     const std::vector<HttpHeader>& headers) {
  PlainReply reply;
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) {
    reply.error = "libcurl could not start";
    return reply;
  }
  common_options(curl.get(), method, url, &reply.body, 5000L, 30000L);
  // Has to follow common_options, which installs the bounded writer; this replaces it, so the body
  // is kept at full length.
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_body);
  std::unique_ptr<curl_slist, ListDeleter> list(
      curl_slist_append(nullptr, "Content-Type: application/json"));
  for (const auto& header : headers) {
    // curl_slist_append returns the head of the list it was given. Without release(), reset()
    // would free that same list while taking it back.
    list.reset(curl_slist_append(list.release(), (header.name + ": " + header.value).c_str()));
  }
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // Only a failed transfer sets error. An HTTP status such as 404 counts as a completed one, so
  // callers have to look at status too.
  if (const auto code = curl_easy_perform(curl.get()); code != CURLE_OK) {
    reply.error = curl_easy_strerror(code);
    return reply;
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  reply.status = static_cast<int>(status);
  return reply;
}

}  // namespace leap_bot

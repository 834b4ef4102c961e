#ifndef LEAP_BOT_CURL_TRANSPORT_HPP
#define LEAP_BOT_CURL_TRANSPORT_HPP

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "leap_bot/webhook.hpp"

namespace leap_bot {

// Webhook requests over libcurl. Each thread keeps its own handle, so its connections to the
// API are reused and threads never share one. Call curl_global_init before the first request.
// A request gets `connect_timeout` to connect, then its own answer_wait for the rest.
class CurlWebhookTransport final : public WebhookTransport {
 public:
  explicit CurlWebhookTransport(std::chrono::milliseconds connect_timeout = std::chrono::seconds(5))
      : connect_timeout_(connect_timeout) {}
  WebhookReply send(const WebhookRequest& request) override;

 private:
  std::chrono::milliseconds connect_timeout_;
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// A plain JSON request with libcurl (registering the commands): the status (0 without an
// answer) and the body. Headers may hold secrets; none of this is logged.
struct PlainReply {
  int status = 0;
  std::string body;
  std::string error;  // curl's text when there was no answer
};
PlainReply send_json(const std::string& method, const std::string& url, const std::string& body,
                     const std::vector<HttpHeader>& headers);

}  // namespace leap_bot

#endif  // LEAP_BOT_CURL_TRANSPORT_HPP

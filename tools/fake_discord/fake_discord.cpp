/*
 * Plays both halves of a bot's conversation: a client that posts signed interactions to the bot,
 * and an HTTP server that takes the webhook calls the bot makes in return. A webhook call takes
 * the next scripted answer if one is queued, gets a 200 otherwise, and is appended to one shared
 * list that the query methods read. That list, the scripts and the read counts are used by the
 * server's threads and by callers, under one mutex. The constructor makes the keys and registers
 * the routes, and start() must follow before api_url() names a usable port, while sign() and
 * send() work without a running server.
 */
#include "fake_discord.hpp"

#include <httplib.h>
#include <sodium.h>
#include <sys/socket.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fake_discord {
namespace {

using nlohmann::json;

// sodium_bin2hex writes two digits per byte and a closing NUL, so the buffer is one longer than
// the text and the NUL is dropped afterwards: a 32-byte key needs 65 characters and returns 64.
std::string to_hex(const unsigned char* data, std::size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

// Common body of command (type 2) and autocomplete (type 4) interactions. The type inside "data"
// stays 1 for both, and the options keep the caller's order.
json interaction(int type, const std::string& id, const std::string& token,
                 const std::string& user_id, const std::string& name,
                 const std::vector<CommandOption>& options) {
  json list = json::array();
  for (const auto& option : options) {
    json entry = {{"name", option.name}, {"type", option.type}, {"value", option.value}};
    // Written when true and otherwise left out, so an ordinary option has no such key.
    if (option.focused) entry["focused"] = true;
    list.push_back(entry);
  }
  return {
      {"id", id},
      {"application_id", APPLICATION_ID},
      {"type", type},
      {"token", token},
      {"version", 1},
      {"locale", "en-US"},
      {"guild_id", "1200000000000000001"},
      {"member", {{"user", {{"id", user_id}, {"username", "tester"}}}}},
      {"data", {{"id", "1300000000000000001"}, {"name", name}, {"type", 1}, {"options", list}}}};
}

}  // namespace

// Lives on the heap behind impl_, so its address stays fixed and the route handlers can hold a raw
// pointer to it.
struct FakeDiscord::Impl {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};

  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Filled in by the socket options callback while the server binds; -1 until then. start() needs
  // it to listen again with a longer queue.
  int listening_socket = -1;

  mutable std::mutex mutex;
  mutable std::condition_variable recorded;
  // Grows at the end and is never trimmed, so an index into one snapshot means the same call in a
  // later one. The order is that of recording: a call with a "slow" answer lands here after its
  // delay, behind calls that arrived later.
  std::vector<RecordedCall> calls;
  std::map<std::string, std::deque<ScriptedReply>> scripts;  // by token; "" for any

  // Takes a reply off the token's own queue first and off the "" queue when that has none. With
  // 500 queued for "a" and 429 for "", three calls of "a" get 500, 429 and then nullopt, which
  // webhook() turns into a 200. Drained queues stay in the map, hence the test for an empty one.
  std::optional<ScriptedReply> next_reply(const std::string& token) {
    std::lock_guard lock(mutex);
    for (const auto& key : {token, std::string()}) {
      auto found = scripts.find(key);
      if (found != scripts.end() && !found->second.empty()) {
        auto reply = found->second.front();
        found->second.pop_front();
        return reply;
      }
    }
    return std::nullopt;
  }

  // The lock ends before the notification, so a woken waiter does not run straight into a mutex
  // still held here.
  void record(RecordedCall call) {
    {
      std::lock_guard lock(mutex);
      calls.push_back(std::move(call));
    }
    recorded.notify_all();
  }

  // Shared by edits and follow-ups. The library sends the response once this handler returns, so
  // sleeping at the end delays the answer, and recording before or after that sleep decides when
  // the call becomes visible.
  void webhook(const httplib::Request& request, httplib::Response& response,
               const std::string& kind) {
    RecordedCall call;
    call.method = request.method;
    call.kind = kind;
    call.application_id = request.matches[1];
    call.token = request.matches[2];
    call.user_agent = request.get_header_value("User-Agent");
    call.at = std::chrono::steady_clock::now();
    if (request.is_multipart_form_data()) {
      if (request.has_file("payload_json")) {
        // With exceptions turned off, malformed JSON becomes a discarded value, and the call is
        // still answered and recorded.
        call.payload = json::parse(request.get_file_value("payload_json").content, nullptr, false);
      }
      if (request.has_file("files[0]")) {
        const auto file = request.get_file_value("files[0]");
        call.file = UploadedFile{"files[0]", file.filename, file.content_type, file.content};
      }
    } else {
      call.payload = json::parse(request.body, nullptr, false);
    }
    const auto scripted = next_reply(call.token);
    if (scripted) {
      response.status = scripted->status;
      if (scripted->retry_after_header) {
        response.set_header("Retry-After", *scripted->retry_after_header);
      }
      if (!scripted->body.empty()) response.set_content(scripted->body, "application/json");
    } else {
      response.status = 200;
    }
    // A success without a scripted body gets the message itself, as with "slow" and "late"
    // replies. A scripted error with an empty body stays empty.
    if (response.status >= 200 && response.status < 300 && response.body.empty()) {
      response.set_content(message_json(call).dump(), "application/json");
    }
    // Must be set before record(): the readers tell accepted calls from refused ones by this
    // field.
    call.status = response.status;
    // With late=33000 the call is visible to wait_for_messages() at once and the client hears 33
    // seconds later; with slow=500 it becomes visible after the 500 ms.
    const bool late = scripted && scripted->recorded_before_delay;
    if (late) record(call);
    // The mutex is not held during the sleep, so other calls are recorded and answered meanwhile;
    // the delay costs one pool thread.
    if (scripted && scripted->delay_ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(scripted->delay_ms));
    }
    if (!late) record(std::move(call));
  }

  // A message as the API returns it: its content and the names of its files.
  static json message_json(const RecordedCall& call) {
    json files = json::array();
    if (call.file) files.push_back({{"id", "1"}, {"filename", call.file->filename}});
    // value() throws on anything but an object, and the payload may be discarded or null, so those
    // cases give empty content.
    return {{"id", "1400000000000000001"},
            {"content", call.payload.is_object() ? call.payload.value("content", "") : ""},
            {"attachments", files}};
  }

  // GET @original: the last accepted edit, or the deferred message while there is none.
  void read_original(const httplib::Request& request, httplib::Response& response) {
    const std::string token = request.matches[2];
    RecordedCall deferred;
    // Held until the answer is built, because `last` may point into `calls`, and a concurrent
    // append could move its elements.
    std::lock_guard lock(mutex);
    ++reads[token];
    const RecordedCall* last = &deferred;
    // Runs to the end so that the latest match wins. After edits "a" (200) and "b" (500) the
    // answer is "a"; with no accepted edit it is the blank message of `deferred`.
    for (const auto& call : calls) {
      if (call.token == token && call.kind == "edit" && call.status >= 200 && call.status < 300) {
        last = &call;
      }
    }
    response.set_content(message_json(*last).dump(), "application/json");
  }

  std::map<std::string, std::size_t> reads;  // by token, under `mutex`
};

FakeDiscord::FakeDiscord(std::optional<std::string> seed_hex) : impl_(std::make_unique<Impl>()) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  if (seed_hex) {
    std::size_t length = 0;
    // No separator characters are allowed and no end pointer is passed, so a stray character or
    // excess digits make the call fail. The length test catches short input: 62 digits decode
    // cleanly, but to 31 bytes instead of 32.
    if (sodium_hex2bin(impl_->seed.data(), impl_->seed.size(), seed_hex->data(), seed_hex->size(),
                       nullptr, &length, nullptr) != 0 ||
        length != impl_->seed.size()) {
      throw std::runtime_error("the seed must be 64 hex digits");
    }
  } else {
    randombytes_buf(impl_->seed.data(), impl_->seed.size());
  }
  // The pair follows entirely from the seed, so keeping seed_hex() is enough to get the same keys
  // in another process.
  crypto_sign_seed_keypair(impl_->public_key.data(), impl_->secret_key.data(), impl_->seed.data());

  auto& server = impl_->server;
  Impl* impl = impl_.get();
  // A thread for each kept-alive connection of up to three bots' 32 delivery workers: with fewer,
  // the bots' messages wait a whole keep-alive timeout for a thread of the stand-in.
  server.new_task_queue = [] { return new httplib::ThreadPool(3 * 32 + 8); };
  server.set_tcp_nodelay(true);
  // This callback replaces the library's own, so the defaults have to be applied by hand before
  // the socket is noted.
  server.set_socket_options([impl](socket_t socket) {
    httplib::default_socket_options(socket);
    impl->listening_socket = socket;
  });
  // An idle kept-alive connection holds a worker, and stop() waits for it.
  server.set_keep_alive_timeout(1);
  // The pattern has to match the whole path, so this route and the follow-up route do not overlap.
  // Group 1 is the application and group 2 the token, the positions webhook() and read_original()
  // read.
  server.Patch(
      R"(/api/v10/webhooks/(\d+)/([A-Za-z0-9._-]+)/messages/@original)",
      [impl](const httplib::Request& q, httplib::Response& r) { impl->webhook(q, r, "edit"); });
  server.Get(
      R"(/api/v10/webhooks/(\d+)/([A-Za-z0-9._-]+)/messages/@original)",
      [impl](const httplib::Request& q, httplib::Response& r) { impl->read_original(q, r); });
  server.Post(
      R"(/api/v10/webhooks/(\d+)/([A-Za-z0-9._-]+))",
      [impl](const httplib::Request& q, httplib::Response& r) { impl->webhook(q, r, "followup"); });
  auto commands = [impl](const httplib::Request& request, httplib::Response& response) {
    RecordedCall call;
    call.method = request.method;
    call.kind = "commands";
    call.application_id = request.matches[1];
    // Index 0 is the whole path, so the global route yields 2 matches and the guild route 3; the
    // guild exists in the latter alone.
    if (request.matches.size() > 2) call.guild_id = request.matches[2];
    call.authorization = request.get_header_value("Authorization");
    call.user_agent = request.get_header_value("User-Agent");
    call.payload = json::parse(request.body, nullptr, false);
    call.at = std::chrono::steady_clock::now();
    // The prefix is all that is checked, whatever follows it. A refused registration is recorded
    // too, with its 401.
    response.status = call.authorization.starts_with("Bot ") ? 200 : 401;
    response.set_content(call.payload.is_discarded() ? "[]" : call.payload.dump(),
                         "application/json");
    call.status = response.status;
    impl->record(std::move(call));
  };
  server.Put(R"(/api/v10/applications/(\d+)/commands)", commands);
  server.Put(R"(/api/v10/applications/(\d+)/guilds/(\d+)/commands)", commands);
  // What was recorded for one token, for `fake_discord send`.
  server.Get("/__calls", [impl](const httplib::Request& request, httplib::Response& response) {
    // A missing parameter reads as an empty token, which selects the command registrations, since
    // they carry none.
    const std::string token = request.get_param_value("token");
    json list = json::array();
    std::lock_guard lock(impl->mutex);
    for (const auto& call : impl->calls) {
      if (call.token != token) continue;
      json entry = {{"kind", call.kind}, {"status", call.status}, {"payload", call.payload}};
      if (call.file) {
        // The size is sent in place of the content, as dump() throws on bytes that are not valid
        // UTF-8.
        entry["file"] = {{"filename", call.file->filename}, {"bytes", call.file->bytes.size()}};
      }
      list.push_back(entry);
    }
    response.set_content(list.dump(), "application/json");
  });
}

// Destroying a thread that is still joinable would end the process, and the handlers use Impl
// until the server has stopped.
FakeDiscord::~FakeDiscord() {
  stop();
}

void FakeDiscord::start(int port) {
  auto& server = impl_->server;
  // Binding is separate from serving so that the port is known, and a failure can be thrown, in
  // the caller's thread. Both ways of binding report failure as -1.
  impl_->port = port == 0 ? server.bind_to_any_port("127.0.0.1")
                          : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (impl_->port <= 0) throw std::runtime_error("fake_discord: cannot listen");
  // The library listens with a queue of 5: the delivery workers of several bots connecting at
  // once would overflow it and wait a second for the kernel's retry. Listening again on a
  // listening socket only sets its queue length (Linux).
  if (impl_->listening_socket >= 0) ::listen(impl_->listening_socket, 1024);
  // listen_after_bind() blocks until the server is stopped, so it gets a thread. start() then
  // waits for the server to run, which lets the caller connect or stop it right away.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Does nothing when the server was not started or is already stopped, so an explicit call followed
// by the destructor is fine.
void FakeDiscord::stop() {
  if (impl_->thread.joinable()) {
    impl_->server.stop();
    impl_->thread.join();
  }
}

std::string FakeDiscord::api_url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/api/v10";
}

std::string FakeDiscord::public_key_hex() const {
  return to_hex(impl_->public_key.data(), impl_->public_key.size());
}

std::string FakeDiscord::seed_hex() const {
  return to_hex(impl_->seed.data(), impl_->seed.size());
}

// The timestamp and body are joined with nothing between them. The 64-byte signature comes back as
// 128 hex digits.
std::string FakeDiscord::sign(std::string_view timestamp, std::string_view body) const {
  std::string message(timestamp);
  message += body;
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       impl_->secret_key.data());
  return to_hex(signature.data(), signature.size());
}

Sent FakeDiscord::send(const std::string& endpoint_url, const json& interaction,
                       std::optional<long long> timestamp) const {
  const auto scheme_end = endpoint_url.find("://");
  const auto path_start = endpoint_url.find('/', scheme_end + 3);
  httplib::Client client(endpoint_url.substr(0, path_start));
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  // Serialised once, because the signature covers exact bytes and the same string must be signed
  // and posted.
  const std::string body = interaction.dump();
  const long long seconds = timestamp ? *timestamp
                                      : std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
  const std::string stamp = std::to_string(seconds);
  httplib::Headers headers = {{"X-Signature-Ed25519", sign(stamp, body)},
                              {"X-Signature-Timestamp", stamp}};
  const auto started = std::chrono::steady_clock::now();
  const auto result =
      client.Post(endpoint_url.substr(path_start), headers, body, "application/json");
  Sent sent;
  sent.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  // Without an answer, such as a refused connection or a timeout, the status stays 0 and the body
  // empty, while elapsed still tells how long the attempt took.
  if (result) {
    sent.status = result->status;
    sent.body = result->body;
  }
  return sent;
}

// Adds behind replies still queued for the token rather than replacing them.
void FakeDiscord::script(const std::string& token, std::vector<ScriptedReply> replies) {
  std::lock_guard lock(impl_->mutex);
  auto& queue = impl_->scripts[token];
  for (auto& reply : replies) queue.push_back(std::move(reply));
}

// Returns a copy, so the caller can go through it while the server keeps recording.
std::vector<RecordedCall> FakeDiscord::calls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calls;
}

std::vector<RecordedCall> FakeDiscord::calls_for(const std::string& token) const {
  std::vector<RecordedCall> found;
  std::lock_guard lock(impl_->mutex);
  for (const auto& call : impl_->calls) {
    if (call.token == token) found.push_back(call);
  }
  return found;
}

std::size_t FakeDiscord::read_backs(const std::string& token) const {
  std::lock_guard lock(impl_->mutex);
  const auto found = impl_->reads.find(token);
  return found == impl_->reads.end() ? 0 : found->second;
}

bool FakeDiscord::wait_for_messages(const std::string& token, std::size_t count,
                                    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // The wait releases the mutex, so record() can append, and the count is taken anew at each
  // wake-up. Edits and follow-ups count alike, and a count of 0 is met at once.
  return impl_->recorded.wait_for(lock, timeout, [&] {
    std::size_t accepted = 0;
    for (const auto& call : impl_->calls) {
      if (call.token == token && call.status >= 200 && call.status < 300) ++accepted;
    }
    return accepted >= count;
  });
}

json ping_interaction() {
  return {{"id", "1000000000000000001"},
          {"application_id", APPLICATION_ID},
          {"type", 1},
          {"token", "ping-token"},
          {"version", 1}};
}

json command_interaction(const std::string& id, const std::string& token,
                         const std::string& user_id, const std::string& name,
                         const std::vector<CommandOption>& options) {
  return interaction(2, id, token, user_id, name, options);
}

json autocomplete_interaction(const std::string& id, const std::string& token,
                              const std::string& user_id, const std::string& name,
                              const std::vector<CommandOption>& options) {
  return interaction(4, id, token, user_id, name, options);
}

// Takes the text apart from the right: the count after the last colon, then the value after "=",
// then the kind. "429=2.5:3" gives count 3, value 2.5 and kind 429, hence three equal replies.
std::vector<ScriptedReply> parse_fault(std::string_view fault) {
  const auto bad = [&](const std::string& why) {
    return std::invalid_argument("fault \"" + std::string(fault) + "\": " + why);
  };
  // Digits only, so that "2x" or "-1" is refused rather than read in part.
  const auto number = [&](std::string_view text, const char* what) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) {
      throw bad(std::string(what) + " must be a number");
    }
    return std::stod(std::string(text));
  };
  std::string_view kind = fault;
  int count = 1;
  if (const auto colon = fault.rfind(':'); colon != std::string_view::npos) {
    const double counted = number(fault.substr(colon + 1), "the count");
    // Checked while still a double, so the cast below cannot overflow or drop a fraction.
    if (counted < 1 || counted > 10000 || counted != std::floor(counted)) {
      throw bad("the count must be a whole number from 1 to 10000");
    }
    count = static_cast<int>(counted);
    kind = fault.substr(0, colon);
  }
  std::string_view value;
  if (const auto equals = kind.find('='); equals != std::string_view::npos) {
    value = kind.substr(equals + 1);
    kind = kind.substr(0, equals);
  }
  ScriptedReply reply;
  if (kind == "slow" || kind == "late") {
    const double ms = number(value, "the delay in milliseconds");
    if (ms > 3600000) throw bad("a delay of at most an hour");
    // The fraction of a millisecond is dropped. The status stays 200 and the body empty, which
    // makes webhook() answer with the message.
    reply.delay_ms = static_cast<int>(ms);
    reply.recorded_before_delay = kind == "late";
  } else if (kind == "429") {
    const double seconds = value.empty() ? 1.0 : number(value, "retry_after");
    reply.status = 429;
    reply.body = json{
        {"message", "You are being rate limited."},
        {"retry_after", seconds},
        {"global",
         false}}.dump();
    // The header carries whole seconds, rounded up so that a client obeying it does not return
    // early: 2.5 stays 2.5 in the body and becomes "3" here.
    reply.retry_after_header = std::to_string(static_cast<long long>(std::ceil(seconds)));
  } else {
    // Any other kind has to be a status, so an unknown word such as "fast" is refused by number(),
    // and 200 by the range below.
    const double status = number(kind, "the kind (429, another status, slow or late)");
    if (!value.empty() || status < 400 || status > 599 || status != std::floor(status)) {
      throw bad("a status is one from 400 to 599, without a value");
    }
    reply.status = static_cast<int>(status);
    reply.body = json{{"message", "fault " + std::string(kind)}}.dump();
  }
  return std::vector<ScriptedReply>(static_cast<std::size_t>(count), reply);
}

// Looks at the status alone and keeps the order; pass it the result of calls_for() to get one
// token's messages.
std::vector<RecordedCall> accepted(const std::vector<RecordedCall>& calls) {
  std::vector<RecordedCall> kept;
  for (const auto& call : calls) {
    if (call.status >= 200 && call.status < 300) kept.push_back(call);
  }
  return kept;
}

}  // namespace fake_discord

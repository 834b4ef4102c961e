// Delivery over libcurl to the Discord stand-in on loopback: faults as Discord gives them, calls
// that never got through, and calls Discord applied but answered too late for the client.
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "bot_fakes.hpp"
#include "fake_discord.hpp"
#include "leap_bot/curl_transport.hpp"
#include "leap_bot/responses.hpp"
#include "leap_bot/webhook.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::DefaultLogCapture;
using testing::FakeClock;
using ::testing::HasSubstr;

// Loopback connects and answers within milliseconds; a late answer is held well past these.
constexpr auto kConnectWait = 200ms;
constexpr AnswerWaits kShortWaits{300ms, 300ms, 2s};
constexpr int kLateMs = 1500;

// A loopback port nobody listens on: bound without listening, then closed.
int closed_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  // sin_port stays zero, so the kernel picks a free port, and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  // With the socket closed, a connection to this port is refused. Use the number at once, as the
  // kernel may hand it out again.
  return ntohs(address.sin_port);
}

// Takes one connection, reads the start of the request and resets it: a body cut short.
class ResettingListener {
 public:
  ResettingListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(socket_, 1);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The socket already listens when the thread starts, so a client may connect as soon as the
    // constructor returns; the kernel holds the connection until accept takes it.
    thread_ = std::thread([this] {
      const int connection = ::accept(socket_, nullptr, nullptr);
      // accept fails when the destructor shuts the socket down before any client came, and the
      // thread then simply ends.
      if (connection < 0) return;
      char start[1024];
      (void)::recv(connection, start, sizeof(start), 0);
      // Lingering switched on with a time of zero makes close() send a reset instead of ending the
      // connection normally.
      const linger reset{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
      ::close(connection);
    });
  }
  ~ResettingListener() {
    ::shutdown(socket_, SHUT_RDWR);
    // The shutdown wakes an accept that is still waiting; without it this join could block
    // forever. The descriptor is closed only after the thread is done with it.
    thread_.join();
    ::close(socket_);
  }
  int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
  std::thread thread_;
};

class DeliveryEndToEnd : public ::testing::Test {
 protected:
  // libcurl's global setup has to come before the first transport is made, so it runs once for the
  // suite and not per test.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  DeliveryEndToEnd() : sender(transport, clock, discord.api_url(), "77", kShortWaits) {}

  // Messages of `token` that the stand-in kept, as their contents.
  std::vector<std::string> kept(const std::string& token) const {
    std::vector<std::string> contents;
    // Calls answered with a scripted error are left out, so the list shows what a user would see,
    // in order, as in "edit: x".
    for (const auto& call : fake_discord::accepted(discord.calls_for(token))) {
      contents.push_back(call.kind + ": " + call.payload.value("content", ""));
    }
    return contents;
  }

  struct Started {
    explicit Started(fake_discord::FakeDiscord& discord) { discord.start(); }
  };
  fake_discord::FakeDiscord discord;
  Started started{discord};
  FakeClock clock;  // retry waits pass at once; the calls themselves are real
  CurlWebhookTransport transport{kConnectWait};
  MessageSender sender;
  DefaultLogCapture log;
};

const Answer kTwo = {{"edit", {}}, {"follow-up", {}}};

// Status 0 means that no HTTP answer came. sent_without_answer then tells whether the whole
// request had gone out, and so whether Discord may have applied it and a repeat could apply it
// twice.
TEST_F(DeliveryEndToEnd, TransportTellsACallNotSentFromOneSentWithoutAnAnswer) {
  const std::string payload = message_payload("x", nullptr);
  const auto refused = transport.send(
      {"PATCH", "http://127.0.0.1:" + std::to_string(closed_port()) + "/x", payload, nullptr, 1s});
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.sent_without_answer);

  // A body far larger than the socket buffers, reset after its first bytes: not all of it out.
  const Attachment huge{"h.png", "image/png", std::vector<std::uint8_t>(32 << 20, 1)};
  {
    ResettingListener listener;
    const auto cut =
        transport.send({"POST", "http://127.0.0.1:" + std::to_string(listener.port()) + "/x",
                        message_payload("x", &huge.filename), &huge, 5s});
    EXPECT_EQ(cut.status, 0);
    EXPECT_FALSE(cut.sent_without_answer);
  }

  // Late answers to a plain edit and to one with a file (multipart): both went out whole.
  const Attachment chart{"c.png", "image/png", std::vector<std::uint8_t>(200000, 7)};
  // The null pointer stands for the plain edit and &chart for the one with a file; the cast gives
  // both list elements the same type.
  for (const Attachment* attachment : {static_cast<const Attachment*>(nullptr), &chart}) {
    const std::string token = attachment ? "late-file" : "late-plain";
    discord.script(token, fake_discord::parse_fault("late=" + std::to_string(kLateMs)));
    const auto late = transport.send(
        {"PATCH", discord.api_url() + "/webhooks/77/" + token + "/messages/@original",
         message_payload("x", attachment ? &attachment->filename : nullptr), attachment, 300ms});
    EXPECT_EQ(late.status, 0) << token;
    EXPECT_TRUE(late.sent_without_answer) << token;
    EXPECT_EQ(kept(token), (std::vector<std::string>{"edit: x"})) << token;
  }

  // The edit whose answer was lost can be read back, and shows_edit finds the payload in it. This
  // is how a sender can tell that an edit needs no repeat.
  const auto read = transport.send(
      {"GET", discord.api_url() + "/webhooks/77/late-file/messages/@original", {}, nullptr, 1s});
  EXPECT_EQ(read.status, 200);
  EXPECT_TRUE(shows_edit(read.body, message_payload("x", &chart.filename)));
}

TEST_F(DeliveryEndToEnd, AnEditAppliedButAnsweredLateIsReadBackAndKeptOnce) {
  discord.script("late-edit", fake_discord::parse_fault("late=" + std::to_string(kLateMs)));
  // Only the first call is scripted to be late. The sender gives up waiting for the edit, reads
  // the message back, finds its text there and goes on to the follow-up: two calls and one
  // read-back.
  EXPECT_EQ(sender.deliver("4242", "late-edit", kTwo, clock.now()), Delivery::delivered);
  EXPECT_EQ(kept("late-edit"), (std::vector<std::string>{"edit: edit", "followup: follow-up"}));
  EXPECT_EQ(discord.calls_for("late-edit").size(), 2u);
  EXPECT_EQ(discord.read_backs("late-edit"), 1u);
}

TEST_F(DeliveryEndToEnd, AFollowUpAppliedButAnsweredLateIsNotPostedAgain) {
  auto faults = fake_discord::parse_fault("late=" + std::to_string(kLateMs));
  faults.insert(faults.begin(), fake_discord::ScriptedReply{});  // the edit: at once
  discord.script("late-followup", faults);
  const Answer three = {{"edit", {}}, {"follow-up", {}}, {"after", {}}};
  // A follow-up creates a new message, so repeating one that may have been applied could show it
  // twice. Delivery stops there instead: the edit and the first follow-up make two calls, and
  // "after" is not sent.
  EXPECT_EQ(sender.deliver("4243", "late-followup", three, clock.now()), Delivery::gave_up);
  EXPECT_EQ(kept("late-followup"), (std::vector<std::string>{"edit: edit", "followup: follow-up"}));
  EXPECT_EQ(discord.calls_for("late-followup").size(), 2u);
  EXPECT_THAT(log.all(), HasSubstr("interaction 4243: a follow-up went out but got no answer"));
}

TEST_F(DeliveryEndToEnd, PersistentRateLimitsAndServerErrorsAreWaitedOut) {
  // Forty rate limits, each asking for a wait of 0.01 seconds, are followed by twenty server
  // errors. The edit and the follow-up then succeed, so the calls add up to 40 + 20 + 2 = 62.
  auto faults = fake_discord::parse_fault("429=0.01:40");
  const auto errors = fake_discord::parse_fault("500:20");
  faults.insert(faults.end(), errors.begin(), errors.end());
  discord.script("stubborn", faults);
  EXPECT_EQ(sender.deliver("4244", "stubborn", kTwo, clock.now()), Delivery::delivered);
  EXPECT_EQ(kept("stubborn"), (std::vector<std::string>{"edit: edit", "followup: follow-up"}));
  EXPECT_EQ(discord.calls_for("stubborn").size(), 62u);
}

TEST_F(DeliveryEndToEnd, AServerErrorToTheEndIsGivenUpWithOneLine) {
  discord.script("broken", fake_discord::parse_fault("500:100"));
  // The last argument is the time of arrival, from which the 14 minutes in the log line are
  // counted. They pass on the fake clock, so the test does not sit through them.
  EXPECT_EQ(sender.deliver("4245", "broken", kTwo, clock.now()), Delivery::gave_up);
  EXPECT_TRUE(kept("broken").empty());
  const auto calls = discord.calls_for("broken");
  // More than 20 calls show that the sender kept trying. Fewer than the 100 scripted errors show
  // that it stopped at its time limit and not because the script ran out.
  EXPECT_GT(calls.size(), 20u);
  EXPECT_LT(calls.size(), 100u);
  const auto text = log.all();
  // The first and last "warn" are at the same place, so the many failed calls do not each leave a
  // warning.
  EXPECT_EQ(text.find("warn"), text.rfind("warn")) << text;
  EXPECT_THAT(text, HasSubstr("interaction 4245: given up 14 minutes after it arrived"));
}

// A fault is a status or a word, then an optional =value and an optional :count of replies.
TEST(FakeDiscordFaults, ReadsTheCommandLineSyntax) {
  const auto limited = fake_discord::parse_fault("429=2.5:3");
  ASSERT_EQ(limited.size(), 3u);
  EXPECT_EQ(limited[0].status, 429);
  EXPECT_EQ(nlohmann::json::parse(limited[0].body)["retry_after"], 2.5);
  // The header carries whole seconds, so 2.5 is rounded up to 3, while the JSON body keeps the
  // fraction.
  EXPECT_EQ(limited[0].retry_after_header, "3");
  EXPECT_EQ(fake_discord::parse_fault("429")[0].retry_after_header, "1");
  EXPECT_EQ(fake_discord::parse_fault("500:2").size(), 2u);
  EXPECT_EQ(fake_discord::parse_fault("503")[0].status, 503);
  const auto slow = fake_discord::parse_fault("slow=33000:1");
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(slow[0].status, 200);
  EXPECT_EQ(slow[0].delay_ms, 33000);
  // Sets slow apart from late: both hold the answer back, but only late records the call before
  // the delay, as a call applied and answered too late.
  EXPECT_FALSE(slow[0].recorded_before_delay);
  EXPECT_TRUE(fake_discord::parse_fault("late=40")[0].recorded_before_delay);
  // A count must be a whole number of at least 1. 200 and 600 are not error statuses, 500 takes no
  // value, and slow needs one, in plain milliseconds that are not negative.
  for (const char* wrong : {"", "429:0", "429:x", "500=2", "200", "600", "slow", "slow=-5",
                            "late=2s", "teapot", "500:1.5"}) {
    EXPECT_THROW(fake_discord::parse_fault(wrong), std::invalid_argument) << wrong;
  }
}

}  // namespace
}  // namespace leap_bot

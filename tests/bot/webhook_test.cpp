// Delivering an interaction's messages: order, retries, refusals and the 14-minute deadline.
#include "leap_bot/webhook.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bot_fakes.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::DefaultLogCapture;
using testing::FakeClock;
using testing::FakeTransport;
using ::testing::HasSubstr;
using ::testing::Not;

// The token is also part of kHook, so a logged URL would give it away just as a logged token
// would.
constexpr const char* kToken = "SECRET-token_value";
constexpr const char* kHook = "https://api.test/v10/webhooks/77/SECRET-token_value";

// Just the first message carries an attachment, so a test can tell whether it stayed with its own
// message. The second holds a mention, which gives the allowed_mentions check something to guard.
Answer three_messages() {
  Answer answer = {{"first", {}}, {"second @everyone", {}}, {"third", {}}};
  answer[0].attachment = Attachment{"NVDA-leap-profit-chart.png", "image/png", {1, 2, 3}};
  return answer;
}

class MessageSenderTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: clock exists before transport takes its address, and
  // both exist before sender receives them. Moving the fields below would break this.
  MessageSenderTest() : transport(&clock), sender(transport, clock, "https://api.test/v10", "77") {}
  Delivery deliver(const Answer& answer) {
    // The arrival time is the present moment, so a delivery made through this helper starts with
    // its full 14 minutes.
    return sender.deliver("4242", kToken, answer, clock.now());
  }
  // Lists the texts in sending order, with a message that was tried again appearing once per try.
  std::vector<std::string> contents() const {
    std::vector<std::string> seen;
    for (const auto& sent : transport.sent()) {
      seen.push_back(nlohmann::json::parse(sent.payload_json)["content"]);
    }
    return seen;
  }

  FakeClock clock;
  FakeTransport transport;
  MessageSender sender;
  DefaultLogCapture log;
};

TEST_F(MessageSenderTest, EditsTheDeferredAnswerThenFollowsUpInOrder) {
  // Nothing is scripted here, so the fake transport answers with its default, which the sender
  // takes as success.
  EXPECT_EQ(deliver(three_messages()), Delivery::delivered);
  const auto sent = transport.sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].method, "PATCH");
  // The first message edits the original answer, so it needs PATCH and the longer path; the later
  // ones are new messages posted to the bare hook.
  EXPECT_EQ(sent[0].url, std::string(kHook) + "/messages/@original");
  EXPECT_TRUE(sent[0].has_attachment);
  EXPECT_EQ(sent[1].method, "POST");
  EXPECT_EQ(sent[1].url, kHook);
  EXPECT_FALSE(sent[1].has_attachment);
  EXPECT_EQ(contents(), (std::vector<std::string>{"first", "second @everyone", "third"}));
  for (const auto& message : sent) {
    const auto payload = nlohmann::json::parse(message.payload_json);
    // The empty parse list is expected on each message, not just on the one with a mention, so
    // that "@everyone" in a text notifies nobody.
    EXPECT_EQ(payload["allowed_mentions"], nlohmann::json::parse(R"({"parse":[]})"));
  }
  EXPECT_EQ(nlohmann::json::parse(sent[0].payload_json)["attachments"][0]["filename"],
            "NVDA-leap-profit-chart.png");
}

TEST_F(MessageSenderTest, WaitsWhatA429AsksAndSendsTheSameMessageAgain) {
  // The replies are used up in order: "first" gets the 200, the two 429s both go to "second
  // @everyone", and the sends after that get the default success.
  transport.script({{200, "{}", std::nullopt},
                    {429, R"({"message":"slow","retry_after":1.25,"global":false})", 3.0},
                    {429, "not json", 2.0}});
  EXPECT_EQ(deliver(three_messages()), Delivery::delivered);
  // A retry repeats just the message that was limited. "first" is not sent again, and "third"
  // waits until the second has gone through, which keeps the order.
  EXPECT_EQ(contents(), (std::vector<std::string>{"first", "second @everyone", "second @everyone",
                                                  "second @everyone", "third"}));
  // The body's retry_after first, the header when the body has none.
  EXPECT_EQ(clock.slept(), (std::vector<Clock::Duration>{1250ms, 2000ms}));
}

TEST_F(MessageSenderTest, StopsAfterThreeRateLimitedTries) {
  const WebhookReply limited{429, R"({"retry_after":0.5})", std::nullopt};
  // All three replies go to the first message. The third 429 ends the delivery, so the other two
  // messages are not tried and the count stays at three.
  transport.script({limited, limited, limited});
  EXPECT_EQ(deliver(three_messages()), Delivery::gave_up);
  EXPECT_EQ(transport.sent().size(), 3u);
  EXPECT_THAT(log.all(), HasSubstr("interaction 4242"));
}

TEST_F(MessageSenderTest, RetriesServerErrorsWithGrowingWaits) {
  // Status 0 is no HTTP status, yet it is retried like the 500 and the 502. The waits double, 1, 2
  // and 4 s, and the fourth try meets the default success.
  transport.script({{500, "", std::nullopt}, {502, "", std::nullopt}, {0, "", std::nullopt}});
  EXPECT_EQ(deliver({{"only", {}}}), Delivery::delivered);
  EXPECT_EQ(transport.sent().size(), 4u);
  EXPECT_EQ(clock.slept(), (std::vector<Clock::Duration>{1s, 2s, 4s}));

  // Four failures in a row use up the tries for server errors, one more than a rate-limited
  // message gets.
  transport.script({{503, "", std::nullopt},
                    {503, "", std::nullopt},
                    {503, "", std::nullopt},
                    {503, "", std::nullopt}});
  EXPECT_EQ(deliver({{"again", {}}}), Delivery::gave_up);
}

TEST_F(MessageSenderTest, StopsAtOnceOnRefusalsAndNeverLogsTheToken) {
  for (const int status : {401, 403, 404, 400}) {
    // A new transport and sender for each status start the count of sent messages at zero, while
    // the log keeps collecting over all four rounds.
    FakeTransport refusing(&clock);
    MessageSender one(refusing, clock, "https://api.test/v10", "77");
    // The refusal comes on the second message, which shows that an earlier success does not change
    // the result to delivered.
    refusing.script(
        {{200, "{}", std::nullopt}, {status, R"({"message":"Unknown Webhook"})", std::nullopt}});
    EXPECT_EQ(one.deliver("4242", kToken, three_messages(), clock.now()), Delivery::refused)
        << status;
    EXPECT_EQ(refusing.sent().size(), 2u) << status;  // the third is never sent
  }
  EXPECT_THAT(log.all(), HasSubstr("answered 404"));
  EXPECT_THAT(log.all(), Not(HasSubstr(kToken)));
  // Looks for a piece of the URL as well, since a shortened or escaped token would get past the
  // check above.
  EXPECT_THAT(log.all(), Not(HasSubstr("webhooks/")));
}

TEST_F(MessageSenderTest, GivesUpFourteenMinutesAfterTheInteractionArrived) {
  const auto arrived = clock.now();
  transport.cost = 5min;  // a webhook that takes five minutes to answer each message
  const Answer five = {{"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}, {"5", {}}};
  // The deadline is tested before a send, not during it: the third message starts at 10 minutes,
  // inside the limit, and still counts although its answer comes at 15.
  EXPECT_EQ(sender.deliver("4242", kToken, five, arrived), Delivery::gave_up);
  // Sent at 0, 5 and 10 minutes; at 15 the deadline has passed.
  EXPECT_EQ(transport.sent().size(), 3u);
  EXPECT_THAT(log.all(), HasSubstr("given up 14 minutes after it arrived"));

  // A wait that would end past the deadline is not waited.
  FakeTransport limited(&clock);
  MessageSender late(limited, clock, "https://api.test/v10", "77");
  limited.script({{429, R"({"retry_after":30})", std::nullopt}});
  const auto slept_before = clock.slept().size();
  // With 13 min 45 s gone, 15 s are left. The 30 s wait would end at 14 min 15 s, so the sender
  // gives up at once.
  EXPECT_EQ(late.deliver("4243", kToken, {{"x", {}}}, clock.now() - 13min - 45s),
            Delivery::gave_up);
  // The clock is shared with the first half of the test, so the number of sleeps is compared with
  // the earlier one and not with zero.
  EXPECT_EQ(clock.slept().size(), slept_before);
}

TEST(RetryWait, ReadsBodyThenHeaderWithinBounds) {
  // The body wins even when the header asks for longer, here 0.2 s against 9.0 s.
  EXPECT_EQ(retry_wait({429, R"({"retry_after":0.2})", 9.0}), 200ms);
  EXPECT_EQ(retry_wait({429, "", 3.0}), 3s);
  EXPECT_EQ(retry_wait({429, "", std::nullopt}), 1s);
  // A negative wait counts as no wait given, and without a header the default of 1 s applies.
  EXPECT_EQ(retry_wait({429, R"({"retry_after":-4})", std::nullopt}), 1s);
  // The upper bound is 60 s. A value such as 1e300 fits no integer duration, so it has to be
  // bounded before it is converted.
  EXPECT_EQ(retry_wait({429, R"({"retry_after":1e300})", std::nullopt}), 60s);
}

}  // namespace
}  // namespace leap_bot

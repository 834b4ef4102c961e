// Delivering an interaction's messages: order, retries within the token's life, refusals, calls
// that went out without an answer, and many interactions at once.
#include "leap_bot/webhook.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <thread>

#include "bot_fakes.hpp"

namespace leap_bot {
namespace {

using namespace std::chrono_literals;
using testing::DefaultLogCapture;
using ::testing::Each;
using ::testing::Eq;
using testing::FakeClock;
using testing::FakeTransport;
using ::testing::HasSubstr;
using ::testing::Not;

// A distinctive text, so the tests can search the captured log for it.
constexpr const char* kToken = "SECRET-token_value";
// Built from the base URL and application id the fixture gives its sender, plus the token.
// Follow-ups are posted to this address.
constexpr const char* kHook = "https://api.test/v10/webhooks/77/SECRET-token_value";
// The deferred answer itself: the first message is written here with PATCH and read back with GET.
constexpr const char* kOriginal =
    "https://api.test/v10/webhooks/77/SECRET-token_value/messages/@original";

// No answer: `went_out` tells whether the whole request was written before it failed.
WebhookReply no_answer(bool went_out) {
  // Status 0 is no HTTP status, so this cannot be taken for a real answer.
  return {0, "", std::nullopt, went_out};
}

// Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Only the first message carries a file, and the second holds a mention that must not ping anyone.
// The three bytes are no real image; the tests look at the file's name and presence.
Answer three_messages() {
  Answer answer = {{"first", {}}, {"second @everyone", {}}, {"third", {}}};
  answer[0].attachment = Attachment{"NVDA-leap-profit-chart.png", "image/png", {1, 2, 3}};
  return answer;
}

class MessageSenderTest : public ::testing::Test {
 protected:
  // Clock, transport and sender share one fake clock: waits and the transport's cost move it
  // forward, so minutes of retries pass at once. The members must stay declared in this order,
  // since each is built from the ones before it.
  MessageSenderTest() : transport(&clock), sender(transport, clock, "https://api.test/v10", "77") {}
  // Takes the present moment as the arrival, so the whole delivery time is still ahead.
  Delivery deliver(const Answer& answer) {
    return sender.deliver("4242", kToken, answer, clock.now());
  }
  // Lists the content of every call in the order sent, repeats included, so a retry shows up as
  // the same text twice.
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
  EXPECT_EQ(deliver(three_messages()), Delivery::delivered);
  const auto sent = transport.sent();
  // ASSERT rather than EXPECT, because the lines below index into the list.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].method, "PATCH");
  EXPECT_EQ(sent[0].url, std::string(kHook) + "/messages/@original");
  EXPECT_TRUE(sent[0].has_attachment);
  EXPECT_EQ(sent[1].method, "POST");
  EXPECT_EQ(sent[1].url, kHook);
  EXPECT_FALSE(sent[1].has_attachment);
  EXPECT_EQ(contents(), (std::vector<std::string>{"first", "second @everyone", "third"}));
  for (const auto& message : sent) {
    const auto payload = nlohmann::json::parse(message.payload_json);
    // An empty parse list tells Discord to turn no mention in the text into a ping. It has to be
    // on each message, edit and follow-ups alike.
    EXPECT_EQ(payload["allowed_mentions"], nlohmann::json::parse(R"({"parse":[]})"));
  }
  EXPECT_EQ(nlohmann::json::parse(sent[0].payload_json)["attachments"][0]["filename"],
            "NVDA-leap-profit-chart.png");
}

TEST_F(MessageSenderTest, WaitsWhatA429AsksAndSendsTheSameMessageAgain) {
  // Replies are used up one per call, and calls after the last one get a 200. Here the edit
  // succeeds, the second message meets both 429s and passes on its third try, then the third
  // message goes out: five calls.
  transport.script({{200, "{}", std::nullopt},
                    {429, R"({"message":"slow","retry_after":1.25,"global":false})", 3.0},
                    {429, "not json", 2.0}});
  EXPECT_EQ(deliver(three_messages()), Delivery::delivered);
  EXPECT_EQ(contents(), (std::vector<std::string>{"first", "second @everyone", "second @everyone",
                                                  "second @everyone", "third"}));
  // The body's retry_after first, the header when the body has none.
  EXPECT_EQ(clock.slept(), (std::vector<Clock::Duration>{1250ms, 2000ms}));
}

TEST_F(MessageSenderTest, DeliversThroughAPersistentRateLimitOnceDiscordLetsItThrough) {
  // Three minutes of 429s asking for 5 s each, then Discord lets the edit through.
  const WebhookReply limited{429, R"({"retry_after":5})", std::nullopt};
  // 36 refusals of 5 s each make 180 s, and the 37th try of the edit succeeds. Rate limits neither
  // use up a number of tries nor lengthen the wait.
  transport.script(std::vector<WebhookReply>(36, limited));
  const auto arrived = clock.now();
  EXPECT_EQ(deliver(three_messages()), Delivery::delivered);
  EXPECT_EQ(clock.now() - arrived, 3min);
  EXPECT_THAT(clock.slept(), Each(Eq(Clock::Duration(5s))));
  std::vector<std::string> expected(37, "first");
  expected.insert(expected.end(), {"second @everyone", "third"});
  EXPECT_EQ(contents(), expected);
  // A delivery that was only slowed down leaves no warning.
  EXPECT_THAT(log.all(), Not(HasSubstr("warn")));
}

TEST_F(MessageSenderTest, ARateLimitAskingForNoWaitIsStillSpacedOut) {
  // Discord's own figure can be 0; tried again at once, for minutes, that is a tight loop.
  const WebhookReply at_once{429, R"({"retry_after":0})", std::nullopt};
  transport.script(std::vector<WebhookReply>(5, at_once));
  EXPECT_EQ(deliver({{"only", {}}}), Delivery::delivered);
  EXPECT_EQ(transport.sent().size(), 6u);
  // Each wait of 0 is raised to 100 ms.
  EXPECT_THAT(clock.slept(), Each(Eq(Clock::Duration(100ms))));
}

TEST_F(MessageSenderTest, RetriesServerErrorsWithGrowingWaits) {
  // A call that never fully went out is treated like a server error and continues the same
  // doubling: 1 s, 2 s, then 4 s.
  transport.script({{500, "", std::nullopt}, {502, "", std::nullopt}, no_answer(false)});
  EXPECT_EQ(deliver({{"only", {}}}), Delivery::delivered);
  EXPECT_EQ(transport.sent().size(), 4u);
  EXPECT_EQ(clock.slept(), (std::vector<Clock::Duration>{1s, 2s, 4s}));
}

TEST_F(MessageSenderTest, GivesUpAPersistentServerErrorOnlyAtTheEndOfTheTokensLife) {
  // More failures than can be used up, so the deadline and not the script ends the delivery. The
  // first five waits add up to 31 s, and 26 more of 30 s bring it to 811 s. Another 30 s would end
  // at 841 s, past the 840 s limit.
  transport.script(std::vector<WebhookReply>(100, {503, "", std::nullopt}));
  EXPECT_EQ(deliver({{"never", {}}}), Delivery::gave_up);
  const auto slept = clock.slept();
  ASSERT_GT(slept.size(), 5u);
  EXPECT_EQ(std::vector<Clock::Duration>(slept.begin(), slept.begin() + 5),
            (std::vector<Clock::Duration>{1s, 2s, 4s, 8s, 16s}));
  EXPECT_THAT(std::vector<Clock::Duration>(slept.begin() + 5, slept.end()),
              Each(Eq(Clock::Duration(30s))));
  const auto waited = std::accumulate(slept.begin(), slept.end(), Clock::Duration{});
  EXPECT_GT(waited, 13min);
  EXPECT_LT(waited, 14min);
  // Each wait is followed by one more call, and the last call by no wait.
  EXPECT_EQ(transport.sent().size(), slept.size() + 1);
  const auto text = log.all();
  // One warning for the whole delivery, not one per failed try.
  EXPECT_EQ(occurrences(text, "warn"), 1u) << text;
  EXPECT_THAT(text, HasSubstr("interaction 4242: given up 14 minutes after it arrived"));
  EXPECT_THAT(text, HasSubstr("answered 503"));
  EXPECT_THAT(text, Not(HasSubstr(kToken)));
}

TEST_F(MessageSenderTest, SendsAgainACallThatDidNotGetThrough) {
  // The lost edit is sent again and gets the 200; the lost follow-up is sent again and gets the
  // default 200. Even a POST may be repeated here, because the request was not written whole and
  // so cannot have been acted on.
  transport.script({no_answer(false), {200, "{}", std::nullopt}, no_answer(false)});
  EXPECT_EQ(deliver({{"edit", {}}, {"follow-up", {}}}), Delivery::delivered);
  const auto sent = transport.sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].method, "PATCH");
  EXPECT_EQ(sent[1].method, "PATCH");
  EXPECT_EQ(sent[2].method, "POST");
  EXPECT_EQ(sent[3].method, "POST");
  EXPECT_EQ(contents(), (std::vector<std::string>{"edit", "edit", "follow-up", "follow-up"}));
}

TEST_F(MessageSenderTest, ReadsBackAnEditThatGotNoAnswerBeforeSendingItAgain) {
  // What a read returns once the edit has been applied, file included.
  const std::string shown =
      R"({"content":"first","attachments":[{"id":"1","filename":"NVDA-leap-profit-chart.png"}]})";
  struct Case {
    const char* what;
    std::vector<WebhookReply> replies;  // to the edit and the reads, then 200
    std::vector<std::string> methods;   // of every call, follow-ups included
  };
  // After an edit that went out unanswered, a GET decides. If the message shows both the text and
  // the file, the follow-ups start at once; if either is missing, the edit is sent again. A read
  // that fails says nothing about the edit, so the read is repeated, not the edit.
  const std::vector<Case> cases = {
      {"applied", {no_answer(true), {200, shown, std::nullopt}}, {"PATCH", "GET", "POST", "POST"}},
      {"still thinking",
       {no_answer(true), {200, R"({"content":"","attachments":[]})", std::nullopt}},
       {"PATCH", "GET", "PATCH", "POST", "POST"}},
      {"without its file",
       {no_answer(true), {200, R"({"content":"first","attachments":[]})", std::nullopt}},
       {"PATCH", "GET", "PATCH", "POST", "POST"}},
      {"read failing, then applied",
       {no_answer(true), {503, "", std::nullopt}, no_answer(false), {200, shown, std::nullopt}},
       {"PATCH", "GET", "GET", "GET", "POST", "POST"}},
  };
  for (const auto& c : cases) {
    // A new transport and sender for each case keep its script and recorded calls apart. The clock
    // is shared and moves on, so the arrival time is taken afresh for each delivery.
    FakeTransport unsure(&clock);
    MessageSender one(unsure, clock, "https://api.test/v10", "77");
    unsure.script(c.replies);
    EXPECT_EQ(one.deliver("4242", kToken, three_messages(), clock.now()), Delivery::delivered)
        << c.what;
    std::vector<std::string> methods;
    for (const auto& sent : unsure.sent()) {
      methods.push_back(sent.method);
      if (sent.method == "GET") {
        EXPECT_EQ(sent.url, kOriginal) << c.what;
        // A read waits 15 s for its answer, against 60 s for an edit.
        EXPECT_EQ(sent.answer_wait, 15s) << c.what;
      }
    }
    EXPECT_EQ(methods, c.methods) << c.what;
  }
}

TEST_F(MessageSenderTest, NeverPostsAFollowUpTwiceWhenItWentOutWithoutAnAnswer) {
  // Unlike an edit, a repeated POST would create a second message. With the outcome unknown, the
  // delivery stops there, and the third message is not sent either.
  transport.script({{200, "{}", std::nullopt}, no_answer(true)});
  EXPECT_EQ(deliver(three_messages()), Delivery::gave_up);
  EXPECT_EQ(contents(), (std::vector<std::string>{"first", "second @everyone"}));
  const auto text = log.all();
  EXPECT_EQ(occurrences(text, "warn"), 1u) << text;
  EXPECT_THAT(text, HasSubstr("interaction 4242: a follow-up went out but got no answer"));
  EXPECT_THAT(text, Not(HasSubstr(kToken)));
}

TEST_F(MessageSenderTest, FollowUpsWaitLongerForTheirAnswerWithinTheTokensLife) {
  EXPECT_EQ(deliver({{"edit", {}}, {"follow-up", {}}}), Delivery::delivered);
  // 13.5 minutes after arrival, a minute and a half of the token is left.
  EXPECT_EQ(
      sender.deliver("4243", kToken, {{"edit", {}}, {"follow-up", {}}}, clock.now() - 13min - 30s),
      Delivery::delivered);
  std::vector<std::chrono::milliseconds> waits;
  for (const auto& sent : transport.sent()) waits.push_back(sent.answer_wait);
  // An edit waits up to 60 s and a follow-up up to 120 s, both capped by what is left of the
  // token's 15 minutes. At 13.5 minutes 90 s remain: the edit keeps its 60 s, and the follow-up is
  // cut from 120 s to 90 s.
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{60s, 120s, 60s, 90s}));
}

TEST_F(MessageSenderTest, DeliversManyInteractionsAtOnceEachInOrder) {
  constexpr int kInteractions = 16;
  const Answer four = {{"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}};
  // 429s and 500s spread over the calls of all of them, however the threads meet them.
  std::vector<WebhookReply> trouble;
  for (int i = 0; i < kInteractions; ++i) {
    trouble.push_back({429, R"({"retry_after":0.01})", std::nullopt});
    trouble.push_back({500, "", std::nullopt});
  }
  transport.script(trouble);
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread writes only its own element, so no lock is
  // needed. The sender, by contrast, is shared by all of them.
  std::vector<Delivery> outcomes(kInteractions);
  for (int i = 0; i < kInteractions; ++i) {
    threads.emplace_back([&, i] {
      outcomes[i] =
          sender.deliver(std::to_string(i), "token-" + std::to_string(i), four, clock.now());
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_THAT(outcomes, Each(Eq(Delivery::delivered)));
  // By token: the contents of its calls, with repeats after a 429 or a 500 next to each other.
  std::map<std::string, std::vector<std::string>> by_token;
  for (const auto& sent : transport.sent()) {
    const auto start = sent.url.find("token-");
    // In an edit's URL the token ends at the next slash. A follow-up's URL ends with the token, so
    // find returns npos and the huge length makes substr take the rest.
    const auto token = sent.url.substr(start, sent.url.find('/', start) - start);
    auto& seen = by_token[token];
    const std::string content = nlohmann::json::parse(sent.payload_json)["content"];
    // Drops a content only when it equals the one just before: 1, 1, 2 becomes 1, 2, while a
    // message sent out of turn would still show.
    if (seen.empty() || seen.back() != content) seen.push_back(content);
  }
  ASSERT_EQ(by_token.size(), static_cast<std::size_t>(kInteractions));
  for (const auto& [token, seen] : by_token) {
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4"})) << token;
  }
  // 64 messages, plus one extra call for each of the 32 failing replies: 96 in all.
  EXPECT_EQ(transport.sent().size(),
            static_cast<std::size_t>(kInteractions * 4 + 2 * kInteractions));
}

TEST_F(MessageSenderTest, StopsAtOnceOnRefusalsAndNeverLogsTheToken) {
  // In each round the edit succeeds and the first follow-up is refused. A refusal is final, so
  // unlike a 429 or a 5xx it is not tried again.
  for (const int status : {401, 403, 404, 400}) {
    FakeTransport refusing(&clock);
    MessageSender one(refusing, clock, "https://api.test/v10", "77");
    refusing.script(
        {{200, "{}", std::nullopt}, {status, R"({"message":"Unknown Webhook"})", std::nullopt}});
    EXPECT_EQ(one.deliver("4242", kToken, three_messages(), clock.now()), Delivery::refused)
        << status;
    EXPECT_EQ(refusing.sent().size(), 2u) << status;  // the third is never sent
  }
  EXPECT_THAT(log.all(), HasSubstr("answered 404"));
  EXPECT_THAT(log.all(), Not(HasSubstr(kToken)));
  // The token is part of the webhook URL, so no piece of that URL may reach the log.
  EXPECT_THAT(log.all(), Not(HasSubstr("webhooks/")));
}

TEST_F(MessageSenderTest, GivesUpFourteenMinutesAfterTheInteractionArrived) {
  const auto arrived = clock.now();
  transport.cost = 5min;  // a webhook that takes five minutes to answer each message
  const Answer five = {{"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}, {"5", {}}};
  EXPECT_EQ(sender.deliver("4242", kToken, five, arrived), Delivery::gave_up);
  // Sent at 0, 5 and 10 minutes; at 15 the deadline has passed.
  EXPECT_EQ(transport.sent().size(), 3u);
  EXPECT_THAT(log.all(), HasSubstr("given up 14 minutes after it arrived"));

  // A wait that would end past the deadline is not waited.
  FakeTransport limited(&clock);
  // This interaction arrived 13 minutes 45 seconds ago, which leaves 15 s before the deadline. The
  // 30 s asked for would run past it, so the sender gives up without sleeping.
  MessageSender late(limited, clock, "https://api.test/v10", "77");
  limited.script({{429, R"({"retry_after":30})", std::nullopt}});
  const auto slept_before = clock.slept().size();
  EXPECT_EQ(late.deliver("4243", kToken, {{"x", {}}}, clock.now() - 13min - 45s),
            Delivery::gave_up);
  EXPECT_EQ(clock.slept().size(), slept_before);
}

// The body's figure wins over the header's, and 1 s stands in when neither gives a usable one, a
// negative figure included. The upper bound is 60 s; a figure like 1e300 has to be capped before
// it becomes a duration, whose ticks could not hold it.
TEST(RetryWait, ReadsBodyThenHeaderWithinBounds) {
  EXPECT_EQ(retry_wait({429, R"({"retry_after":0.2})", 9.0}), 200ms);
  EXPECT_EQ(retry_wait({429, "", 3.0}), 3s);
  EXPECT_EQ(retry_wait({429, "", std::nullopt}), 1s);
  EXPECT_EQ(retry_wait({429, R"({"retry_after":-4})", std::nullopt}), 1s);
  EXPECT_EQ(retry_wait({429, R"({"retry_after":1e300})", std::nullopt}), 60s);
}

// The first argument is the message as read back, the second the payload that was sent. Content
// must match exactly, down to a trailing space, and files are compared by name, so an id missing
// from the read does not matter. A read that is not JSON or has no content counts as not showing
// the edit, which leads to sending it again.
TEST(ShowsEdit, ComparesContentAndFile) {
  const std::string with_file =
      R"({"content":"a","allowed_mentions":{"parse":[]},"attachments":[{"id":0,"filename":"c.png"}]})";
  const std::string without_file =
      R"({"content":"a","allowed_mentions":{"parse":[]},"attachments":[]})";
  EXPECT_TRUE(shows_edit(R"({"content":"a","attachments":[{"filename":"c.png"}]})", with_file));
  EXPECT_FALSE(shows_edit(R"({"content":"a","attachments":[]})", with_file));
  EXPECT_FALSE(shows_edit(R"({"content":"a","attachments":[{"filename":"d.png"}]})", with_file));
  EXPECT_TRUE(shows_edit(R"({"content":"a","attachments":[]})", without_file));
  EXPECT_FALSE(shows_edit(R"({"content":"","attachments":[]})", without_file));
  EXPECT_FALSE(shows_edit(R"({"content":"a "})", without_file));
  EXPECT_FALSE(shows_edit("not json", without_file));
  EXPECT_FALSE(shows_edit(R"({"attachments":[]})", without_file));
}

}  // namespace
}  // namespace leap_bot

// The second road to a session: where the cookie host is blocked or hands out a consent page
// in place of the cookie, the client takes the consent road and goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leap_common/dates.hpp"
#include "leap_detail/yahoo/consent_form.hpp"
#include "leap_detail/yahoo/header_reader.hpp"
#include "market_fixture.hpp"

namespace leap::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Counts from today's local date, so an expected expiry moves with the day offsets in the scenario
// and a test never runs into a date that has passed.
std::string in_days(int days) {
  return format_iso_date(add_days(today_local(), days));
}

// Both arguments are pasted into the JSON text as they are: `session` lands between quotes, while
// `faults` must already be a JSON array. The expiration 300 and the chain key "300" are day
// offsets that have to agree; the feed reports them as `in_days(300)`.
std::string scenario(const std::string& session, const std::string& faults = "[]") {
  return R"({"session": ")" + session + R"(", "faults": )" + faults +
         R"(, "symbols": {"NVDA": {"price": 140.25, "closes": [140.25], "expirations": [300],
             "chains": {"300": [{"strike": 150, "bid": 25, "ask": 26}]}}}})";
}

TEST(YahooSession, TheConsentRoadStandsInForTheCookieHost) {
  // The consent road is GET /consent, its form, the POST of the form and GET /copyConsent.
  for (const char* mode : {"consent", "cookie_refused"}) {
    SCOPED_TRACE(mode);
    // Each mode gets a market of its own, so the request counts below start from zero.
    LoopbackMarket market(scenario(mode));
    EXPECT_THAT(market.client->open_feed("NVDA")->fetch_expirations(), ElementsAre(in_days(300)));
    EXPECT_EQ(market.requests("consent"), 4);
    EXPECT_EQ(market.requests("crumb"), 1);
    // The session is kept: the next feed asks for no new one.
    EXPECT_EQ(market.client->open_feed("NVDA")->fetch_calls(in_days(300)).size(), 1u);
    // Still 4 although a second feed was opened, so the session belongs to the client and not to
    // the feed.
    EXPECT_EQ(market.requests("consent"), 4);
  }
}

TEST(YahooSession, AnUnreachableCookieHostIsPassedBy) {
  LoopbackMarket market(scenario("cookie"));
  // The market itself would hand out the cookie in this mode; only the dead port in `cookie_url`
  // forces the other road. The client is therefore built from the changed options instead of taken
  // from the market.
  market.options.cookie_url = "http://127.0.0.1:" + std::to_string(unused_port()) + "/";
  YahooFinanceClient client(market.options);
  EXPECT_THAT(client.open_feed("NVDA")->fetch_expirations(), ElementsAre(in_days(300)));
  // Zero because the attempt went to the unused port, where the market could not count it.
  EXPECT_EQ(market.requests("cookie"), 0);
  EXPECT_EQ(market.requests("consent"), 4);
}

// The counterpart of the tests above: with a working cookie host, one cookie request is enough and
// the consent page is never asked for.
TEST(YahooSession, TheCookieHostStaysTheFirstRoad) {
  LoopbackMarket market(scenario("cookie"));
  EXPECT_THAT(market.client->open_feed("NVDA")->fetch_expirations(), ElementsAre(in_days(300)));
  EXPECT_EQ(market.requests("cookie"), 1);
  EXPECT_EQ(market.requests("consent"), 0);
}

// When both roads fail, one message has to carry both causes, since either alone would hide why
// the other road did not help. The two cases pair a different cookie failure with a different
// consent failure: a connection that broke off with a 503, and a 302 without a cookie with a 404.
TEST(YahooSession, OnlyWhenBothRoadsFailIsTheFailureReported) {
  const struct {
    const char* name;
    const char* session;
    const char* faults;
    const char* cookie_cause;
    const char* consent_cause;
  } cases[] = {
      {"consent page down", "cookie_refused",
       R"([{"request": "consent", "kind": "error", "status": 503}])", "broke off",
       "no consent form in it, HTTP 503"},
      {"consent page without a form", "consent", R"([{"request": "consent", "kind": "html_404"}])",
       "no session cookie came back, HTTP 302", "no consent form in it, HTTP 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackMarket market(scenario(c.session, c.faults));
    try {
      market.client->open_feed("NVDA")->fetch_expirations();
      // Records the failure without throwing, so the request counts below are still checked. An
      // exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "no failure";
    } catch (const FeedError& e) {
      EXPECT_THAT(e.what(), AllOf(HasSubstr("could not get a session from Yahoo Finance: "),
                                  HasSubstr(c.cookie_cause), HasSubstr(c.consent_cause)));
    }
    // Without a session the client stops before the crumb and the market data.
    EXPECT_EQ(market.requests("crumb"), 0);
    EXPECT_EQ(market.requests("expirations"), 0);
  }
}

// Throttling is an answer from a host that works, unlike a refused or unreachable one: the call
// fails with FeedError and the consent road is not tried.
TEST(YahooSession, AThrottledCookieHostIsNotPassedBy) {
  LoopbackMarket market(scenario("cookie", R"([{"request": "cookie", "kind": "throttle"}])"));
  EXPECT_THROW(market.client->open_feed("NVDA")->fetch_expirations(), FeedError);
  EXPECT_EQ(market.requests("consent"), 0);
}

// The page mixes what HTML allows: an upper-case tag, double, single and no quotes, `name` before
// and after `value`, and a slash right behind the closing quote.
TEST(ConsentForm, ReadsTheHiddenInputsOfThePage) {
  const std::string page =
      R"(<form><INPUT type="hidden" name="csrfToken" value="a&amp;b">)"
      R"(<input name=other value=x><input value='id-1' type=hidden name='sessionId'/></form>)";
  EXPECT_EQ(yahoo::input_value(page, "csrfToken"), "a&b");
  EXPECT_EQ(yahoo::input_value(page, "sessionId"), "id-1");
  EXPECT_EQ(yahoo::input_value(page, "other"), "x");
  // An input that is not there gives nullopt, while one that is there without a readable value
  // gives an empty string, as the next check shows.
  EXPECT_EQ(yahoo::input_value(page, "missing"), std::nullopt);
  EXPECT_EQ(yahoo::input_value("<input name=\"csrfToken\"", "csrfToken"), "");  // cut off
}

// Decoding has to be a single pass. `&amp;quot;` becomes `&quot;` and stops there; running the
// replacements one after another over the whole text could decode that result again into a quote
// character.
TEST(ConsentForm, EntitiesInAValueAreReadOnceEach) {
  const std::pair<const char*, const char*> cases[] = {
      {"a&amp;b", "a&b"},
      {"&quot;&#39;&lt;&gt;", "\"'<>"},
      {"&amp;quot;", "&quot;"},  // an escaped entity stays that entity's text
      {"&amp;amp;&amp;lt;", "&amp;&lt;"},
      {"&&quot;x&", "&\"x&"},
      {"&nbsp;&#x27;&amp", "&nbsp;&#x27;&amp"},  // others and unfinished ones as they are
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(yahoo::input_value(std::string("<input name=\"t\" value=\"") + value + "\">", "t"),
              expected);
  }
}

// The base has a slash inside its query, `?b=/c`, which must not count as a directory.
// `copyConsent` is resolved against `/a/`; cutting at the last slash of the whole URL would give
// `/a/consent?b=/copyConsent` instead.
TEST(ConsentForm, RedirectsLeadWhereABrowserWouldGo) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://consent.yahoo.com/v2/collectConsent?sessionId=1",
       "https://consent.yahoo.com/v2/collectConsent?sessionId=1"},
      {"/v2/collectConsent?sessionId=1", "https://guce.yahoo.com/v2/collectConsent?sessionId=1"},
      {"copyConsent?x=1", "https://guce.yahoo.com/a/copyConsent?x=1"},
  };
  for (const auto& [location, expected] : cases) {
    EXPECT_EQ(yahoo::resolve_location("https://guce.yahoo.com/a/consent?b=/c", location), expected);
  }
  // A base without any path still gets the slash between port and relative name.
  EXPECT_EQ(yahoo::resolve_location("http://127.0.0.1:8765", "consent"),
            "http://127.0.0.1:8765/consent");
}

TEST(ConsentForm, RedirectsStayOnTheServiceThatTheCookiesBelongTo) {
  // The jar's cookies go with the next request, wherever it leads.
  const struct {
    const char* from;
    const char* location;
    // nullopt means that the redirect is refused. Accepted are yahoo.com hosts in any letter case
    // and with the port 443 written out, and the loopback server's own address. Refused are names
    // that only contain or end like yahoo.com, such as `notyahoo.com`, a host hidden behind `@`, a
    // backslash or `%2F`, a step from https down to http, and locations with a space or line
    // break.
    std::optional<std::string> expected;
  } cases[] = {
      {"https://guce.yahoo.com/consent", "https://consent.yahoo.com/v2/collectConsent?sessionId=1",
       "https://consent.yahoo.com/v2/collectConsent?sessionId=1"},
      {"https://guce.yahoo.com/consent", "HTTPS://Finance.Yahoo.COM:443/",
       "HTTPS://Finance.Yahoo.COM:443/"},
      {"https://guce.yahoo.com/consent", "//guce.yahoo.com/x",
       "https://guce.yahoo.com//guce.yahoo.com/x"},
      {"http://127.0.0.1:8765/consent", "http://127.0.0.1:8765/copyConsent",
       "http://127.0.0.1:8765/copyConsent"},
      {"http://127.0.0.1:8765/consent", "http://guce.yahoo.com/consent",
       "http://guce.yahoo.com/consent"},
      {"https://guce.yahoo.com/consent", "https://elsewhere.example/", std::nullopt},
      {"https://guce.yahoo.com/consent", "https://finance.yahoo.com.elsewhere.example/",
       std::nullopt},
      {"https://guce.yahoo.com/consent", "https://notyahoo.com/", std::nullopt},
      {"https://guce.yahoo.com/consent", "https://guce.yahoo.com@elsewhere.example/", std::nullopt},
      {"https://guce.yahoo.com/consent", "https://elsewhere.example\\.yahoo.com/", std::nullopt},
      {"https://guce.yahoo.com/consent", "https://elsewhere.example%2F.yahoo.com/", std::nullopt},
      {"https://guce.yahoo.com/consent", "http://guce.yahoo.com/consent", std::nullopt},
      {"http://127.0.0.1:8765/consent", "http://127.0.0.2:8765/consent", std::nullopt},
      {"https://guce.yahoo.com/consent", "/a\r\nX-Injected: 1", std::nullopt},
      {"https://guce.yahoo.com/consent", "/a b", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(yahoo::resolve_location(c.from, c.location), c.expected);
  }
  // A NUL would cut the URL short in libcurl.
  EXPECT_EQ(yahoo::resolve_location("https://guce.yahoo.com/consent", std::string_view("/a\0b", 4)),
            std::nullopt);
}

// Feeds the lines to one answer in order, because `read_header` builds up its result across calls
// and a later line can undo what earlier ones stored.
yahoo::HttpAnswer answer_of(const std::vector<std::string>& lines) {
  yahoo::HttpAnswer answer;
  for (const auto& line : lines) yahoo::read_header(line, answer);
  return answer;
}

TEST(HeaderReader, KeepsTheLocationAndTheCookiePairsOfTheLastAnswer) {
  // The second status line starts the answer afresh, so `early=1` from the 100 response is gone. A
  // cookie is cut at its first `;` but may hold more `=` signs, as A3 does, and one without any
  // `=` is left out. Header names match in any case but only as a whole, so `X-Location` does not
  // replace the location.
  const auto answer = answer_of({
      "HTTP/1.1 100 Continue\r\n",
      "Set-Cookie: early=1\r\n",
      "\r\n",
      "HTTP/1.1 302 Found\r\n",
      "set-cookie:  A3=d=AQABBF&S=AQAAAq; Max-Age=31557600; Domain=.yahoo.com; Secure\r\n",
      "Set-Cookie: flag-without-value; Path=/\r\n",
      "SET-COOKIE: GUCS=0a1b\r\n",
      "LOCATION:   /copyConsent?sessionId=1 \r\n",
      "X-Location: /not-this\r\n",
  });
  EXPECT_THAT(answer.cookies, ElementsAre("A3=d=AQABBF&S=AQAAAq", "GUCS=0a1b"));
  EXPECT_EQ(answer.location, "/copyConsent?sessionId=1");
}

TEST(HeaderReader, DropsACookieThatHoldsAControlByte) {
  // Sent back in our Cookie header, a CR or LF would start a header of the server's choosing.
  using namespace std::string_literals;
  // The `s` suffix matters for `"a\0b"`: as a plain literal it would end at the NUL and the case
  // would test only `a`.
  for (const std::string& value : {"a\rX-Injected: 1"s, "a\nb"s, "a\0b"s, "a\x01"s, "a\x7f"s}) {
    SCOPED_TRACE(value);
    const auto answer =
        answer_of({"HTTP/1.1 200 OK\r\n", "Set-Cookie: bad=" + value + "; Path=/\r\n",
                   "Set-Cookie: good=1\r\n"});
    // Only the bad cookie is dropped; the one after it in the same answer is kept.
    EXPECT_THAT(answer.cookies, ElementsAre("good=1"));
  }
  // A tab is a control byte too, but the one that is let through.
  EXPECT_THAT(answer_of({"Set-Cookie: tab=a\tb\r\n"}).cookies, ElementsAre("tab=a\tb"));
}

}  // namespace
}  // namespace leap::testing

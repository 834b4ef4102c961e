#ifndef LEAP_TESTS_FAKE_SERVER_SCENARIO_HPP
#define LEAP_TESTS_FAKE_SERVER_SCENARIO_HPP

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leap_common/dates.hpp"

// What the local market-data server knows and which of its answers go wrong.
//
// A scenario file is JSON:
// {
//   "crumb": "ab/c.De+f12",            optional: every handshake hands out this crumb
//   "session": "cookie",               how the cookie page behaves: "cookie" (the default) sets
//                                      the cookie; "consent" answers a redirect to the consent
//                                      page without one (as for visitors in the EU);
//                                      "cookie_refused" breaks the connection off (as behind a
//                                      DNS filter). The consent road (GET /consent, the form
//                                      at /v2/collectConsent, POST to it, GET /copyConsent)
//                                      always works and ends with the cookie.
//   "faults": [ FAULT... ],            for every symbol, and for the "cookie" and "crumb" requests
//   "symbols": {
//     "NVDA": {
//       "price": 140.25,               regularMarketPrice; null or absent: none
//       "closes": [138.1, null, 140.25],   daily closes, oldest first; none: a chart without bars
//       "expirations": [40, 300, "2027-01-15"],   days from today's local date, or dates
//       "chains": { "300": [ROW...], "2027-01-15": [ROW...] },   call rows, served verbatim
//       "chain_model": {"strikes": [50, 300, 5], "iv": 0.45},    rows for the other expirations
//                                      ("repeat": N lists every generated row N times)
//       "listed_hour": 16,             expirations listed at this hour UTC instead of midnight;
//                                      a chain is then answered only for its listed time
//       "session": "closed",           answers as the service does outside the session:
//                                      quote.marketState "CLOSED", and generated rows, but
//                                      every 7th from the first strike, without bid and ask,
//                                      last traded 1 to 20 days back at the model's value then,
//                                      with the service's placeholder volatilities ("open",
//                                      the default: answers as during the session)
//       "faults": [ FAULT... ]
//     }
//   }
// }
// FAULT: {"request": "cookie" | "crumb" | "consent" | "price" | "closes" | "expirations" |
//                     "chain",
//         "kind": "unauthorized" | "throttle" | "error" | "html_404" | "malformed" | "slow" |
//                 "drop" | "drip" | "body",
//         "times": 1 (how many requests it hits; absent: all), "status": 503 (error, body),
//         "retry_after": 2 (throttle), "delay_ms": 500 (slow; drip: between bytes; any other
//         kind answers after that delay too), "body": "..." (body),
//         "expiration": 300 (chain: only this one)}
// The cookie page sets its cookie on every answer but those of "throttle" and "body", which
// answer with nothing but their own status, headers and body.
// A symbol that is not listed is unknown: the chart answers its JSON "Not Found".
namespace fake_market {

enum class RequestKind { cookie, crumb, consent, price, closes, expirations, chain, other };
std::string_view kind_name(RequestKind kind);

struct Fault {
  RequestKind request = RequestKind::other;
  std::string kind;
  int status = 0;
  std::optional<int> retry_after;
  int delay_ms = 0;
  std::string body;
  std::optional<int> times;
  std::optional<nlohmann::json> expiration;
};

struct ChainModel {
  double first_strike = 0.0;
  double last_strike = 0.0;
  double step = 1.0;
  double implied_volatility = 0.3;
  int repeat = 1;
};

struct SymbolScenario {
  std::optional<double> price;
  nlohmann::json closes = nlohmann::json::array();
  std::vector<nlohmann::json> expirations;
  std::vector<std::pair<nlohmann::json, nlohmann::json>> chains;  // (offset or date, rows)
  std::optional<ChainModel> chain_model;
  int listed_hour = 0;
  bool closed_session = false;
  std::vector<Fault> faults;
};

struct Scenario {
  std::map<std::string, SymbolScenario> symbols;
  std::vector<Fault> faults;
  std::optional<std::string> crumb;
  std::string session = "cookie";
};

// Throws std::runtime_error naming what is wrong.
Scenario parse_scenario(std::string_view json_text);
Scenario load_scenario_file(const std::string& path);

// A day offset (number) or a "YYYY-MM-DD" text as a date; nothing for anything else.
std::optional<leap::Date> resolve_date(const nlohmann::json& entry, leap::Date today);

}  // namespace fake_market

#endif  // LEAP_TESTS_FAKE_SERVER_SCENARIO_HPP

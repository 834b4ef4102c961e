/*
 * Turns scenario JSON into the structs that the answers are built from, and checks it on the way.
 * Loading a file reads its text and hands it to the parser, which reads the global settings and
 * faults and then each symbol with its own faults. Bad input ends in a std::runtime_error.
 * Expirations and chain keys stay raw JSON at this stage; resolve_date turns them into dates
 * later, when the caller supplies today.
 */
#include "scenario.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fake_market {
namespace {

using nlohmann::json;

// Inverts kind_name by trying the listed kinds, so a new kind has to be added here as well as in
// the switch. RequestKind::other is left out, which makes a fault for "other" an error.
RequestKind request_kind(const std::string& name) {
  for (auto kind :
       {RequestKind::cookie, RequestKind::crumb, RequestKind::consent, RequestKind::price,
        RequestKind::closes, RequestKind::expirations, RequestKind::chain}) {
    if (kind_name(kind) == name) return kind;
  }
  throw std::runtime_error("unknown request kind in a fault: " + name);
}

Fault read_fault(const json& entry) {
  static const std::vector<std::string> kKinds = {
      "unauthorized", "throttle", "error", "html_404", "malformed", "slow", "drop", "drip", "body"};
  Fault fault;
  // request and kind are mandatory: at() throws a JSON exception if one is absent, and
  // parse_scenario rewords it. The remaining fields have defaults or stay empty.
  fault.request = request_kind(entry.at("request").get<std::string>());
  fault.kind = entry.at("kind").get<std::string>();
  if (std::find(kKinds.begin(), kKinds.end(), fault.kind) == kKinds.end()) {
    throw std::runtime_error("unknown fault kind: " + fault.kind);
  }
  // A "body" fault replaces the content of an answer and so defaults to 200; the other kinds
  // default to 500.
  fault.status = entry.value("status", fault.kind == "body" ? 200 : 500);
  if (entry.contains("retry_after")) fault.retry_after = entry["retry_after"].get<int>();
  fault.delay_ms = entry.value("delay_ms", 0);
  fault.body = entry.value("body", std::string());
  // Left empty when absent, since no limit is different from a limit of 0.
  if (entry.contains("times")) fault.times = entry["times"].get<int>();
  if (entry.contains("expiration")) fault.expiration = entry["expiration"];
  return fault;
}

std::vector<Fault> read_faults(const json& owner) {
  std::vector<Fault> faults;
  if (owner.contains("faults")) {
    for (const auto& entry : owner["faults"]) faults.push_back(read_fault(entry));
  }
  return faults;
}

SymbolScenario read_symbol(const json& entry) {
  SymbolScenario symbol;
  // A null price passes the first test and fails the second, so it counts as no price instead of
  // throwing.
  if (entry.contains("price") && entry["price"].is_number()) {
    symbol.price = entry["price"].get<double>();
  }
  if (entry.contains("closes")) symbol.closes = entry["closes"];
  if (entry.contains("expirations")) {
    for (const auto& expiration : entry["expirations"]) symbol.expirations.push_back(expiration);
  }
  if (entry.contains("chains")) {
    // Object keys are text, so an offset arrives as "300" and not as a number. The JSON library
    // iterates them in sorted order, not file order; if "2027-01-15" and "300" mean the same day,
    // the former comes first and is the one used.
    for (const auto& [key, rows] : entry["chains"].items()) symbol.chains.emplace_back(key, rows);
  }
  if (entry.contains("chain_model")) {
    const auto& model = entry["chain_model"];
    const auto& strikes = model.at("strikes");
    // The strikes are first, last and step, as in [50, 300, 5]; a shorter array makes at() throw.
    symbol.chain_model =
        ChainModel{strikes.at(0).get<double>(), strikes.at(1).get<double>(),
                   strikes.at(2).get<double>(), model.value("iv", 0.3), model.value("repeat", 1)};
    // The loop over strikes in generated_rows advances by this step and would never end with 0.
    if (!(symbol.chain_model->step > 0)) throw std::runtime_error("chain_model step must be > 0");
    if (symbol.chain_model->repeat < 1) throw std::runtime_error("chain_model repeat must be > 0");
  }
  symbol.listed_hour = entry.value("listed_hour", 0);
  // Keeps the listed time within the UTC day of the expiration.
  if (symbol.listed_hour < 0 || symbol.listed_hour > 23) {
    throw std::runtime_error("listed_hour must be from 0 to 23");
  }
  if (entry.contains("session")) {
    const auto session = entry["session"].get<std::string>();
    if (session != "open" && session != "closed") {
      throw std::runtime_error("a symbol's session must be \"open\" or \"closed\": " + session);
    }
    symbol.closed_session = session == "closed";
  }
  symbol.faults = read_faults(entry);
  return symbol;
}

}  // namespace

// The views point to string literals, so they stay valid for the whole run.
std::string_view kind_name(RequestKind kind) {
  switch (kind) {
    case RequestKind::cookie:
      return "cookie";
    case RequestKind::crumb:
      return "crumb";
    case RequestKind::consent:
      return "consent";
    case RequestKind::price:
      return "price";
    case RequestKind::closes:
      return "closes";
    case RequestKind::expirations:
      return "expirations";
    case RequestKind::chain:
      return "chain";
    case RequestKind::other:
      break;
  }
  return "other";
}

Scenario parse_scenario(std::string_view json_text) {
  try {
    const json document = json::parse(json_text);
    Scenario scenario;
    if (document.contains("crumb")) scenario.crumb = document["crumb"].get<std::string>();
    if (document.contains("session")) {
      scenario.session = document["session"].get<std::string>();
      if (scenario.session != "cookie" && scenario.session != "consent" &&
          scenario.session != "cookie_refused") {
        throw std::runtime_error("unknown session mode: " + scenario.session);
      }
    }
    scenario.faults = read_faults(document);
    if (document.contains("symbols")) {
      for (const auto& [name, entry] : document["symbols"].items()) {
        scenario.symbols.emplace(name, read_symbol(entry));
      }
    }
    return scenario;
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("scenario: ") + e.what());
  }
}

Scenario load_scenario_file(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read the scenario file " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return parse_scenario(text.str());
}

std::optional<leap::Date> resolve_date(const json& entry, leap::Date today) {
  if (entry.is_number_integer()) return leap::add_days(today, entry.get<int>());
  if (!entry.is_string()) return std::nullopt;
  const auto text = entry.get<std::string>();
  if (auto date = leap::parse_date(text)) return date;
  int offset = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return leap::add_days(today, offset);
}

}  // namespace fake_market

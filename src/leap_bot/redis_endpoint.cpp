/*
 * Takes a Redis URL apart into host, port, database and password, or returns a text that says
 * which part is wrong. Parsing works from the outside in: the scheme, the credentials, the
 * database after the slash, and last the host and port that remain. Parts the URL leaves out keep
 * the values a fresh RedisEndpoint starts with. The endpoint is handed out only when every check
 * has passed, so a half-filled one never reaches the caller.
 */
#include "leap_bot/redis_endpoint.hpp"

#include <algorithm>
#include <charconv>

namespace leap_bot {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only: from_chars alone would take "-0" or "+1".
bool parse_number(std::string_view text, int low, int high, int& number) {
  // Five digits are enough for 65535 and cannot overflow an int. Leading zeros pass, so "007"
  // gives 7.
  if (!all_digits(text) || text.size() > 5) return false;
  int value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  // Written only on success: a refused text leaves the caller's number as it was.
  number = value;
  return true;
}

}  // namespace

// Leaves the password out. The brackets that parsing removed are put back, so host "::1" with port
// 6379 and database 0 reads "[::1]:6379/0".
std::string RedisEndpoint::describe() const {
  const bool bracketed = host.find(':') != std::string::npos;
  return (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/" +
         std::to_string(database);
}

std::variant<RedisEndpoint, RedisUrlError> parse_redis_url(std::string_view url) {
  constexpr std::string_view scheme = "redis://";
  if (!url.starts_with(scheme)) {
    return RedisUrlError{"it must start with redis:// (TLS is not supported: keep Redis local)"};
  }
  std::string_view rest = url.substr(scheme.size());
  RedisEndpoint endpoint;

  // The password may hold '@' itself: the last one ends it.
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    const std::string_view credentials = rest.substr(0, at);
    if (!credentials.starts_with(':')) {
      return RedisUrlError{"a user name is not supported: write redis://:password@host:port/db"};
    }
    // Taken byte for byte, without percent decoding: "%40" stays three characters. As the
    // credentials are cut off before the search for '/', a password may hold a slash too.
    endpoint.password = std::string(credentials.substr(1));
    if (endpoint.password.empty()) return RedisUrlError{"the password after ':' is empty"};
    if (std::any_of(endpoint.password.begin(), endpoint.password.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
      return RedisUrlError{"the password holds a control character"};
    }
    rest = rest.substr(at + 1);
  }

  std::string_view address = rest;
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    address = rest.substr(0, slash);
    const std::string_view database = rest.substr(slash + 1);
    // A bare trailing slash counts as no database given, and the default stays.
    if (!database.empty() && !parse_number(database, 0, 15, endpoint.database)) {
      return RedisUrlError{"the database after '/' must be a number from 0 to 15"};
    }
  }

  std::string_view host = address;
  std::string_view port;
  if (address.starts_with('[')) {
    const auto close = address.find(']');
    // A closing bracket at index 1 means "[]", an address with nothing in it.
    if (close == std::string_view::npos || close == 1) {
      return RedisUrlError{"an IPv6 address needs its closing bracket, as in redis://[::1]:6379"};
    }
    // For "[::1]:6379" the bracket closes at index 4, so three characters from index 1 are the
    // host.
    host = address.substr(1, close - 1);
    const std::string_view after = address.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return RedisUrlError{"a ':' and the port follow the ']'"};
      port = after.substr(1);
      if (port.empty()) return RedisUrlError{"the port after ':' is empty"};
    }
  } else if (const auto colon = address.find(':'); colon != std::string_view::npos) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    // A second colon means an IPv6 address without brackets. Checked before the empty host, so
    // "::1" gets the hint about brackets.
    if (port.find(':') != std::string_view::npos) {
      return RedisUrlError{"an IPv6 address needs brackets, as in redis://[::1]:6379"};
    }
    if (port.empty()) return RedisUrlError{"the port after ':' is empty"};
  }
  if (host.empty()) return RedisUrlError{"it names no host, as in redis://127.0.0.1:6379/0"};
  // '?' and '#' are refused because a query or fragment is not split off and would end up in the
  // host. The cast keeps bytes from 0x80 up from comparing as negative and so as control
  // characters.
  if (std::any_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '?' || c == '#';
      })) {
    return RedisUrlError{"the host holds a character no host name has"};
  }
  // The port is empty here only when no colon was written; the default then stays.
  if (!port.empty() && !parse_number(port, 1, 65535, endpoint.port)) {
    return RedisUrlError{"the port must be a number from 1 to 65535"};
  }
  endpoint.host = std::string(host);
  return endpoint;
}

}  // namespace leap_bot

// The consent road as the network drives it: header blocks of successive answers (one per
// redirect), then the page with the form. What the code sends back must stay a clean header on
// the service's hosts, whatever came in.
//
// Input: the first byte picks where the road starts; the rest is split at blank lines ("\n\n")
// into header blocks, the last part being the page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.hpp"
#include "leap_detail/yahoo/consent_form.hpp"
#include "leap_detail/yahoo/curl_transport.hpp"
#include "leap_detail/yahoo/header_reader.hpp"

namespace {

using leap_fuzz::require;

constexpr std::string_view kStarts[] = {
    "https://guce.yahoo.com/consent",
    "https://finance.yahoo.com/",
    "http://127.0.0.1:8765/consent",  // a local test server
    "https://guce.yahoo.com/a/consent?b=/c",
};

bool is_clean_header_value(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

struct Origin {
  std::string scheme;
  std::string authority;  // host and port, lower case
};

// A plain reading of an absolute URL, as a client would: the authority ends at the first of
// "/?#\" (browsers read a backslash as a slash).
std::optional<Origin> origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  Origin origin{lowered(url.substr(0, scheme_end)), {}};
  const auto start = scheme_end + 3;
  const auto end = std::min(url.find_first_of("/?#\\", start), url.size());
  origin.authority = lowered(url.substr(start, end - start));
  return origin;
}

bool on_yahoo(std::string_view authority) {
  const std::string_view host = authority.substr(0, authority.find(':'));
  for (const char c : host) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  }
  return host == "yahoo.com" || host.ends_with(".yahoo.com");
}

void check_redirect(std::string_view from, std::string_view to) {
  for (const char c : to) {
    require(static_cast<unsigned char>(c) > 0x20 && c != 0x7F, "a redirect URL has no blank");
  }
  const auto origin = origin_of(to);
  require(origin.has_value(), "a redirect leads to an absolute URL");
  require(origin->scheme == "http" || origin->scheme == "https", "a redirect stays http(s)");
  require(origin->authority.find('@') == std::string::npos, "a redirect names no user");
  const auto before = origin_of(from);
  require(origin->authority == before->authority || on_yahoo(origin->authority),
          "a redirect stays on the service's hosts");
  require(before->scheme != "https" || origin->scheme == "https",
          "a redirect never leaves https for http");
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool is_url_encoded(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
      i += 2;
    } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~')) {
      return false;
    }
  }
  return true;
}

// What a server's HTML encoder makes of a form value.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void check_form(std::string_view page) {
  for (const char* name : {"csrfToken", "sessionId"}) {
    const auto value = leap::yahoo::input_value(page, name);
    if (!value) continue;
    require(value->size() <= page.size(), "a form value comes from the page");
    // It goes out in the query and the posted form.
    require(is_url_encoded(leap::yahoo::CurlTransport::escape(*value)),
            "a form value goes out percent-encoded");
  }
  // Any token the server puts in a form, escaped as HTML, reads back as it was.
  const std::string_view token = page.substr(0, std::min<std::size_t>(page.size(), 64));
  const std::string built =
      "<html><body><form method=\"post\"><INPUT type=\"hidden\" "
      "name=\"csrfToken\" value=\"" +
      html_escaped(token) + "\"><input value='" + html_escaped(token) +
      "' type=hidden name=sessionId /></form></body></html>";
  require(leap::yahoo::input_value(built, "csrfToken") == token,
          "a double-quoted value reads back");
  require(leap::yahoo::input_value(built, "sessionid") == token,
          "a single-quoted value reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string url(kStarts[data[0] % std::size(kStarts)]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const auto blank = rest.find("\n\n", at);
    if (blank == std::string_view::npos) {
      parts.push_back(rest.substr(at));
      break;
    }
    parts.push_back(rest.substr(at, blank + 1 - at));
    at = blank + 2;
  }

  leap::yahoo::CookieJar jar;
  for (std::size_t hop = 0; hop + 1 < parts.size() && hop < 8; ++hop) {
    leap::yahoo::HttpAnswer answer;
    std::string_view block = parts[hop];
    // libcurl hands over one line at a time, its line end included.
    while (!block.empty()) {
      const auto end = std::min(block.find('\n'), block.size() - 1) + 1;
      leap::yahoo::read_header(block.substr(0, end), answer);
      block.remove_prefix(end);
    }
    std::string joined;
    for (const auto& pair : answer.cookies) {
      require(pair.find('=') != std::string::npos, "a kept cookie is a pair");
      require(pair.find(';') == std::string::npos, "a kept cookie has no attributes");
      joined += (joined.empty() ? "" : "; ") + pair;
    }
    require(is_clean_header_value(joined), "the cookie host's cookies make a clean header");
    jar.add(answer.cookies);
    require(is_clean_header_value(jar.header()), "the jar makes a clean Cookie header");

    if (answer.location.empty()) continue;
    // A refused redirect ends the road.
    const auto next = leap::yahoo::resolve_location(url, answer.location);
    if (!next) break;
    check_redirect(url, *next);
    url = *next;
  }
  check_form(parts.back());
  return 0;
}

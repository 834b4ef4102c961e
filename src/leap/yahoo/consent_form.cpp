/*
 * Pulls the value of a named input out of an HTML page, decides whether a redirect may be
 * followed, and keeps cookies for a request header. The page scan hands the text of a tag to the
 * attribute parser and decodes entities in the one value it returns. A redirect is first joined to
 * the URL it came from and then judged by origin, so relative and absolute locations pass the same
 * tests. The cookie jar alone remembers anything between calls.
 */
#include "leap_detail/yahoo/consent_form.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace leap::yahoo {
namespace {

bool equal_no_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The attributes of one tag's text (between "<input" and ">"), names in lower case.
std::map<std::string, std::string> attributes(std::string_view tag) {
  std::map<std::string, std::string> found;
  std::size_t i = 0;
  // One round reads one attribute: the name, then a value if an equals sign follows. The text `
  // name="a" checked` gives name with the value a, and checked with an empty value.
  while (i < tag.size()) {
    while (i < tag.size() && (is_space(tag[i]) || tag[i] == '/')) ++i;
    const std::size_t name_start = i;
    while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
    std::string name(tag.substr(name_start, i - name_start));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    while (i < tag.size() && is_space(tag[i])) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && is_space(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        const char quote = tag[i++];
        const std::size_t end = tag.find(quote, i);
        const std::size_t stop = end == std::string_view::npos ? tag.size() : end;
        value = tag.substr(i, stop - i);
        // Without a closing quote the value runs to the end of the tag and i lands one past it, so
        // the tests here must stay i < tag.size() and not become i != tag.size().
        i = stop + 1;
      } else {
        // An unquoted value ends at a blank and not at a slash, so value=a/b is read whole.
        const std::size_t start = i;
        while (i < tag.size() && !is_space(tag[i])) ++i;
        value = tag.substr(start, i - start);
      }
    }
    // A stray equals sign, or blanks and slashes at the end of the tag, leave no name; whatever
    // value was read is dropped.
    if (name.empty()) {
      ++i;
    } else {
      // emplace leaves an existing entry alone, so the first of two attributes with the same name
      // counts, as in HTML.
      found.emplace(std::move(name), std::move(value));
    }
  }
  return found;
}

// The few entities a token could hold, each read once, in a single pass: replacing them one
// by one in place took time in the square of a page full of them.
std::string decode_entities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&quot;", '"'}, {"&#39;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto entity =
        std::find_if(std::begin(kEntities), std::end(kEntities),
                     [&](const auto& known) { return text.substr(i).starts_with(known.first); });
    if (entity == std::end(kEntities)) {
      decoded += text[i++];
    } else {
      decoded += entity->second;
      // Moving past the whole entity keeps its result from being decoded again: "&amp;lt;" becomes
      // "&lt;" and not "<".
      i += entity->first.size();
    }
  }
  return decoded;
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_no_case(text.substr(0, prefix.size()), prefix);
}

// Where the Location leads, before any judgement of the place.
std::string joined_location(std::string_view from, std::string_view location) {
  if (starts_with_no_case(location, "http://") || starts_with_no_case(location, "https://")) {
    return std::string(location);
  }
  const std::size_t scheme_end = from.find("://");
  const std::size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::size_t path_start = std::min(from.find('/', host_start), from.size());
  if (location.starts_with("/"))
    return std::string(from.substr(0, path_start)) + std::string(location);
  // The query is cut off before the last slash is sought, as a slash inside it is no folder. From
  // the path /x/y?u=/z the location b leads to /x/b.
  const std::string_view path = from.substr(0, std::min(from.find('?'), from.size()));
  const std::size_t last_slash = path.rfind('/');
  // A last slash before path_start belongs to the "://", so the URL has no path and a slash must
  // be added after the host.
  if (last_slash == std::string_view::npos || last_slash < path_start) {
    return std::string(from.substr(0, path_start)) + "/" + std::string(location);
  }
  return std::string(path.substr(0, last_slash + 1)) + std::string(location);
}

struct Origin {
  bool secure = false;
  std::string authority;  // host and port, lower case
};

// The scheme and authority of an http(s) URL; nothing for another scheme or for user
// information in it ("https://yahoo.com@elsewhere/" leads elsewhere). The authority ends
// where a browser ends it, a backslash included.
std::optional<Origin> origin_of(std::string_view url) {
  Origin origin;
  std::size_t start = 0;
  if (starts_with_no_case(url, "https://")) {
    origin.secure = true;
    start = 8;
  } else if (starts_with_no_case(url, "http://")) {
    start = 7;
  } else {
    return std::nullopt;
  }
  const std::size_t end = std::min(url.find_first_of("/?#\\", start), url.size());
  origin.authority = url.substr(start, end - start);
  if (origin.authority.find('@') != std::string::npos) return std::nullopt;
  std::transform(origin.authority.begin(), origin.authority.end(), origin.authority.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

// The service's own hosts (every one it names is under yahoo.com), a port allowed.
bool on_yahoo(std::string_view authority) {
  const std::string_view host = authority.substr(0, authority.find(':'));
  // Capitals fail this test, so the authority must already be in lower case, as origin_of leaves
  // it.
  const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  });
  // The dot in the suffix keeps out a longer name that merely ends in the same letters.
  return plain && (host == "yahoo.com" || host.ends_with(".yahoo.com"));
}

// No blank or control byte: libcurl would refuse the URL, and none may reach a request line.
bool is_clean_url(std::string_view url) {
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

}  // namespace

// Gives the value of the first input with this name, compared without regard to case. An input
// that has no value attribute gives an empty text, while a page without such an input gives
// nothing, so a caller can tell the two apart.
std::optional<std::string> input_value(std::string_view html, std::string_view name) {
  constexpr std::string_view kInput = "<input";
  std::size_t at = 0;
  while (at + kInput.size() <= html.size()) {
    // The pattern is in lower case, so only the page's character needs folding.
    const auto start = std::search(
        html.begin() + static_cast<std::ptrdiff_t>(at), html.end(), kInput.begin(), kInput.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    if (start == html.end()) break;
    const std::size_t open = static_cast<std::size_t>(start - html.begin()) + kInput.size();
    const std::size_t close = html.find('>', open);
    const std::size_t end = close == std::string_view::npos ? html.size() : close;
    const auto found = attributes(html.substr(open, end - open));
    if (const auto named = found.find("name");
        named != found.end() && equal_no_case(named->second, name)) {
      const auto value = found.find("value");
      return decode_entities(value == found.end() ? std::string() : value->second);
    }
    // The search resumes where this tag ended; for an unclosed tag that is the end of the page,
    // which ends the loop.
    at = end;
  }
  return std::nullopt;
}

// Gives the full URL to follow, or nothing when either URL has no usable origin, the result holds
// a blank or control byte, the step would go from https to http, or it would reach another
// authority that is not a Yahoo host.
std::optional<std::string> resolve_location(std::string_view from, std::string_view location) {
  std::string resolved = joined_location(from, location);
  const auto before = origin_of(from);
  const auto after = origin_of(resolved);
  if (!before || !after || !is_clean_url(resolved)) return std::nullopt;
  if (before->secure && !after->secure) return std::nullopt;
  // The port is part of the authority, so the same host on another port counts as a change and
  // must pass on_yahoo.
  if (after->authority != before->authority && !on_yahoo(after->authority)) return std::nullopt;
  return resolved;
}

// Splits at the first equals sign, so a=b=c stores b=c under a. A later pair replaces an earlier
// one of the same name; a pair without a name or an equals sign is skipped.
void CookieJar::add(const std::vector<std::string>& pairs) {
  for (const auto& pair : pairs) {
    const auto equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    cookies_[pair.substr(0, equals)] = pair.substr(equals + 1);
  }
}

bool CookieJar::has(std::string_view name) const {
  return cookies_.find(name) != cookies_.end();
}

// An empty jar gives an empty text, for which CurlTransport::get sets no cookie option.
std::string CookieJar::header() const {
  std::string header;
  for (const auto& [name, value] : cookies_) {
    header += (header.empty() ? "" : "; ") + name + "=" + value;
  }
  return header;
}

}  // namespace leap::yahoo

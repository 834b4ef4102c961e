#ifndef LEAP_DETAIL_YAHOO_CONSENT_FORM_HPP
#define LEAP_DETAIL_YAHOO_CONSENT_FORM_HPP

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leap::yahoo {

// The value of the form input named `name` in an HTML page (<input ... name="x" value="y">),
// or nothing when the page has no such input.
std::optional<std::string> input_value(std::string_view html, std::string_view name);

// Where a redirect's Location leads from `from`: an absolute http(s) URL as it is, a path from
// the root on the same host, anything else beside the current path. Nothing when that place
// is off the service, since the jar's cookies go along: another host than `from`'s outside
// yahoo.com, https given up for http, user information, or a blank or control byte.
std::optional<std::string> resolve_location(std::string_view from, std::string_view location);

// The cookies collected along a road of several requests, sent on with each of them.
class CookieJar {
 public:
  void add(const std::vector<std::string>& pairs);  // "name=value"; a later value replaces
  bool has(std::string_view name) const;
  std::string header() const;  // "a=1; b=2", empty when there is none

 private:
  std::map<std::string, std::string, std::less<>> cookies_;
};

}  // namespace leap::yahoo

#endif  // LEAP_DETAIL_YAHOO_CONSENT_FORM_HPP

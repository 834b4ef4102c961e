#include "leap_detail/yahoo/header_reader.hpp"

#include <algorithm>
#include <cctype>

namespace leap::yahoo {
namespace {

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Control bytes have no place in a cookie (browsers drop such a cookie whole), and a CR, LF or
// NUL sent back in our Cookie header would end or split it. A tab is allowed, as browsers do.
bool holds_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

}  // namespace

void read_header(std::string_view line, HttpAnswer& answer) {
  if (starts_with_no_case(line, "HTTP/")) {
    answer.cookies.clear();
    answer.location.clear();
  }
  constexpr std::string_view kLocation = "location:";
  if (starts_with_no_case(line, kLocation)) answer.location = trim(line.substr(kLocation.size()));
  constexpr std::string_view kSetCookie = "set-cookie:";
  if (starts_with_no_case(line, kSetCookie)) {
    const std::string_view value = line.substr(kSetCookie.size());
    const auto pair = trim(value.substr(0, value.find(';')));
    if (pair.find('=') != std::string_view::npos && !holds_control_byte(pair)) {
      answer.cookies.emplace_back(pair);
    }
  }
}

}  // namespace leap::yahoo

#include "leap/messages.hpp"

namespace leap {

std::string no_leap_message(const std::string& symbol,
                            const std::vector<std::pair<std::string, int>>& kept) {
  if (kept.empty()) return "No future options are currently listed for $" + symbol + ".";
  const auto* longest = &kept.front();
  for (const auto& pair : kept) {
    if (pair.second > longest->second) longest = &pair;
  }
  return "No LEAP-length options currently listed for $" + symbol +
         ". Longest available: " + longest->first + " (" + std::to_string(longest->second) +
         " DTE).";
}

}  // namespace leap

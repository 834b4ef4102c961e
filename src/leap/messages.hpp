#ifndef LEAP_SRC_MESSAGES_HPP
#define LEAP_SRC_MESSAGES_HPP

#include <string>
#include <utility>
#include <vector>

namespace leap {

// The answer when no kept (future) expiration is a LEAP: names the longest one, the first of
// equally long ones in the given order, or says there is no future expiration at all.
std::string no_leap_message(const std::string& symbol,
                            const std::vector<std::pair<std::string, int>>& kept);

}  // namespace leap

#endif  // LEAP_SRC_MESSAGES_HPP

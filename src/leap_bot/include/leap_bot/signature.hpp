#ifndef LEAP_BOT_SIGNATURE_HPP
#define LEAP_BOT_SIGNATURE_HPP

#include <array>
#include <chrono>
#include <string_view>

namespace leap_bot {

// Discord signs the timestamp text followed by the raw body with the application's key.
enum class Verdict {
  accepted,
  missing,        // no signature or no timestamp header
  bad_signature,  // not 64 hex bytes, or not made with the key over these bytes
  stale,          // timestamp not a number, or more than five minutes from our clock
};

// How far a timestamp may be from our clock, either way: a replayed request is refused.
inline constexpr std::chrono::seconds TIMESTAMP_WINDOW{5 * 60};

class SignatureCheck {
 public:
  explicit SignatureCheck(const std::array<unsigned char, 32>& public_key);

  // Constant-time in the signature (libsodium). Nothing of the body is parsed.
  Verdict check(std::string_view signature_hex, std::string_view timestamp, std::string_view body,
                std::chrono::system_clock::time_point now) const;

 private:
  std::array<unsigned char, 32> key_;
};

}  // namespace leap_bot

#endif  // LEAP_BOT_SIGNATURE_HPP

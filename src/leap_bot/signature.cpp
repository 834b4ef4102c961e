/*
 * Decides whether a request was signed with the application's key and is recent. check() goes from
 * the cheapest test to the dearest: presence, hex form, signature, and last the timestamp, which
 * by then is known to be the signed one.
 */
#include "leap_bot/signature.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace leap_bot {

SignatureCheck::SignatureCheck(const std::array<unsigned char, 32>& public_key) : key_(public_key) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

Verdict SignatureCheck::check(std::string_view signature_hex, std::string_view timestamp,
                              std::string_view body,
                              std::chrono::system_clock::time_point now) const {
  if (signature_hex.empty() || timestamp.empty()) return Verdict::missing;

  std::array<unsigned char, crypto_sign_BYTES> signature{};
  std::size_t length = 0;
  // A signature of 64 bytes takes 128 hex digits. With no end pointer given, sodium_hex2bin fails
  // on any character that is not a hex digit.
  if (signature_hex.size() != 2 * signature.size() ||
      sodium_hex2bin(signature.data(), signature.size(), signature_hex.data(), signature_hex.size(),
                     nullptr, &length, nullptr) != 0 ||
      length != signature.size()) {
    return Verdict::bad_signature;
  }

  std::vector<unsigned char> message;
  message.reserve(timestamp.size() + body.size());
  message.insert(message.end(), timestamp.begin(), timestamp.end());
  message.insert(message.end(), body.begin(), body.end());
  if (crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key_.data()) !=
      0) {
    return Verdict::bad_signature;
  }

  // Checked after the signature, so that an unsigned request learns nothing about our clock.
  unsigned long long seconds = 0;
  const auto [end, error] =
      std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), seconds);
  // The whole text must be digits: "12x" stops early, "-5" is no unsigned number and an
  // overflowing one sets error, so each is stale.
  if (error != std::errc() || end != timestamp.data() + timestamp.size()) return Verdict::stale;
  const auto ours = static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
  // The smaller is taken from the larger because an unsigned difference below zero would wrap.
  // With our clock at 1000, 1300 is accepted and 1301 is stale.
  const unsigned long long apart = seconds > ours ? seconds - ours : ours - seconds;
  if (apart > static_cast<unsigned long long>(TIMESTAMP_WINDOW.count())) return Verdict::stale;
  return Verdict::accepted;
}

}  // namespace leap_bot

/*
 * Checks that `encode_answer` and `decode_answer` fit each other and the byte format between them.
 * Answers of several shapes go through both and must come back equal, one answer is compared with
 * its exact bytes, and damaged input must give no answer at all. The exact bytes matter because a
 * round trip alone would still pass if both functions changed the format together.
 */
#include "leap_bot/answer_codec.hpp"

#include <gtest/gtest.h>

#include <string>

namespace leap_bot {
namespace {

using namespace std::string_literals;

// Every byte value, as a PNG's bytes may hold any.
std::vector<std::uint8_t> all_bytes() {
  std::vector<std::uint8_t> bytes;
  // The counter is an int because a `uint8_t` would wrap before reaching 256 and never end the
  // loop.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

bool same(const Answer& a, const Answer& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Once both sides are known to agree on having an attachment, testing `a` alone is enough to
    // dereference both.
    if (a[i].content != b[i].content || a[i].attachment.has_value() != b[i].attachment.has_value())
      return false;
    if (a[i].attachment && (a[i].attachment->filename != b[i].attachment->filename ||
                            a[i].attachment->content_type != b[i].attachment->content_type ||
                            a[i].attachment->bytes != b[i].attachment->bytes)) {
      return false;
    }
  }
  return true;
}

TEST(AnswerCodec, RoundTripsTextsAndAttachments) {
  // An empty attachment must stay distinct from none, and 70,000 characters need a length wider
  // than 16 bits.
  const Answer answers[] = {
      {},
      {{"", std::nullopt}},
      {{"**AAPL** 2027-01-15 call 200: $31.40 ✓ — 12.3 % a year", std::nullopt}},
      {{"zero\0byte inside"s, std::nullopt}},
      {{"chart", Attachment{"leap.png", "image/png", all_bytes()}}},
      {{"one", std::nullopt},
       {"two", Attachment{"a.png", "image/png", {0x89, 'P', 'N', 'G'}}},
       {"", Attachment{"", "", {}}},
       {std::string(70'000, 'x'), std::nullopt}},
  };
  for (const auto& answer : answers) {
    const auto decoded = decode_answer(encode_answer(answer));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(same(*decoded, answer));
  }
}

TEST(AnswerCodec, WritesTheVersionThenLittleEndianLengths) {
  const Answer answer = {{"hi", Attachment{"a", "b", {0xff}}}, {"", std::nullopt}};
  // The `s` suffix applies to the whole joined literal and keeps its NUL bytes. "a" and "b" stand
  // in literals of their own because a hex escape would take them in as further digits.
  const std::string expected =
      "\x01"                // version
      "\x02\x00\x00\x00"    // two messages
      "\x02\x00\x00\x00hi"  // content
      "\x01"                // an attachment
      "\x01\x00\x00\x00"    // filename
      "a"
      "\x01\x00\x00\x00"  // content type
      "b"
      "\x01\x00\x00\x00\xff"  // bytes
      "\x00\x00\x00\x00"      // second content, empty
      "\x00"s;                // no attachment
  EXPECT_EQ(encode_answer(answer), expected);
}

TEST(AnswerCodec, RefusesBytesItCannotReadWhole) {
  const Answer answer = {{"text", Attachment{"leap.png", "image/png", all_bytes()}},
                         {"more", std::nullopt}};
  const auto bytes = encode_answer(answer);
  // Cut anywhere short of the end.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(decode_answer(std::string_view(bytes).substr(0, length)).has_value()) << length;
  }
  // Bytes left over after a complete answer are refused too.
  EXPECT_FALSE(decode_answer(bytes + "x").has_value());
  auto other_version = bytes;
  other_version[0] = 2;
  EXPECT_FALSE(decode_answer(other_version).has_value());
  auto bad_flag = encode_answer({{"t", std::nullopt}});
  // With no attachment, the last byte is the attachment flag, which may only be 0 or 1.
  bad_flag.back() = 2;
  EXPECT_FALSE(decode_answer(bad_flag).has_value());
  // A count far beyond the bytes there are.
  EXPECT_FALSE(decode_answer("\x01\xff\xff\xff\xff"s).has_value());
}

}  // namespace
}  // namespace leap_bot

/*
 * Turns an answer into one byte string and back. The layout is a version byte, the message count,
 * then for each message its content, a flag byte and, if the flag is 1, the attachment's three
 * fields. Counts and sizes take four bytes. encode_answer and decode_answer must change together,
 * and decoding yields nothing unless the whole input fits the layout.
 */
#include "leap_bot/answer_codec.hpp"

#include <cstdint>

namespace leap_bot {
namespace {

// Change it with the layout, so that bytes in another layout are rejected instead of misread.
constexpr char CODEC_VERSION = 1;

// Lowest byte first whatever the machine's own order: 300 is written as 44, 1, 0, 0.
void put_length(std::string& out, std::size_t length) {
  const auto value = static_cast<std::uint32_t>(length);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

template <typename Bytes>
void put_bytes(std::string& out, const Bytes& bytes) {
  put_length(out, bytes.size());
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Takes fields off the front of a view and returns false when too few bytes are left. It copies
// nothing, so the input must outlive the reader and the views it hands out.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool byte(char& value) {
    if (rest_.empty()) return false;
    value = rest_.front();
    rest_.remove_prefix(1);
    return true;
  }
  bool length(std::size_t& value) {
    if (rest_.size() < 4) return false;
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i) {
      // Without the step through unsigned char, a byte above 127 could be sign-extended and set
      // all the higher bits.
      number |= static_cast<std::uint32_t>(static_cast<unsigned char>(rest_[i])) << (8 * i);
    }
    rest_.remove_prefix(4);
    value = number;
    return true;
  }
  bool bytes(std::string_view& value) {
    std::size_t size = 0;
    if (!length(size) || size > rest_.size()) return false;
    value = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string encode_answer(const Answer& answer) {
  std::string out(1, CODEC_VERSION);
  put_length(out, answer.size());
  for (const auto& message : answer) {
    put_bytes(out, message.content);
    out.push_back(message.attachment ? 1 : 0);
    if (message.attachment) {
      put_bytes(out, message.attachment->filename);
      put_bytes(out, message.attachment->content_type);
      put_bytes(out, message.attachment->bytes);
    }
  }
  return out;
}

std::optional<Answer> decode_answer(std::string_view bytes) {
  Reader reader(bytes);
  char version = 0;
  std::size_t count = 0;
  if (!reader.byte(version) || version != CODEC_VERSION || !reader.length(count)) {
    return std::nullopt;
  }
  Answer answer;
  // The count is not used to reserve memory: a count larger than the data ends at the first read
  // that fails.
  for (std::size_t i = 0; i < count; ++i) {
    OutgoingMessage message;
    std::string_view content;
    char has_attachment = 0;
    if (!reader.bytes(content) || !reader.byte(has_attachment) || has_attachment > 1 ||
        has_attachment < 0) {
      return std::nullopt;
    }
    message.content = std::string(content);
    if (has_attachment == 1) {
      std::string_view filename, content_type, data;
      if (!reader.bytes(filename) || !reader.bytes(content_type) || !reader.bytes(data)) {
        return std::nullopt;
      }
      message.attachment = Attachment{std::string(filename), std::string(content_type),
                                      std::vector<std::uint8_t>(data.begin(), data.end())};
    }
    answer.push_back(std::move(message));
  }
  // Bytes left over mean that the input is not what encode_answer writes.
  if (!reader.done()) return std::nullopt;
  return answer;
}

}  // namespace leap_bot

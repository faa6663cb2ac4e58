#ifndef QUILLORYCL_PLATFORM_UTF8_SEQUENCE_H_
#define QUILLORYCL_PLATFORM_UTF8_SEQUENCE_H_

// The shape of UTF-8 sequences, for the code that scans text byte by byte
// before (or instead of) decoding it. Internal to the platform layer.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillory {

/// The high bit of each byte of a 64-bit word: a word of eight bytes that
/// has none of them set holds ASCII alone.
inline constexpr uint64_t kHighBits = 0x8080808080808080ULL;

/// True when `byte` continues a multi-byte sequence (0x80-0xBF).
constexpr bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// What the first byte of a UTF-8 sequence says of the sequence.
struct Utf8Lead {
  /// The sequence's length in bytes, 2 to 4; 0 for a byte that begins no
  /// multi-byte sequence (ASCII, a continuation byte, 0xC0, 0xC1, 0xF5 and
  /// above).
  size_t length = 0;
  /// The range of the second byte: narrower than 0x80-0xBF after 0xE0 and
  /// 0xF0 (no overlong forms), 0xED (no surrogates) and 0xF4 (nothing above
  /// U+10FFFF).
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};

/// What the byte `first` says of the sequence it begins.
constexpr Utf8Lead utf8Lead(unsigned char first) {
  if (first >= 0xC2 && first <= 0xDF) return {2};
  if (first >= 0xE0 && first <= 0xEF)
    return {3, static_cast<unsigned char>(first == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(first == 0xED ? 0x9F : 0xBF)};
  if (first >= 0xF0 && first <= 0xF4)
    return {4, static_cast<unsigned char>(first == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(first == 0xF4 ? 0x8F : 0xBF)};
  return {};
}

/// The number of bytes from `offset` of `text` (which must be inside it) that
/// begin a well-formed multi-byte sequence, at most its length: the whole
/// sequence when it is well-formed, else its maximal subpart (the longest
/// prefix of some well-formed sequence, 0 for a byte that begins none).
inline size_t utf8PrefixLength(std::string_view text, size_t offset) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + offset;
  const Utf8Lead lead = utf8Lead(bytes[0]);
  const size_t available = text.size() - offset;
  size_t length = lead.length == 0 ? 0 : 1;
  while (length < lead.length && length < available) {
    const unsigned char low = length == 1 ? lead.secondLow : 0x80;
    const unsigned char high = length == 1 ? lead.secondHigh : 0xBF;
    if (bytes[length] < low || bytes[length] > high) break;
    ++length;
  }
  return length;
}

/// The length of the well-formed multi-byte UTF-8 sequence at `offset` of
/// `text`; 0 when the bytes there are ill-formed or ASCII.
inline size_t wellFormedLength(std::string_view text, size_t offset) {
  const size_t length = utf8PrefixLength(text, offset);
  return length == utf8Lead(static_cast<unsigned char>(text[offset])).length ? length : 0;
}

/// The length of the maximal subpart of the ill-formed sequence at `offset`
/// of `text`, at least 1: what one U+FFFD replaces.
inline size_t illFormedLength(std::string_view text, size_t offset) {
  const size_t length = utf8PrefixLength(text, offset);
  return length == 0 ? 1 : length;
}

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_UTF8_SEQUENCE_H_

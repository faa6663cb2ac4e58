#include "platform/printable_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/utf8_sequence.h"

namespace quillory {
namespace {

constexpr size_t kNone = std::string_view::npos;

/// Sixteen bytes, compared all at once by the compiler's vector operations.
using Block = unsigned char __attribute__((vector_size(16)));

/// The high bit of each of the sixteen bytes at `bytes` that is a candidate:
/// below 0x20 but a tab, DEL, or 0x80-0x9F. Every control character holds
/// one; most texts hold few of them (the last kind also continues some other
/// characters). As two words of eight bytes each, in memory order.
void markCandidates(const char* bytes, uint64_t (&marked)[2]) {
  Block block;
  std::memcpy(&block, bytes, sizeof block);
  // Each comparison gives 0xFF for a byte that meets it, else 0.
  const auto candidates =
      ((block < 0x20) & (block != '\t')) | (block == 0x7F) | ((block & 0xE0) == 0x80);
  static_assert(sizeof candidates == sizeof marked);
  std::memcpy(marked, &candidates, sizeof marked);
  marked[0] &= kHighBits;
  marked[1] &= kHighBits;
}

/// The index in memory order of the first byte whose high bit `marked` has.
size_t firstMarkedByte(uint64_t marked) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<size_t>(std::countr_zero(marked)) / 8;
  else
    return static_cast<size_t>(std::countl_zero(marked)) / 8;
}

/// `marked` without the high bits of its first `count` bytes in memory order.
uint64_t marksFrom(uint64_t marked, size_t count) {
  if (count >= sizeof marked) return 0;
  if constexpr (std::endian::native == std::endian::little)
    return marked & (~uint64_t{0} << (8 * count));
  else
    return marked & (~uint64_t{0} >> (8 * count));
}

/// Where the character that holds the byte at `offset` of `text` starts: the
/// nearest lead byte at most three bytes back over continuation bytes, not
/// before `from` (a character start); `offset` itself when there is none,
/// as then its byte belongs to no well-formed sequence.
size_t characterStart(std::string_view text, size_t from, size_t offset) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t start = offset;
  while (start > from && offset - start < 3 && isUtf8Continuation(bytes[start])) --start;
  return isUtf8Continuation(bytes[start]) ? offset : start;
}

/// The quick answer for most bytes 0x80-0x9F of most texts: true when the
/// byte at `offset` is a continuation byte that ends a well-formed character
/// of two or three bytes, no C1 code point, starting at or after `from`.
/// False when unsure.
bool endsUsualCharacter(std::string_view text, size_t from, size_t offset) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  if (bytes[offset] < 0x80 || offset < from + 1) return false;
  const unsigned char previous = bytes[offset - 1];
  if (previous >= 0xC3 && previous <= 0xDF) return true;
  if (offset < from + 2 || !isUtf8Continuation(previous)) return false;
  // Leads of three bytes that take any continuation byte second.
  const unsigned char lead = bytes[offset - 2];
  return lead >= 0xE1 && lead <= 0xEF && lead != 0xED;
}

/// Looks for a control character a character at a time from `start`, a
/// character start, through the character that holds the byte at `through`.
/// Returns its offset, with its length in bytes in `length` (1, or 2 for a
/// C1 code point), or kNone; `end` is set to where the look ended.
size_t controlAmongCharacters(std::string_view text, size_t start, size_t through, size_t& end,
                              size_t& length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = start;
  while (i <= through) {
    const unsigned char byte = bytes[i];
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
        length = 1;
        return i;
      }
      ++i;
    } else if (const size_t sequence = wellFormedLength(text, i); sequence > 0) {
      if (byte == 0xC2 && bytes[i + 1] <= 0x9F) {
        length = 2;  // a C1 code point
        return i;
      }
      i += sequence;
    } else if (byte <= 0x9F) {
      length = 1;  // a stray byte
      return i;
    } else {
      ++i;  // another ill-formed byte, kept
    }
  }
  end = i;
  return kNone;
}

/// The offset of the first control character of `text` at or after `from`,
/// a character start, with its length in bytes in `length`; kNone when there
/// is none. Only the characters that hold candidate bytes (markCandidates)
/// are decoded.
size_t findControl(std::string_view text, size_t from, size_t& length) {
  // Where the characters looked at so far end; a character start.
  size_t looked = from;
  // The control character that holds the candidate byte at `offset`, if any.
  auto controlHolding = [&](size_t offset) {
    if (offset < looked || endsUsualCharacter(text, looked, offset)) return kNone;
    return controlAmongCharacters(text, characterStart(text, looked, offset), offset, looked,
                                  length);
  };
  for (size_t block = from; block < text.size(); block += sizeof(Block)) {
    uint64_t words[2];
    if (block + sizeof(Block) <= text.size()) {
      markCandidates(text.data() + block, words);
    } else {
      // The last bytes, filled up with blanks.
      char rest[sizeof(Block)];
      std::memset(rest, ' ', sizeof rest);
      std::memcpy(rest, text.data() + block, text.size() - block);
      markCandidates(rest, words);
    }
    if ((words[0] | words[1]) == 0) continue;
    for (size_t half = 0; half < 2; ++half) {
      const size_t word = block + half * sizeof(uint64_t);
      for (uint64_t marked = words[half]; marked != 0;) {
        const size_t byte = firstMarkedByte(marked);
        if (const size_t control = controlHolding(word + byte); control != kNone) return control;
        // On past this byte and the characters looked at.
        marked = marksFrom(marked, std::max(word + byte + 1, looked) - word);
      }
    }
  }
  return kNone;
}

/// Appends the escape of the control character `control`: one C0, DEL or
/// stray byte as "\xhh", or a C1 code point (C2 80..C2 9F) as "\u00hh".
void appendEscape(std::string& out, std::string_view control) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The code point of C2 80..C2 9F is its second byte.
  const auto value = static_cast<unsigned char>(control.back());
  out.append(control.size() == 1 ? "\\x" : "\\u00");
  out.push_back(kHex[value >> 4]);
  out.push_back(kHex[value & 0x0F]);
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  appendPrintableText(printable, text);
  return printable;
}

void appendReplacingControlCharacters(std::string& out, std::string_view text,
                                      ControlCharacterStandIn standIn) {
  size_t done = 0;
  size_t length = 0;
  for (size_t at = findControl(text, 0, length); at != kNone;
       at = findControl(text, done, length)) {
    out.append(text.substr(done, at - done));
    standIn(out, text.substr(at, length));
    done = at + length;
  }
  out.append(text.substr(done));
}

void appendPrintableText(std::string& out, std::string_view text) {
  appendReplacingControlCharacters(out, text, appendEscape);
}

}  // namespace quillory

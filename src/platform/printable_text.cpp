#include "platform/printable_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillory {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr size_t kNone = std::string_view::npos;

/// False only when each of the eight bytes of `word` is printable ASCII
/// (0x20-0x7E): a byte below 0x20 (a tab too), DEL or a byte from 0x80 up
/// makes it true.
bool mayHoldControl(uint64_t word) {
  // The lowest byte below 0x20 borrows and sets its high bit; the lowest DEL
  // becomes zero, borrows and sets its high bit. Anything else that sets a
  // high bit lies above such a byte or is itself 0x80 and up.
  const uint64_t belowBlank = word - kOnes * 0x20;
  const uint64_t isDelete = (word ^ (kOnes * 0x7F)) - kOnes;
  return ((word | belowBlank | isDelete) & kHighBits) != 0;
}

bool isC0OrDelete(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

/// The offset of the first control character of `text` at or after `from`,
/// with its length in bytes in `length` (1, or 2 for a C1 code point); kNone
/// when there is none.
size_t findControl(std::string_view text, size_t from, size_t& length) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const size_t size = text.size();
  size_t i = from;
  while (i < size) {
    if (i + sizeof(uint64_t) <= size) {
      uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if (!mayHoldControl(word)) {
        i += sizeof word;
        continue;
      }
    }
    // Byte by byte (code point by code point) through the word that may hold
    // a control character.
    const size_t wordEnd = std::min(i + sizeof(uint64_t), size);
    while (i < wordEnd) {
      const unsigned char byte = bytes[i];
      if (byte < 0x80) {
        if (isC0OrDelete(byte)) {
          length = 1;
          return i;
        }
        ++i;
        continue;
      }
      utf8proc_int32_t codepoint;
      const utf8proc_ssize_t decoded =
          utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(size - i), &codepoint);
      if (decoded > 0) {
        // A lead byte from 0x80 up decodes to U+0080 or above.
        if (codepoint <= 0x9F) {
          length = static_cast<size_t>(decoded);
          return i;
        }
        i += static_cast<size_t>(decoded);
      } else {
        if (byte <= 0x9F) {
          length = 1;
          return i;
        }
        ++i;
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

void appendPrintableText(std::string& out, std::string_view text) {
  size_t done = 0;
  size_t length = 0;
  for (size_t at = findControl(text, 0, length); at != kNone;
       at = findControl(text, done, length)) {
    out.append(text.substr(done, at - done));
    appendEscape(out, text.substr(at, length));
    done = at + length;
  }
  out.append(text.substr(done));
}

}  // namespace quillory

#include "platform/unicode.h"

#include <utf8proc.h>

#include <cstring>

#include "platform/malloc_owned.h"
#include "platform/utf8_sequence.h"

namespace quillory {

namespace {

const utf8proc_uint8_t* bytesOf(std::string_view text) {
  return reinterpret_cast<const utf8proc_uint8_t*>(text.data());
}

bool isAsciiByte(char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; }

// Length of the leading run of ASCII bytes, eight bytes at a time.
size_t asciiPrefixLength(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & kHighBits) break;
  }
  while (i < text.size() && isAsciiByte(text[i])) ++i;
  return i;
}

// Decodes the code point at `offset`; its length in bytes, or a negative
// value when the bytes there are not well-formed UTF-8.
utf8proc_ssize_t decodeAt(std::string_view text, size_t offset, utf8proc_int32_t* codepoint) {
  return utf8proc_iterate(bytesOf(text) + offset,
                          static_cast<utf8proc_ssize_t>(text.size() - offset), codepoint);
}

// Calls `onBoundary(offset)` at the start of every extended grapheme cluster.
// Two ASCII characters are always split, except CR LF, so runs of ASCII skip
// the cluster rules; the rules decide wherever a non-ASCII character takes
// part. An ill-formed byte is a cluster of its own.
template <typename OnBoundary>
void forEachCharacterStart(std::string_view text, OnBoundary onBoundary) {
  constexpr utf8proc_int32_t kNone = -1;
  utf8proc_int32_t previous = kNone;
  utf8proc_int32_t state = 0;
  size_t i = 0;
  const size_t size = text.size();
  while (i < size) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 && previous < 0x80) {
      if (previous == kNone || !(previous == '\r' && byte == '\n')) onBoundary(i);
      previous = byte;
      // An ASCII character carries no context into the rules for what follows.
      state = 0;
      ++i;
      continue;
    }
    utf8proc_int32_t codepoint;
    const utf8proc_ssize_t length = decodeAt(text, i, &codepoint);
    if (length < 0) {
      onBoundary(i);
      previous = kNone;
      state = 0;
      ++i;
      continue;
    }
    if (previous == kNone || utf8proc_grapheme_break_stateful(previous, codepoint, &state))
      onBoundary(i);
    previous = codepoint;
    i += static_cast<size_t>(length);
  }
}

bool isWhitespaceOrNewline(utf8proc_int32_t codepoint) {
  if (codepoint < 0x80) return codepoint == ' ' || (codepoint >= 0x09 && codepoint <= 0x0D);
  if (codepoint == 0x85) return true;
  switch (utf8proc_category(codepoint)) {
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

}  // namespace

int64_t countCharacters(std::string_view text) {
  int64_t count = 0;
  forEachCharacterStart(text, [&count](size_t) { ++count; });
  return count;
}

std::vector<size_t> characterBoundaries(std::string_view text) {
  std::vector<size_t> boundaries;
  // At most one character a byte, and the end: one allocation.
  boundaries.reserve(text.size() + 1);
  forEachCharacterStart(text, [&boundaries](size_t offset) { boundaries.push_back(offset); });
  boundaries.push_back(text.size());
  return boundaries;
}

bool isAscii(std::string_view text) { return asciiPrefixLength(text) == text.size(); }

bool isValidUtf8(std::string_view text) {
  size_t i = asciiPrefixLength(text);
  while (i < text.size()) {
    if (isAsciiByte(text[i])) {
      ++i;
      continue;
    }
    utf8proc_int32_t codepoint;
    const utf8proc_ssize_t length = decodeAt(text, i, &codepoint);
    if (length < 0) return false;
    i += static_cast<size_t>(length);
  }
  return true;
}

std::string toValidUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string result;
  result.reserve(bytes.size() + 8);
  size_t i = 0;
  while (i < bytes.size()) {
    if (isAsciiByte(bytes[i])) {
      result.push_back(bytes[i]);
      ++i;
      continue;
    }
    utf8proc_int32_t codepoint;
    const utf8proc_ssize_t length = decodeAt(bytes, i, &codepoint);
    if (length > 0) {
      result.append(bytes.substr(i, static_cast<size_t>(length)));
      i += static_cast<size_t>(length);
    } else {
      result.append(kReplacement);
      i += illFormedLength(bytes, i);
    }
  }
  return result;
}

std::string toNfc(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  utf8proc_uint8_t* composed = nullptr;
  // utf8proc_NFC with an explicit length, so that NUL characters are kept.
  const utf8proc_ssize_t length =
      utf8proc_map(bytesOf(text), static_cast<utf8proc_ssize_t>(text.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const MallocOwned<utf8proc_uint8_t> owner(composed);
  if (length < 0 || composed == nullptr) return std::string(text);
  return std::string(reinterpret_cast<const char*>(composed), static_cast<size_t>(length));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  return toNfc(a) == toNfc(b);
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    utf8proc_int32_t codepoint;
    const utf8proc_ssize_t length = decodeAt(text, begin, &codepoint);
    if (length < 0 || !isWhitespaceOrNewline(codepoint)) break;
    begin += static_cast<size_t>(length);
  }
  size_t end = text.size();
  while (end > begin) {
    // Step back to the lead byte of the last code point (at most 4 bytes).
    size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           isUtf8Continuation(static_cast<unsigned char>(text[start])))
      --start;
    utf8proc_int32_t codepoint;
    const utf8proc_ssize_t length = decodeAt(text.substr(0, end), start, &codepoint);
    if (length < 0 || start + static_cast<size_t>(length) != end ||
        !isWhitespaceOrNewline(codepoint))
      break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace quillory

/*
 * Parses signed 64-bit decimal text by hand. The sign prefix is read first, then the digits build
 * up an unsigned magnitude whose bound depends on the sign.
 */
#include "platform/decimal.h"

namespace quillory {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "--0", "---+000": two or more minus signs, an optional plus and only zeros.
bool isRepeatedMinusZero(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == '-') ++i;
  if (i < 2) return false;
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] != '0') return false;
  }
  return true;
}

}  // namespace

std::optional<int64_t> parseDecimalInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    if (text.size() > 1 && text[1] == '-') {
      if (isRepeatedMinusZero(text)) return 0;
      return std::nullopt;
    }
    negative = true;
    ++i;
  }
  if (i < text.size() && text[i] == '+') ++i;
  if (i == text.size()) return std::nullopt;

  // The magnitude may reach 2^63 for a negative value, 2^63 - 1 otherwise.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (!isDigit(c)) return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Refuses before the multiply can pass the limit: with limit 2^63 - 1, a magnitude of
    // 922337203685477580 accepts the digit 7 but not 8.
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Negating in unsigned arithmetic lets a magnitude of 2^63 wrap to the minimum, which no
  // positive int64_t could hold.
  if (negative) return static_cast<int64_t>(uint64_t{0} - magnitude);
  return static_cast<int64_t>(magnitude);
}

}  // namespace quillory

// Decimal integer reading against a plain second reading of the same rules,
// and every value read writes back in decimal as a text that reads the same.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/decimal.h"

namespace {

/// The rules spelled out step by step: "-"s, an optional "+", then digits
/// only; one "-" at most for a non-zero value, within the 64-bit range.
std::optional<int64_t> readPlainly(std::string_view text) {
  size_t minuses = 0;
  while (minuses < text.size() && text[minuses] == '-') ++minuses;
  std::string_view digits = text.substr(minuses);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  if (minuses >= 2) {
    return digits.find_first_not_of('0') == std::string_view::npos ? std::optional<int64_t>(0)
                                                                   : std::nullopt;
  }
  const size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero == std::string_view::npos) return 0;
  digits.remove_prefix(firstNonZero);
  if (digits.size() > 19) return std::nullopt;
  using Wide = unsigned __int128;
  Wide magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  const Wide limit = minuses == 1 ? (Wide{1} << 63) : (Wide{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  if (minuses == 1) return static_cast<int64_t>(0 - static_cast<uint64_t>(magnitude));
  return static_cast<int64_t>(magnitude);
}

[[noreturn]] void failWith(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int64_t> value = quillory::parseDecimalInteger(text);
  if (value != readPlainly(text)) failWith("the two readings differ", text);
  if (value) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *value);
    const std::string_view written(digits, static_cast<size_t>(end - digits));
    if (quillory::parseDecimalInteger(written) != value)
      failWith("written form reads differently", text);
  }
  return 0;
}

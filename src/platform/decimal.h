#ifndef QUILLORYCL_PLATFORM_DECIMAL_H_
#define QUILLORYCL_PLATFORM_DECIMAL_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillory {

/// Reads `text` as a signed 64-bit decimal integer: one or more ASCII digits
/// after nothing, "+", "-" or "-+", and nothing else. "-" makes the value
/// negative (down to -9223372036854775808); leading zeros are allowed; two or
/// more "-", an optional "+" and zeros read as 0. Anything else, a value out
/// of range included, gives nullopt.
std::optional<int64_t> parseDecimalInteger(std::string_view text);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_DECIMAL_H_

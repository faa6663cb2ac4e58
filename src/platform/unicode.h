#ifndef QUILLORYCL_PLATFORM_UNICODE_H_
#define QUILLORYCL_PLATFORM_UNICODE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

/// Number of user-perceived characters (extended grapheme clusters) in the
/// UTF-8 text `text`; an invalid byte counts as one character.
int64_t countCharacters(std::string_view text);

/// Byte offsets at which the user-perceived characters of `text` begin, in
/// order, followed by text.size(); the empty text gives {0}.
std::vector<size_t> characterBoundaries(std::string_view text);

/// True when every byte of `text` is ASCII.
bool isAscii(std::string_view text);

/// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

/// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view bytes);

/// The canonical composition (NFC) of the UTF-8 text `text`; invalid input is
/// returned unchanged.
std::string toNfc(std::string_view text);

/// True when the UTF-8 texts `a` and `b` are canonically equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

/// `text` without the white space and line breaks at both ends: Unicode
/// category Z, U+0009 to U+000D and U+0085.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_UNICODE_H_

#ifndef QUILLORYCL_PLATFORM_TEXT_DECODING_H_
#define QUILLORYCL_PLATFORM_TEXT_DECODING_H_

#include <optional>
#include <string>

namespace quillory {

/// The text held by the file contents `bytes`, in UTF-8. The encoding is
/// detected: UTF-8 with or without a byte-order mark (the mark is dropped),
/// UTF-16 LE/BE and UTF-32 LE/BE with a byte-order mark. nullopt when the
/// bytes are not valid in the detected encoding or the text holds a NUL
/// character (so UTF-16 without a mark is refused rather than misread), or
/// when memory runs out.
std::optional<std::string> decodeText(std::string bytes);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_TEXT_DECODING_H_

#ifndef QUILLORYCL_PLATFORM_TEXT_FILE_H_
#define QUILLORYCL_PLATFORM_TEXT_FILE_H_

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

/// The bytes of the whole file at `path`; nullopt when it cannot be opened
/// or read, or is a folder.
std::optional<std::string> readFileBytes(const std::string& path);

/// Reads the whole file at `path` as text and returns it in UTF-8. The
/// encoding is detected: UTF-8 with or without a byte-order mark (the mark is
/// dropped), UTF-16 LE/BE and UTF-32 LE/BE with a byte-order mark. Returns
/// nullopt when the file cannot be read (a folder, say) or its bytes are not
/// valid in the detected encoding.
std::optional<std::string> readTextFile(const std::string& path);

/// Replaces the file at `path` with `contents` in one step: the bytes go to a
/// temporary file in the same folder, are flushed to disk, take the old
/// file's permission bits (a new file: 0666 less the umask) and, where the
/// process may give it, its owner, and are renamed over the destination. A symbolic link at `path`
/// stays and its target is replaced (created when missing). A folder at `path` is not replaced. On
/// failure the temporary file is removed, the destination is untouched and
/// false is returned.
bool writeFileAtomically(const std::string& path, std::string_view contents);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_TEXT_FILE_H_

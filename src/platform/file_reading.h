#ifndef QUILLORYCL_PLATFORM_FILE_READING_H_
#define QUILLORYCL_PLATFORM_FILE_READING_H_

#include <cstddef>
#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace quillory {

/// Bound for a settings file (a preferences property list, user-dirs.dirs):
/// no real one comes near it.
inline constexpr size_t kSettingsFileLimit = size_t{8} << 20;

/// Bound for a list file: far beyond any real list (100,000 tasks take about
/// 5 MB), and small enough to be held in memory.
inline constexpr size_t kListFileLimit = size_t{1} << 30;

/// Opens the file at `path` for reading, and for writing too when
/// `forWriting`, without ever blocking (a FIFO or a device node put at the
/// path never hangs the caller); none, with errno set, unless it is a regular
/// file that can be opened so.
UniqueFd openRegularFile(const std::string& path, bool forWriting = false);

/// The whole contents of the regular file at `path`; nullopt when it is not a
/// regular file (a folder, FIFO, socket or device node, also behind a
/// symbolic link), cannot be read, holds more than `limit` bytes, or does not
/// fit in memory.
std::optional<std::string> readRegularFile(const std::string& path, size_t limit);

/// The contents of the open regular file `fd` from its start to its end, with
/// the failures of readRegularFile(path, limit). Does not close `fd`.
std::optional<std::string> readRegularFile(int fd, size_t limit);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_FILE_READING_H_

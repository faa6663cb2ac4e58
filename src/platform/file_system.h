#ifndef QUILLORYCL_PLATFORM_FILE_SYSTEM_H_
#define QUILLORYCL_PLATFORM_FILE_SYSTEM_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace quillory {

/// True when a file or a folder exists at `path`, following symbolic links; a
/// relative path counts from the working folder; false for the empty text.
bool fileExists(const std::string& path);

/// Creates an empty file at `path` with the default permissions when none is
/// there (a dangling symbolic link's target included), never blocking; true
/// when a file is there afterwards. A file that exists, or appears between a
/// caller's existence test and this call, keeps its contents. Makes no
/// folders.
bool createEmptyFile(const std::string& path);

/// Creates the folder `path` and any missing parents, with `mode` less the
/// umask; true when the folder exists afterwards (an existing folder is
/// success).
bool createDirectories(const std::string& path, mode_t mode = 0777);

/// The text stored in the symbolic link at `path`, whole however long, not
/// followed any further (a relative text counts from the link's folder);
/// nullopt when nothing at `path` is a symbolic link or it cannot be read.
std::optional<std::string> readLink(const std::string& path);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_FILE_SYSTEM_H_

#ifndef QUILLORYCL_PLATFORM_FILE_SYSTEM_H_
#define QUILLORYCL_PLATFORM_FILE_SYSTEM_H_

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

/// True when a file or a folder exists at `path`, following symbolic links; a
/// relative path counts from the working folder; false for the empty text.
bool fileExists(const std::string& path);

/// Creates an empty file at `path` with the default permissions when none is
/// there (a dangling symbolic link's target included); true when a file is
/// there afterwards. A file that exists, or appears between a caller's
/// existence test and this call, keeps its contents. Makes no folders.
bool createEmptyFile(const std::string& path);

/// Creates the folder `path` and any missing parents; true when the folder
/// exists afterwards (an existing folder is success).
bool createDirectories(const std::string& path);

/// Expands a leading "~" or "~/..." to the current user's home (HOME, else
/// the password database) and "~name/..." to that user's home; an unknown
/// user, or a path without a leading tilde, is returned unchanged.
std::string expandTilde(const std::string& path);

/// The path without its last component: "/a/b" gives "/a", "/a" gives "/",
/// "name" gives the empty text; trailing slashes are ignored.
std::string deletingLastPathComponent(const std::string& path);

/// Decodes the percent escapes of `text` as UTF-8; nullopt when an escape is
/// malformed or the result is not valid UTF-8.
std::optional<std::string> removePercentEncoding(std::string_view text);

/// The per-user configuration folder: $XDG_CONFIG_HOME, else $HOME/.config;
/// nullopt when neither is usable.
std::optional<std::string> configHome();

/// The file URL text of the per-user data folder ($XDG_DATA_HOME, else
/// $HOME/.local/share), created when missing: "file://", the absolute path
/// percent-encoded, and "/". nullopt when it cannot be located or created.
std::optional<std::string> applicationSupportFolderURL();

/// The user's Desktop folder: XDG_DESKTOP_DIR from
/// $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Desktop. Not created; nullopt
/// without a home folder.
std::optional<std::string> desktopFolder();

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_FILE_SYSTEM_H_

#ifndef QUILLORYCL_PLATFORM_USER_FOLDERS_H_
#define QUILLORYCL_PLATFORM_USER_FOLDERS_H_

#include <optional>
#include <string>

namespace quillory {

/// The current user's home folder, by the one rule that "~", the XDG
/// defaults and the Desktop share: $HOME when it is set and not empty, else
/// the home that the password database records for the real user ID; nullopt
/// when neither gives a non-empty folder.
std::optional<std::string> homeFolder();

/// Expands a leading "~" or "~/..." to homeFolder() and "~name/..." to the
/// home that the password database records for the user `name`; a path
/// without a leading tilde, or one whose home is unknown, is returned
/// unchanged.
std::string expandTilde(const std::string& path);

/// The per-user configuration folder: $XDG_CONFIG_HOME when it is absolute,
/// else homeFolder()/.config; nullopt when neither is usable.
std::optional<std::string> configHome();

/// The per-user data folder, where applications keep their files:
/// $XDG_DATA_HOME when it is absolute, else homeFolder()/.local/share, created
/// (private to the user) when missing, without a trailing slash. nullopt when
/// it cannot be located or created.
std::optional<std::string> dataFolder();

/// The user's Desktop folder: XDG_DESKTOP_DIR from
/// $XDG_CONFIG_HOME/user-dirs.dirs (a regular file of at most
/// kSettingsFileLimit bytes), where "$HOME" stands for homeFolder(), else
/// homeFolder()/Desktop. Not created; nullopt without a home folder.
std::optional<std::string> desktopFolder();

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_USER_FOLDERS_H_

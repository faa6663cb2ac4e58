#ifndef QUILLORYCL_PLATFORM_USER_FOLDERS_H_
#define QUILLORYCL_PLATFORM_USER_FOLDERS_H_

#include <optional>
#include <string>

namespace quillory {

/// The user's home folder as $HOME names it; nullopt when HOME is unset or
/// empty.
std::optional<std::string> homeFolder();

/// The per-user configuration folder: $XDG_CONFIG_HOME when it is absolute,
/// else $HOME/.config; nullopt when neither is usable.
std::optional<std::string> configHome();

/// The per-user data folder, where applications keep their files:
/// $XDG_DATA_HOME when it is absolute, else $HOME/.local/share, created
/// (private to the user) when missing, without a trailing slash. nullopt when
/// it cannot be located or created.
std::optional<std::string> dataFolder();

/// The user's Desktop folder: XDG_DESKTOP_DIR from
/// $XDG_CONFIG_HOME/user-dirs.dirs (a regular file of at most
/// kSettingsFileLimit bytes), else $HOME/Desktop. Not created; nullopt
/// without a home folder.
std::optional<std::string> desktopFolder();

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_USER_FOLDERS_H_

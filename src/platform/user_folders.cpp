#include "platform/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/file_reading.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/user_database.h"

namespace quillory {
namespace {

// The value of the environment variable `name`, or nullopt when it is unset
// or empty.
std::optional<std::string> nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

// An XDG base folder variable: used only when it holds an absolute path.
std::optional<std::string> absoluteEnv(const char* name) {
  std::optional<std::string> value = nonEmptyEnv(name);
  if (!value || (*value)[0] != '/') return std::nullopt;
  return value;
}

// The home folder of the password database's entry `user`; nullopt when
// there is no entry or its home is empty.
std::optional<std::string> homeOf(const std::optional<UserEntry>& user) {
  if (!user || user->home.empty()) return std::nullopt;
  return user->home;
}

// Reads the value of one line of the xdg-user-dirs format, such as
// `XDG_DESKTOP_DIR="$HOME/Desktop"`, for the key `key`; nullopt when the line
// does not set that key or its value is neither "$HOME/..." nor absolute.
std::optional<std::string> userDirValue(std::string_view line, std::string_view key,
                                        const std::string& home) {
  auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line.remove_prefix(key.size());
  skipBlanks();
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);

  std::string value;
  if (line.substr(0, 6) == "$HOME/") {
    value = home + "/";
    line.remove_prefix(6);
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;
  }
  while (!line.empty() && line.front() != '"') {
    if (line.front() == '\\' && line.size() > 1) line.remove_prefix(1);
    value.push_back(line.front());
    line.remove_prefix(1);
  }
  return value;
}

}  // namespace

std::optional<std::string> homeFolder() {
  if (std::optional<std::string> home = nonEmptyEnv("HOME")) return home;
  return homeOf(userWithId(::getuid()));
}

std::string expandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const size_t slash = path.find('/');
  const std::string name =
      path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
  const std::optional<std::string> home = name.empty() ? homeFolder() : homeOf(userNamed(name));
  if (!home) return path;
  const std::string folder = withoutTrailingSlashes(*home);
  if (folder == "/" && !rest.empty()) return rest;
  return folder + rest;
}

std::optional<std::string> configHome() {
  if (std::optional<std::string> config = absoluteEnv("XDG_CONFIG_HOME")) return config;
  if (std::optional<std::string> home = homeFolder()) return *home + "/.config";
  return std::nullopt;
}

std::optional<std::string> dataFolder() {
  std::optional<std::string> folder = absoluteEnv("XDG_DATA_HOME");
  if (!folder) {
    const std::optional<std::string> home = homeFolder();
    if (!home) return std::nullopt;
    folder = *home + "/.local/share";
  }
  // Base folders that do not exist yet are made private to the user.
  if (!createDirectories(*folder, 0700)) return std::nullopt;
  return withoutTrailingSlashes(std::move(*folder));
}

std::optional<std::string> desktopFolder() {
  const std::optional<std::string> home = homeFolder();
  if (!home) return std::nullopt;
  std::optional<std::string> desktop;
  if (const std::optional<std::string> config = configHome()) {
    const std::string contents =
        readRegularFile(*config + "/user-dirs.dirs", kSettingsFileLimit).value_or("");
    std::string_view rest = contents;
    // As in xdg-user-dirs, the last valid line for the key wins.
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      if (std::optional<std::string> value =
              userDirValue(rest.substr(0, end), "XDG_DESKTOP_DIR", *home))
        desktop = std::move(value);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  if (!desktop) desktop = *home + "/Desktop";
  return withoutTrailingSlashes(std::move(*desktop));
}

}  // namespace quillory

#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/file_reading.h"
#include "platform/unicode.h"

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

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  // Create each prefix ending before a slash, then the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), mode) != 0 &&
        errno != EEXIST) {
      // A folder that exists but cannot be created again (a read-only mount,
      // say) still counts; anything else ends the walk.
      if (!isDirectory(prefix)) return false;
    }
    if (slash == std::string::npos) break;
  }
  return isDirectory(path);
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The home folder recorded in the password database for `name`, or for the
// current user when `name` is nullptr.
std::optional<std::string> passwordDatabaseHome(const char* name) {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int error = name != nullptr
                          ? ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)
                          : ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return std::nullopt;
    return std::string(found->pw_dir);
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RFC 3986 path characters (unreserved, sub-delims, ":", "@") and "/".
bool isPathCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
      return true;
    default:
      return false;
  }
}

std::string percentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (isPathCharacter(byte)) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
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

bool fileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool createEmptyFile(const std::string& path) {
  // No O_TRUNC: the companion application may have just written the file.
  // O_NONBLOCK: a FIFO put at the path meanwhile does not hang the caller.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool createDirectories(const std::string& path) { return makeDirectories(path, 0777); }

std::string expandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const size_t slash = path.find('/');
  const std::string name =
      path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);

  std::optional<std::string> home;
  if (name.empty()) {
    home = nonEmptyEnv("HOME");
    if (!home) home = passwordDatabaseHome(nullptr);
  } else {
    home = passwordDatabaseHome(name.c_str());
  }
  if (!home || home->empty()) return path;
  const std::string folder = withoutTrailingSlashes(*home);
  if (folder == "/" && !rest.empty()) return rest;
  return folder + rest;
}

std::string deletingLastPathComponent(const std::string& path) {
  if (path.empty()) return path;
  std::string trimmed = withoutTrailingSlashes(path);
  if (trimmed == "/") return trimmed;
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::string();
  std::string folder = withoutTrailingSlashes(trimmed.substr(0, slash + 1));
  return folder.empty() ? std::string("/") : folder;
}

std::optional<std::string> removePercentEncoding(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (!isValidUtf8(decoded)) return std::nullopt;
  return decoded;
}

std::optional<std::string> configHome() {
  if (std::optional<std::string> config = absoluteEnv("XDG_CONFIG_HOME")) return config;
  if (std::optional<std::string> home = nonEmptyEnv("HOME")) return *home + "/.config";
  return std::nullopt;
}

std::optional<std::string> applicationSupportFolderURL() {
  std::optional<std::string> folder = absoluteEnv("XDG_DATA_HOME");
  if (!folder) {
    const std::optional<std::string> home = nonEmptyEnv("HOME");
    if (!home) return std::nullopt;
    folder = *home + "/.local/share";
  }
  // Base folders that do not exist yet are made private to the user.
  if (!makeDirectories(*folder, 0700)) return std::nullopt;
  const std::string path = withoutTrailingSlashes(*folder);
  return "file://" + percentEncodePath(path) + (path == "/" ? "" : "/");
}

std::optional<std::string> desktopFolder() {
  const std::optional<std::string> home = nonEmptyEnv("HOME");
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

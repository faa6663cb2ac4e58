#include "platform/path_text.h"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/user_folders.h"

namespace quillory {
namespace {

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

}  // namespace

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string expandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const size_t slash = path.find('/');
  const std::string name =
      path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);

  std::optional<std::string> home;
  if (name.empty()) {
    home = homeFolder();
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

std::string folderContaining(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastPathComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quillory

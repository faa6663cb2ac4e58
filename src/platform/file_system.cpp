#include "platform/file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory {
namespace {

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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

bool createDirectories(const std::string& path, mode_t mode) {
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

std::optional<std::string> readLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    // A text that fills the buffer may have been cut: read again into more.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace quillory

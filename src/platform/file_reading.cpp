#include "platform/file_reading.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace quillory {

UniqueFd openRegularFile(const std::string& path, bool forWriting) {
  // Only a regular file is opened: the test before opening keeps device
  // nodes from being opened in the usual case, and O_NONBLOCK keeps a FIFO
  // put in place between the test and the open from blocking.
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return UniqueFd();
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  const int access = forWriting ? O_RDWR : O_RDONLY;
  UniqueFd fd(::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return fd;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return UniqueFd();
  }
  return fd;
}

std::optional<std::string> readRegularFile(const std::string& path, size_t limit) {
  const UniqueFd fd = openRegularFile(path);
  if (!fd) return std::nullopt;
  return readRegularFile(fd.get(), limit);
}

std::optional<std::string> readRegularFile(int fd, size_t limit) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto statedSize = static_cast<size_t>(info.st_size);
  if (info.st_size < 0 || statedSize > limit) return std::nullopt;
  try {
    std::string bytes;
    // Room for the whole file and one byte more, so that a single read
    // reaches the end; a file that grows while it is read (or that states no
    // size, as some kernel files do) takes more rounds, never beyond `limit`.
    size_t capacity = statedSize + 1;
    bytes.resize(capacity);
    size_t size = 0;
    for (;;) {
      if (size == capacity) {
        if (size > limit) return std::nullopt;
        capacity = capacity < limit / 2 ? capacity * 2 : limit + 1;
        bytes.resize(capacity);
      }
      const ssize_t n = ::pread(fd, bytes.data() + size, capacity - size, static_cast<off_t>(size));
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      if (n == 0) break;
      size += static_cast<size_t>(n);
    }
    if (size > limit) return std::nullopt;
    bytes.resize(size);
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace quillory

#include "platform/atomic_write.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "platform/path_text.h"
#include "platform/temporary_file.h"
#include "platform/unique_fd.h"

namespace quillory {
namespace {

std::optional<std::string> readLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Follows symbolic links from `path` to the file they end at, which need not
// exist. nullopt for a loop or a link that cannot be read.
std::optional<std::string> resolveLinks(std::string path) {
  constexpr int kMaxHops = 40;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::optional<std::string> target = readLink(path);
    if (!target || target->empty()) return std::nullopt;
    if ((*target)[0] == '/')
      path = std::move(*target);
    else
      path = folderContaining(path) + "/" + *target;
  }
  return std::nullopt;
}

mode_t defaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Removes the regular files in the open folder `folder` that are named as
// temporary files for the destination named `name`.
void removeLeftoverTemporaryFiles(int folder, const std::string& name) {
  // The listing takes a descriptor of its own, which closedir closes.
  DIR* entries = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (entries == nullptr) return;
  ::rewinddir(entries);
  while (const struct dirent* entry = ::readdir(entries)) {
    if (!TemporaryFile::isNameFor(entry->d_name, name)) continue;
    struct stat info;
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents,
                         const AtomicWriteOptions& options) {
  if (path.empty()) return false;
  std::optional<std::string> destination = path;
  if (options.followLinks) destination = resolveLinks(path);
  if (!destination) return false;

  struct stat info;
  const bool replacing = ::lstat(destination->c_str(), &info) == 0;
  const bool replacingFile = replacing && S_ISREG(info.st_mode);
  if (replacing) {
    if (!options.replaceExisting) return false;
    if (replacingFile) {
      if (::faccessat(AT_FDCWD, destination->c_str(), W_OK, AT_EACCESS) != 0) return false;
    } else if (!S_ISLNK(info.st_mode)) {
      return false;
    }
  }
  const mode_t mode = replacingFile ? info.st_mode & 0777 : defaultFileMode();

  // One descriptor of the folder serves the look for leftovers and the sync
  // of the new name.
  const UniqueFd folder(
      ::open(folderContaining(*destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (options.removeLeftovers && folder)
    removeLeftoverTemporaryFiles(folder.get(), lastPathComponent(*destination));
  TemporaryFile temporary(*destination);
  const int fd = temporary.fd();
  if (fd < 0) return false;
  if (!writeAll(fd, contents)) return false;
  // The new file keeps the old one's owner and group where this process may
  // give them (root saving a user's list; a member of the file's group saving
  // a shared list); otherwise it is ours, as a new file would be.
  if (replacingFile && ::fchown(fd, info.st_uid, info.st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
  if (::fchmod(fd, mode) != 0) return false;
  if (::fsync(fd) != 0) return false;
  if (!temporary.renameTo(*destination, options.replaceExisting)) return false;

  // Make the new name durable too; a folder that cannot be synced is no failure.
  if (folder) ::fsync(folder.get());
  return true;
}

}  // namespace quillory

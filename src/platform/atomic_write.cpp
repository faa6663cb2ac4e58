#include "platform/atomic_write.h"

#include <attr/error_context.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/access_rights.h"
#include "platform/file_acl.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/temporary_file.h"
#include "platform/unique_fd.h"
#include "platform/user_database.h"

namespace quillory {
namespace {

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

/// Closes a folder listing.
struct FolderListingCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};
using FolderListing = std::unique_ptr<DIR, FolderListingCloser>;

// Removes the regular files in the open folder `folder` that are named as
// temporary files for the destination named `name`.
void removeLeftoverTemporaryFiles(int folder, const std::string& name) {
  // The listing takes a descriptor of its own, which closedir closes; until
  // fdopendir has it, the UniqueFd does.
  UniqueFd own(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!own) return;
  FolderListing entries(::fdopendir(own.get()));
  if (!entries) return;
  own.release();
  ::rewinddir(entries.get());
  while (const struct dirent* entry = ::readdir(entries.get())) {
    if (!TemporaryFile::isNameFor(entry->d_name, name)) continue;
    struct stat info;
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      ::unlinkat(folder, entry->d_name, 0);
  }
}

// Opens the regular file at `path` that lstat described as `info`, without
// following a link or blocking, and takes the open file's description into
// `info`: for reading, or for writing when only that is allowed (a file of
// mode 0200; opening changes nothing). An empty UniqueFd when it cannot be
// opened or another file is there by now (the same device and inode: the
// same regular file).
UniqueFd openOldFile(const std::string& path, struct stat& info) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd old(::open(path.c_str(), O_RDONLY | kFlags));
  if (!old && errno == EACCES) old = UniqueFd(::open(path.c_str(), O_WRONLY | kFlags));
  struct stat opened;
  if (!old || ::fstat(old.get(), &opened) != 0 || opened.st_dev != info.st_dev ||
      opened.st_ino != info.st_ino)
    return UniqueFd();
  info = opened;
  return old;
}

/// What attr_copy_fd reported: whether it reported at all, and whether a
/// cause was a failure (see reportAttributeCopyError). Standard layout, so
/// that libattr's error_context pointer is one to this.
struct AttributeCopyErrors {
  error_context context;
  bool reported = false;
  bool failed = false;
};
static_assert(std::is_standard_layout_v<AttributeCopyErrors>);

}  // namespace
}  // namespace quillory

extern "C" {
/// Sorts what attr_copy_fd reports into the AttributeCopyErrors that holds
/// `context`. An attribute that the new file's file system does not support
/// (the old file's file system: no file there can hold it) or that went away
/// meanwhile is no failure: dropping it widens no one's access. Any other
/// cause is: an attribute that could not be read or set (no room, an I/O
/// error, a security.* label this process may not set) might be one that
/// restricts access, so the save fails rather than lose it.
static void reportAttributeCopyError(error_context* context, const char* /*format*/, ...) {
  // libattr sets errno to the cause before it reports.
  const int cause = errno;
  auto* errors = reinterpret_cast<quillory::AttributeCopyErrors*>(context);
  errors->reported = true;
  if (cause != ENOTSUP && cause != ENOSYS && cause != ENODATA) errors->failed = true;
}
}

namespace quillory {
namespace {

// The credentials the kernel checks this process's file access with.
std::optional<Credentials> processCredentials() {
  Credentials credentials{::geteuid(), {::getegid()}};
  const int count = ::getgroups(0, nullptr);
  if (count < 0) return std::nullopt;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgroups(count, groups.data()) != count) return std::nullopt;
  credentials.groups.insert(credentials.groups.end(), groups.begin(), groups.end());
  return credentials;
}

// The user `user` with the groups that the user databases give them;
// nullopt when they are unknown.
std::optional<Credentials> recordedCredentials(uid_t user) {
  const std::optional<UserEntry> entry = userWithId(user);
  if (!entry) return std::nullopt;
  std::optional<std::vector<gid_t>> groups = groupsOf(*entry);
  if (!groups) return std::nullopt;
  return Credentials{user, std::move(*groups)};
}

// Gives the open temporary file `fd`, which belongs to `to`, the access of
// the open old file `old` at `path`, which belongs to `from`: first its ACL
// (rewritten when the owner or group differs, so that everyone keeps their
// rights), then its extended attributes. False when the ACL, or an attribute
// that the file system holds, cannot be carried. (libattr takes the files'
// names only for error reports, which go nowhere.)
bool carryAccess(const std::string& path, int old, const FileOwnership& from,
                 const FileOwnership& to, int fd) {
  // The ACL first: it replaces what the folder's default ACL gave the new
  // file, which would take the room of the list's attributes and might name
  // users the list does not.
  const std::optional<AccessRights> rights = readAccessRights(old);
  if (!rights) return false;
  std::optional<AccessRights> kept = rights;
  if (to != from) {
    const std::optional<Credentials> saver = processCredentials();
    if (!saver) return false;
    kept = rightsForNewOwnership(*rights, from, to, *saver, recordedCredentials(from.user));
  }
  if (!kept || !setAccessRights(fd, *kept)) return false;
  // The attributes: user.* ones need write permission on the file, which its
  // owner still has (they could write the list). libattr's own policy picks
  // them (attr_copy_check_permissions, after /etc/xattr.conf): it leaves out
  // the ACL, set above, and those that must not be copied, such as
  // security.evm.
  AttributeCopyErrors errors{{&reportAttributeCopyError, nullptr, nullptr}};
  return ::attr_copy_fd(path.c_str(), old, path.c_str(), fd, nullptr, &errors.context) == 0 ||
         (errors.reported && !errors.failed);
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
  // The old file, opened to read its ACL and extended attributes from: for
  // reading, or for writing when only that is allowed (it stays as it is).
  UniqueFd old;
  if (replacingFile) {
    old = openOldFile(*destination, info);
    if (!old) return false;
  }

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
  if (replacingFile) {
    // The new file keeps the old one's owner and group where this process may
    // give them (root saving a user's list; a member of the file's group
    // saving a shared list); otherwise it is ours, as a new file would be.
    // Before the attributes: a change of owner drops file capabilities.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
    struct stat made;
    if (::fstat(fd, &made) != 0) return false;
    // Until here the file has mode 0600: no one else could open it. It has
    // no set-user-ID, set-group-ID or sticky bit, and gets none.
    if (!carryAccess(*destination, old.get(), {info.st_uid, info.st_gid},
                     {made.st_uid, made.st_gid}, fd))
      return false;
  } else if (::fchmod(fd, defaultFileMode()) != 0) {
    return false;
  }
  if (::fsync(fd) != 0) return false;
  if (!temporary.renameTo(*destination, options.replaceExisting)) return false;

  // Make the new name durable too; a folder that cannot be synced is no failure.
  if (folder) ::fsync(folder.get());
  return true;
}

}  // namespace quillory

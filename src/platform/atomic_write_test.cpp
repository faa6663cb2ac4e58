#include "platform/atomic_write.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/access_rights.h"
#include "platform/unique_fd.h"
#include "support/access_control.h"
#include "support/child_process.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::aclOf;
using testing::namesIn;
using testing::permissionsOf;
using testing::readBytes;
using testing::setAcl;
using testing::TempDir;
using testing::writeBytes;

// Sets the process umask for its lifetime.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

/// True when the file at `path` has an ACL beyond its permission bits.
bool hasExtendedAcl(const std::string& path) { return ::acl_extended_file(path.c_str()) == 1; }

using Attributes = std::map<std::string, std::string>;

/// The user.* extended attributes of the file at `path`, by name.
Attributes userAttributesOf(const std::string& path) {
  Attributes attributes;
  const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return attributes;
  std::string names(static_cast<size_t>(size), '\0');
  const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  for (size_t start = 0; length > 0 && start < static_cast<size_t>(length);) {
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    if (name.rfind("user.", 0) != 0) continue;
    const ssize_t valueSize = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    std::string value(static_cast<size_t>(std::max<ssize_t>(valueSize, 0)), '\0');
    const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(static_cast<size_t>(std::max<ssize_t>(read, 0)));
    attributes[name] = value;
  }
  return attributes;
}

/// Sets `attributes` on the file at `path`; false with errno set when that
/// fails.
bool setAttributes(const std::string& path, const Attributes& attributes) {
  for (const auto& [name, value] : attributes)
    if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) return false;
  return true;
}

/// What a child process that tried a save reported.
enum class ChildSave { Saved, Failed, Unprepared };

/// Runs `prepare` and then `save` in a forked child, so that what `prepare`
/// takes away stays taken from the child alone.
ChildSave saveInChild(const std::function<bool()>& prepare, const std::function<bool()>& save) {
  const pid_t pid = ::fork();
  if (pid < 0) return ChildSave::Unprepared;
  if (pid == 0) {
    if (!prepare()) ::_exit(2);
    ::_exit(save() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return ChildSave::Unprepared;
  switch (WEXITSTATUS(status)) {
    case 0:
      return ChildSave::Saved;
    case 1:
      return ChildSave::Failed;
    default:
      return ChildSave::Unprepared;
  }
}

/// A seccomp filter that answers the system calls `calls` with `action` and
/// lets every other call through; empty on a processor it does not know.
std::vector<sock_filter> filterFor(std::initializer_list<long> calls, uint32_t action) {
#if defined(__x86_64__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArchitecture = AUDIT_ARCH_AARCH64;
#else
  return {};
#endif
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
  };
  for (const long call : calls) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return filter;
}

/// Installs `filter` on this process with `flags`: what seccomp() returns
/// (-1 on failure).
int installFilter(std::vector<sock_filter> filter, unsigned flags) {
  if (filter.empty()) return -1;
  const struct sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program));
}

/// Makes every later call in this process of the system calls `calls` fail
/// with `error`; false when this machine cannot (no seccomp, or a processor
/// the filter does not know).
bool failSystemCalls(std::initializer_list<long> calls, int error) {
  return installFilter(filterFor(calls, SECCOMP_RET_ERRNO |
                                            (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
                       0) == 0;
}

/// Makes every later call of this process that sets an extended attribute
/// (and so an ACL) fail with `error`, as a file system would that has no room
/// for it or does not support it; false when this machine cannot.
bool failSettingAttributes(int error) {
  return failSystemCalls({__NR_fsetxattr, __NR_setxattr, __NR_lsetxattr}, error);
}

/// Makes every later call of this process that removes a name fail.
bool failRemovingNames() {
  return failSystemCalls(
      {
#ifdef __NR_unlink
          __NR_unlink,
#endif
          __NR_unlinkat},
      EPERM);
}

/// Takes `capability` from this process (effective and permitted); false
/// when that fails.
bool dropCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const uint32_t bit = 1u << (capability % 32);
  data[capability / 32].effective &= ~bit;
  data[capability / 32].permitted &= ~bit;
  return ::syscall(SYS_capset, &header, data) == 0;
}

/// Runs `save` in a forked child, holding it at its first access check
/// (faccessat: a save makes one between looking at the old file and opening
/// it) until `meanwhile` has run here. Unprepared when this machine cannot
/// hold a system call (seccomp user notification).
ChildSave saveHeldAtTheAccessCheck(const std::function<void()>& meanwhile,
                                   const std::function<bool()>& save) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return ChildSave::Unprepared;
  UniqueFd ours(ends[0]), theirs(ends[1]);
  const pid_t pid = ::fork();
  if (pid < 0) return ChildSave::Unprepared;
  if (pid == 0) {
    ours.reset();
    const int listener = installFilter(filterFor(
                                           {
#ifdef __NR_faccessat
                                               __NR_faccessat,
#endif
                                               __NR_faccessat2},
                                           SECCOMP_RET_USER_NOTIF),
                                       SECCOMP_FILTER_FLAG_NEW_LISTENER);
    // The test process takes the listener (pidfd_getfd) and answers the
    // held call; -1 tells it there is none.
    if (::write(theirs.get(), &listener, sizeof listener) != sizeof listener || listener < 0)
      ::_exit(2);
    ::_exit(save() ? 0 : 1);
  }
  theirs.reset();
  int childListener = -1;
  UniqueFd listener;
  if (::read(ours.get(), &childListener, sizeof childListener) == sizeof childListener &&
      childListener >= 0) {
    const UniqueFd child(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (child)
      listener =
          UniqueFd(static_cast<int>(::syscall(SYS_pidfd_getfd, child.get(), childListener, 0)));
  }
  // Without the listener no one could answer the held call.
  if (!listener) ::kill(pid, SIGKILL);
  bool held = false;
  while (listener) {
    struct pollfd waiting = {listener.get(), POLLIN, 0};
    if (::poll(&waiting, 1, -1) < 0 && errno == EINTR) continue;
    if ((waiting.revents & POLLIN) == 0) break;  // the child has ended
    struct seccomp_notif call = {};
    if (::ioctl(listener.get(), SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
    if (!held) meanwhile();
    held = true;
    struct seccomp_notif_resp answer = {};
    answer.id = call.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    (void)::ioctl(listener.get(), SECCOMP_IOCTL_NOTIF_SEND, &answer);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || !held)
    return ChildSave::Unprepared;
  return WEXITSTATUS(status) == 0   ? ChildSave::Saved
         : WEXITSTATUS(status) == 1 ? ChildSave::Failed
                                    : ChildSave::Unprepared;
}

/// The ACL of the example: a list of mode 0640 that user 1234 may read and
/// write and its group may not touch; its mask makes it show as 0660.
constexpr const char kSharedAcl[] = "user::rw-,user:1234:rw-,group::---,mask::rw-,other::---";

class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(WriteFileAtomicallyTest, RoundTripsAndLeavesNoTemporaryFile) {
  const std::string path = dir_.file("list.txt");
  const std::string contents[] = {"Buy milk\t%0\nPay rent\t%100", "", "Caf\xC3\xA9\t%-5", "x"};
  for (const std::string& text : contents) {
    ASSERT_TRUE(writeFileAtomically(path, text));
    EXPECT_EQ(readBytes(path), text);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
  }
}

TEST_F(WriteFileAtomicallyTest, WritesAFileWithTheLongestPossibleName) {
  const std::string name(255, 'n');
  ASSERT_TRUE(writeFileAtomically(dir_.file(name), "long name"));
  EXPECT_EQ(readBytes(dir_.file(name)), "long name");
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{name});
}

TEST_F(WriteFileAtomicallyTest, RelativePathCountsFromTheWorkingFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const bool written = writeFileAtomically("list.txt", "relative");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(readBytes(dir_.file("list.txt")), "relative");
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
}

TEST_F(WriteFileAtomicallyTest, KeepsTheOldPermissions) {
  const std::string path = dir_.file("private.txt");
  writeBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomically(path, "new"));
  EXPECT_EQ(permissionsOf(path), 0600u);

  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(writeFileAtomically(path, "newer"));
  EXPECT_EQ(permissionsOf(path), 0640u);
  EXPECT_EQ(readBytes(path), "newer");
}

TEST_F(WriteFileAtomicallyTest, KeepsTheOldOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string path = dir_.file("users.txt");
  writeBytes(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomically(path, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readBytes(path), "new");
}

TEST_F(WriteFileAtomicallyTest, NewFileTakesTheDefaultPermissions) {
  ScopedUmask mask(027);
  const std::string path = dir_.file("new.txt");
  ASSERT_TRUE(writeFileAtomically(path, "fresh"));
  EXPECT_EQ(permissionsOf(path), 0640u);
  EXPECT_EQ(readBytes(path), "fresh");
}

TEST_F(WriteFileAtomicallyTest, SymbolicLinksStayAndTheirTargetIsReplaced) {
  struct Case {
    const char* name;
    std::string linkText;  // as stored in the link at dir/links/list.txt
    std::string target;    // the file that must receive the contents
  };
  std::filesystem::create_directories(dir_.file("links"));
  std::filesystem::create_directories(dir_.file("data"));
  const Case cases[] = {
      {"absolute link", dir_.file("data/absolute.txt"), dir_.file("data/absolute.txt")},
      {"relative link", "../data/relative.txt", dir_.file("data/relative.txt")},
      {"link in the same folder", "sibling.txt", dir_.file("links/sibling.txt")},
  };
  for (const Case& c : cases) {
    const std::string link = dir_.file("links/list.txt");
    std::filesystem::remove(link);
    writeBytes(c.target, "old contents");
    ASSERT_EQ(::chmod(c.target.c_str(), 0600), 0);
    std::filesystem::create_symlink(c.linkText, link);

    ASSERT_TRUE(writeFileAtomically(link, "new contents")) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.linkText) << c.name;
    EXPECT_EQ(readBytes(c.target), "new contents") << c.name;
    EXPECT_EQ(permissionsOf(c.target), 0600u) << c.name;
    std::filesystem::remove(c.target);
  }
  EXPECT_EQ(namesIn(dir_.file("data")), std::vector<std::string>{});
}

TEST_F(WriteFileAtomicallyTest, FollowsAChainOfLinksAndCreatesADanglingTarget) {
  const std::string target = dir_.file("target.txt");
  std::filesystem::create_symlink("target.txt", dir_.file("second"));
  std::filesystem::create_symlink(dir_.file("second"), dir_.file("first"));

  ASSERT_TRUE(writeFileAtomically(dir_.file("first"), "made through two links"));
  EXPECT_EQ(readBytes(target), "made through two links");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("first")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("second")));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"first", "second", "target.txt"}));
}

TEST_F(WriteFileAtomicallyTest, LinkLoopFails) {
  std::filesystem::create_symlink("b", dir_.file("a"));
  std::filesystem::create_symlink("a", dir_.file("b"));
  EXPECT_FALSE(writeFileAtomically(dir_.file("a"), "text"));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(WriteFileAtomicallyTest, FolderDestinationFailsAndLeavesNothing) {
  std::filesystem::create_directories(dir_.file("folder"));
  std::filesystem::create_symlink("folder", dir_.file("link-to-folder"));
  EXPECT_FALSE(writeFileAtomically(dir_.file("folder"), "text"));
  EXPECT_FALSE(writeFileAtomically(dir_.file("link-to-folder"), "text"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("folder")));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"folder", "link-to-folder"}));
  EXPECT_EQ(namesIn(dir_.file("folder")), std::vector<std::string>{});
}

TEST_F(WriteFileAtomicallyTest, MissingFolderFails) {
  EXPECT_FALSE(writeFileAtomically(dir_.file("missing/list.txt"), "text"));
  EXPECT_FALSE(writeFileAtomically("", "text"));
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{});
}

TEST_F(WriteFileAtomicallyTest, UnwritableFolderKeepsTheOldContents) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  const std::string folder = dir_.file("locked");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/list.txt";
  writeBytes(path, "old contents");
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);

  EXPECT_FALSE(writeFileAtomically(path, "new contents"));

  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(readBytes(path), "old contents");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"list.txt"});
}

// Nothing but a regular file that the writer may write is replaced.
TEST_F(WriteFileAtomicallyTest, ReplacesOnlyRegularFiles) {
  std::filesystem::create_directories(dir_.file("folder"));
  ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", dir_.file("link-to-fifo"));
  const bool hasDevice = ::mknod(dir_.file("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  const auto before = namesIn(dir_.path());
  for (const char* name : {"folder", "fifo", "link-to-fifo", "zero"}) {
    if (std::string(name) == "zero" && !hasDevice) continue;
    EXPECT_FALSE(writeFileAtomically(dir_.file(name), "text")) << name;
  }
  EXPECT_EQ(namesIn(dir_.path()), before);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.file("fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A user's read-only file is kept, also when the folder would allow
// replacing it; a file shared through its group keeps that group.
TEST_F(WriteFileAtomicallyTest, AnotherUserKeepsReadOnlyFilesAndSharedGroups) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  constexpr uid_t kUser = 65534, kOwner = 1;
  constexpr gid_t kUserGroup = 65534, kSharedGroup = 4242;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const testing::UserIdentity user{kUser, kUserGroup, {kSharedGroup}};

  const std::string readOnly = dir_.file("read-only.txt");
  writeBytes(readOnly, "old");
  ASSERT_EQ(::chown(readOnly.c_str(), kUser, kUserGroup), 0);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  EXPECT_EQ(testing::runInChildAs(user, [&] { return writeFileAtomically(readOnly, "new"); }),
            false);
  EXPECT_EQ(readBytes(readOnly), "old");
  EXPECT_EQ(permissionsOf(readOnly), 0444u);

  const std::string shared = dir_.file("shared.txt");
  writeBytes(shared, "old");
  ASSERT_EQ(::chown(shared.c_str(), kOwner, kSharedGroup), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  EXPECT_EQ(testing::runInChildAs(user, [&] { return writeFileAtomically(shared, "new"); }), true);
  EXPECT_EQ(readBytes(shared), "new");
  struct stat info {};
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kUser);
  EXPECT_EQ(info.st_gid, kSharedGroup);
  EXPECT_EQ(info.st_mode & 0777, 0664u);
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"read-only.txt", "shared.txt"}));
}

TEST_F(WriteFileAtomicallyTest, WithoutFollowingALinkAtTheDestinationIsReplaced) {
  writeBytes(dir_.file("list.txt"), "the list");
  std::filesystem::create_symlink("list.txt", dir_.file("out.pdf"));
  AtomicWriteOptions options;
  options.followLinks = false;
  ASSERT_TRUE(writeFileAtomically(dir_.file("out.pdf"), "document", options));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_.file("out.pdf")));
  EXPECT_EQ(readBytes(dir_.file("out.pdf")), "document");
  EXPECT_EQ(readBytes(dir_.file("list.txt")), "the list");
}

TEST_F(WriteFileAtomicallyTest, WithoutReplacingAnythingThereIsKept) {
  AtomicWriteOptions options;
  options.replaceExisting = false;
  options.followLinks = false;
  writeBytes(dir_.file("taken"), "kept");
  std::filesystem::create_symlink("nowhere", dir_.file("dangling"));
  EXPECT_FALSE(writeFileAtomically(dir_.file("taken"), "new", options));
  EXPECT_FALSE(writeFileAtomically(dir_.file("dangling"), "new", options));
  EXPECT_EQ(readBytes(dir_.file("taken")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("dangling")));
  ASSERT_TRUE(writeFileAtomically(dir_.file("free"), "new", options));
  EXPECT_EQ(readBytes(dir_.file("free")), "new");
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"dangling", "free", "taken"}));
}

// The old file that a save looked at is the one it opens to read the
// access from: another file put in its place in between (here while the save
// is held at its access check) makes the save fail and is left as it is.
TEST_F(WriteFileAtomicallyTest, AFileSwappedInBeforeTheOpenIsLeftAlone) {
  const std::string path = dir_.file("list.txt");
  const std::string other = dir_.file("other");
  struct Case {
    const char* name;
    std::function<void()> makeOther;
  };
  const Case cases[] = {
      {"another regular file", [&] { writeBytes(other, "another file"); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(other.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    writeBytes(path, "old");
    c.makeOther();
    struct stat swapped {};
    ASSERT_EQ(::lstat(other.c_str(), &swapped), 0);

    const ChildSave save =
        saveHeldAtTheAccessCheck([&] { std::filesystem::rename(other, path); },
                                 [&] { return writeFileAtomically(path, "new"); });
    if (save == ChildSave::Unprepared)
      GTEST_SKIP() << "this machine cannot hold a system call (seccomp user notification)";

    EXPECT_EQ(save, ChildSave::Failed) << c.name;
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, swapped.st_ino) << c.name;
    if (S_ISREG(info.st_mode)) {
      EXPECT_EQ(readBytes(path), "another file") << c.name;
    }
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"}) << c.name;
  }
}

// A file that its owner may write but not read (a PDF of mode 0200, say) is
// replaced, and keeps its mode.
TEST_F(WriteFileAtomicallyTest, AFileThatMayOnlyBeWrittenIsReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const std::string path = dir_.file("Quillory.pdf");
  writeBytes(path, "old document");
  ASSERT_EQ(::chown(path.c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  AtomicWriteOptions options;
  options.followLinks = false;

  EXPECT_EQ(
      testing::runInChildAs({1000, 1000, {}},
                            [&] { return writeFileAtomically(path, "new document", options); }),
      true);

  EXPECT_EQ(readBytes(path), "new document");
  EXPECT_EQ(permissionsOf(path), 0200u);
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"Quillory.pdf"});
}

// A save carries the list's ACL and user.* attributes over, and its mode
// with them; set-user-ID and set-group-ID bits are not carried. In a folder
// with a default ACL the new file takes the old one's ACL, not the folder's.
TEST_F(WriteFileAtomicallyTest, KeepsTheAclAndExtendedAttributes) {
  struct Case {
    const char* name;
    mode_t mode;
    const char* acl;  // nullptr: none beyond the mode
    Attributes attributes;
    mode_t savedMode;  // what permissionsOf shows after the save
  };
  const Attributes attributes = {
      {"user.tag", "red"}, {"user.empty", ""}, {"user.bytes", std::string("\0\xff\n", 3)}};
  const Case cases[] = {
      {"plain 0640", 0640, nullptr, {}, 0640},
      {"the example ACL: group class bits show its mask", 0640, kSharedAcl, {}, 0660},
      {"a mask narrower than a named entry",
       0600,
       "user::rw-,user:1234:rwx,group::r--,group:4242:rw-,mask::r--,other::---",
       {},
       0640},
      {"user.* attributes", 0600, nullptr, attributes, 0600},
      {"the example ACL and user.* attributes", 0640, kSharedAcl, attributes, 0660},
      {"set-user-ID and set-group-ID bits", 06755, nullptr, {}, 0755},
      {"set-user-ID bit and the example ACL", 04640, kSharedAcl, {}, 0660},
  };
  const std::string plainFolder = dir_.file("plain");
  const std::string inheritingFolder = dir_.file("inheriting");
  std::filesystem::create_directories(plainFolder);
  std::filesystem::create_directories(inheritingFolder);
  if (!setAcl(inheritingFolder, "user::rwx,user:4321:rwx,group::r-x,mask::rwx,other::---",
              ACL_TYPE_DEFAULT))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);

  for (const std::string& folder : {plainFolder, inheritingFolder}) {
    for (const Case& c : cases) {
      const std::string path = folder + "/list.txt";
      const std::string what = std::string(c.name) + " in " + folder;
      std::filesystem::remove(path);
      writeBytes(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0) << what;
      // A list made in the inheriting folder took the folder's default ACL;
      // it gets its own, or none.
      ASSERT_TRUE(setAcl(path, c.acl != nullptr ? c.acl : "user::rw-,group::---,other::---"))
          << what << ": " << std::strerror(errno);
      if (c.acl == nullptr) {
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0) << what;
      }
      if (!setAttributes(path, c.attributes))
        GTEST_SKIP() << "the temporary folder's file system takes no user.* attributes: "
                     << std::strerror(errno);
      const std::string aclBefore = aclOf(path);
      ASSERT_EQ(permissionsOf(path) & 07000, c.mode & 07000) << what;
      ASSERT_EQ(hasExtendedAcl(path), c.acl != nullptr) << what;
      ASSERT_EQ(userAttributesOf(path), c.attributes) << what;

      ASSERT_TRUE(writeFileAtomically(path, "new")) << what;

      EXPECT_EQ(readBytes(path), "new") << what;
      EXPECT_EQ(aclOf(path), aclBefore) << what;
      EXPECT_EQ(hasExtendedAcl(path), c.acl != nullptr) << what;
      EXPECT_EQ(permissionsOf(path), c.savedMode) << what;
      EXPECT_EQ(userAttributesOf(path), c.attributes) << what;
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{"list.txt"}) << what;
    }
  }
}

// A list whose extended attributes fill their room, in a folder whose
// default ACL names a user the list does not: the new file takes the list's
// own ACL before the attributes, so they all fit again, and the user the
// folder names cannot open it.
TEST_F(WriteFileAtomicallyTest, AFoldersDefaultAclTakesNoRoomAndLetsNoOneIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  const std::string path = dir_.file("list.txt");
  writeBytes(path, "a\t%0");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  Attributes attributes;
  const auto fill = [&](const std::string& prefix, const std::string& value) {
    for (int i = 0;; ++i) {
      const std::string name = "user." + prefix + std::to_string(i);
      if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) return errno;
      attributes[name] = value;
    }
  };
  const int full = fill("k", std::string(200, 'v'));
  if (full == ENOTSUP) GTEST_SKIP() << "the temporary folder's file system takes no attributes";
  ASSERT_EQ(full, ENOSPC);
  ASSERT_EQ(fill("s", "x"), ENOSPC);
  if (!setAcl(dir_.path(), "user::rwx,user:1001:rw-,group::r-x,mask::rwx,other::r-x",
              ACL_TYPE_DEFAULT))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);

  for (const char* text : {"a\t%0\nc\t%0", "a\t%0\nc\t%0\nd\t%0"}) {
    ASSERT_TRUE(writeFileAtomically(path, text));
    EXPECT_EQ(readBytes(path), text);
    EXPECT_EQ(userAttributesOf(path), attributes);
    EXPECT_FALSE(hasExtendedAcl(path));
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(testing::openRightsAs(path, {1001, 1001, {}}), 0u);
  }
}

// When the new file cannot take what the list has, the save fails and the
// list stays as it was: an ACL is never lost, so access is never widened; an
// attribute is lost only where the file system does not support it.
TEST_F(WriteFileAtomicallyTest, WhatCannotBeCarriedFailsTheSave) {
  struct Case {
    const char* name;
    mode_t mode;
    const char* acl;  // nullptr: none beyond the mode
    Attributes attributes;
    int settingFails;  // the error of every setting of an attribute
    bool saved;
    mode_t savedMode;  // after a save
  };
  const Attributes tag = {{"user.tag", "red"}};
  const Case cases[] = {
      {"an ACL where there is no room for it", 0640, kSharedAcl, {}, ENOSPC, false, 0},
      {"an ACL where ACLs are not supported", 0640, kSharedAcl, {}, EOPNOTSUPP, false, 0},
      {"a user.* attribute that meets an I/O error", 0640, nullptr, tag, EIO, false, 0},
      {"a user.* attribute where attributes are not supported: dropped", 0640, nullptr, tag,
       EOPNOTSUPP, true, 0640},
      {"no ACL where ACLs are not supported", 0640, nullptr, {}, EOPNOTSUPP, true, 0640},
      {"set-user-ID bit where ACLs are not supported", 04750, nullptr, {}, EOPNOTSUPP, true, 0750},
  };
  const std::string path = dir_.file("list.txt");
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    writeBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0) << c.name;
    if (c.acl != nullptr && !setAcl(path, c.acl))
      GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
    if (!setAttributes(path, c.attributes))
      GTEST_SKIP() << "the temporary folder's file system takes no user.* attributes: "
                   << std::strerror(errno);
    const std::string aclBefore = aclOf(path);
    const unsigned modeBefore = permissionsOf(path);

    const ChildSave save = saveInChild([&] { return failSettingAttributes(c.settingFails); },
                                       [&] { return writeFileAtomically(path, "new"); });
    if (save == ChildSave::Unprepared)
      GTEST_SKIP() << "this machine cannot make setting attributes fail (seccomp)";

    EXPECT_EQ(save == ChildSave::Saved, c.saved) << c.name;
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"}) << c.name;
    if (c.saved) {
      EXPECT_EQ(readBytes(path), "new") << c.name;
      EXPECT_FALSE(hasExtendedAcl(path)) << c.name;
      EXPECT_EQ(permissionsOf(path), c.savedMode) << c.name;
      EXPECT_EQ(userAttributesOf(path), Attributes{}) << c.name;
    } else {
      EXPECT_EQ(readBytes(path), "old") << c.name;
      EXPECT_EQ(aclOf(path), aclBefore) << c.name;
      EXPECT_EQ(permissionsOf(path), modeBefore) << c.name;
      EXPECT_EQ(userAttributesOf(path), c.attributes) << c.name;
    }
  }
}

// perm_copy_fd, when it cannot set an ACL, gives the new file the ACL's mode
// before it fails (0660 for the example). The save sets the ACL first itself,
// so that a failure leaves the temporary file, for as long as it is there,
// closed to the group that may not read the list. (Here it stays, as its
// removal is made to fail too.)
TEST_F(WriteFileAtomicallyTest, AFailedAclLeavesTheTemporaryFileClosedToOthers) {
  const std::string path = dir_.file("list.txt");
  writeBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  if (!setAcl(path, kSharedAcl))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);

  const ChildSave save =
      saveInChild([] { return failSettingAttributes(ENOSPC) && failRemovingNames(); },
                  [&] { return writeFileAtomically(path, "new"); });
  if (save == ChildSave::Unprepared)
    GTEST_SKIP() << "this machine cannot make system calls fail (seccomp)";

  EXPECT_EQ(save, ChildSave::Failed);
  EXPECT_EQ(readBytes(path), "old");
  const std::vector<std::string> names = namesIn(dir_.path());
  ASSERT_EQ(names.size(), 2u);
  const std::string left = dir_.file(names[0] == "list.txt" ? names[1] : names[0]);
  EXPECT_EQ(permissionsOf(left), 0600u);
  EXPECT_FALSE(hasExtendedAcl(left));
}

// Two ways a save meets an ACL or attribute that this process may not set on
// the new file: root without CAP_FOWNER gives the new file to the list's
// owner and may then not set its ACL; a user other than root may set no
// security.* attribute. Both keep the list as it was.
TEST_F(WriteFileAtomicallyTest, WhatThisProcessMayNotSetFailsTheSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users and drop capabilities";
  constexpr uid_t kUser = 65534, kOwner = 1;
  constexpr gid_t kUserGroup = 65534, kSharedGroup = 4242;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const std::string path = dir_.file("list.txt");

  struct Case {
    const char* name;
    Attributes attributes;
    std::function<bool()> becomeSaver;
  };
  const Case cases[] = {
      {"root without CAP_FOWNER, the example ACL", {}, [] { return dropCapability(CAP_FOWNER); }},
      {"a user the ACL lets write, a security.* attribute",
       {{"security.quillorycl-test", "label"}},
       [] {
         const gid_t none[] = {kUserGroup};
         return ::setgroups(1, none) == 0 && ::setgid(kUserGroup) == 0 && ::setuid(kUser) == 0;
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    writeBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), kOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (!setAcl(path, "user::rw-,user:1234:rw-,user:65534:rw-,group::---,mask::rw-,other::---"))
      GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
    for (const auto& [name, value] : c.attributes)
      if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system takes no " << name << ": "
                     << std::strerror(errno);
    const std::string aclBefore = aclOf(path);

    const ChildSave save =
        saveInChild(c.becomeSaver, [&] { return writeFileAtomically(path, "new"); });
    ASSERT_NE(save, ChildSave::Unprepared) << c.name;

    EXPECT_EQ(save, ChildSave::Failed) << c.name;
    EXPECT_EQ(readBytes(path), "old") << c.name;
    EXPECT_EQ(aclOf(path), aclBefore) << c.name;
    EXPECT_EQ(permissionsOf(path), 0660u) << c.name;
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"}) << c.name;
  }
}

/// The people of the tests of saves by other users, as the user database
/// that SharedListFixture gives its saves knows them. 1000 and 1003 share
/// group 1000, 1001 and 1002 group 1001; 1007 and 1008 belong to group 2000
/// besides their own, 1006 has it as their own; 1009 belongs to 3000.
namespace people {
using testing::UserIdentity;
const UserIdentity owner{1000, 1000, {}}, ownersMate{1003, 1000, {}};
const UserIdentity aclUser{1001, 1001, {}}, aclUsersMate{1002, 1001, {}};
const UserIdentity stranger{1004, 1004, {}}, named{1005, 1005, {}};
const UserIdentity membersMate{1006, 2000, {}}, member{1007, 1007, {2000}};
const UserIdentity sharingOwner{1008, 1008, {2000}}, foldersMember{1009, 1009, {3000}};
constexpr char kPasswd[] =
    "owner:x:1000:1000::/:/bin/sh\n"
    "acl-user:x:1001:1001::/:/bin/sh\n"
    "acl-users-mate:x:1002:1001::/:/bin/sh\n"
    "owners-mate:x:1003:1000::/:/bin/sh\n"
    "stranger:x:1004:1004::/:/bin/sh\n"
    "named:x:1005:1005::/:/bin/sh\n"
    "members-mate:x:1006:2000::/:/bin/sh\n"
    "member:x:1007:1007::/:/bin/sh\n"
    "sharing-owner:x:1008:1008::/:/bin/sh\n"
    "folders-member:x:1009:1009::/:/bin/sh\n";
constexpr char kGroup[] =
    "owner:x:1000:\nacl-user:x:1001:\nshared:x:2000:member,sharing-owner\n"
    "folder:x:3000:folders-member\n";
}  // namespace people

/// Saves by other users: each in a child that sees the user database of
/// `people` and takes the saver's identity.
class SavesByOtherUsersTest : public WriteFileAtomicallyTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (testing::nameServiceCacheRuns())
      GTEST_SKIP() << "nscd serves the user database on this machine";
    std::filesystem::create_directories(dir_.file("system"));
    database_ = testing::userDatabaseFiles(dir_.file("system"), people::kPasswd, people::kGroup);
    std::filesystem::create_directories(dir_.file("lists"));
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.file("lists").c_str(), 0777), 0);
  }

  /// Saves `text` at `path` as `saver`; `prepare` runs first, as the saver.
  ChildSave saveAs(
      const testing::UserIdentity& saver, const std::string& path, const std::string& text,
      const std::function<bool()>& prepare = [] { return true; }) {
    return saveInChild(
        [&] {
          return testing::bindFilesPrivately(database_) && testing::becomeUser(saver) && prepare();
        },
        [&] { return writeFileAtomically(path, text); });
  }

  std::vector<testing::BoundFile> database_;
};

// Saves by users other than the list's owner, who cannot give the new file
// the old owner or group, and the owner's saves after them: what each person
// may open stays what it was, and a list shared through its group keeps no
// ACL.
TEST_F(SavesByOtherUsersTest, KeepEveryonesRights) {
  using namespace people;
  using testing::kMayRead;
  using testing::kMayWrite;
  constexpr unsigned kReadWrite = kMayRead | kMayWrite;
  struct Case {
    const char* name;
    FileOwnership owners;
    mode_t mode;
    const char* acl;                    // nullptr: none beyond the mode
    std::optional<gid_t> setgidFolder;  // the group of the list's folder
    std::vector<UserIdentity> savers;
    std::vector<std::pair<UserIdentity, unsigned>> rights;
    bool keepsNoAcl;
  };
  const Case cases[] = {
      {"a user the ACL lets write",
       {1000, 1000},
       0640,
       "user::rw-,user:1001:rw-,group::r--,mask::rw-,other::---",
       std::nullopt,
       {aclUser, owner, aclUser},
       {{owner, kReadWrite},
        {aclUser, kReadWrite},
        {aclUsersMate, 0},
        {ownersMate, kMayRead},
        {stranger, 0}},
       false},
      {"the same in a set-group-ID folder of another group",
       {1000, 1000},
       0640,
       "user::rw-,user:1001:rw-,group::r--,mask::rw-,other::---",
       3000,
       {aclUser, owner, aclUser},
       {{owner, kReadWrite},
        {aclUser, kReadWrite},
        {aclUsersMate, 0},
        {ownersMate, kMayRead},
        {foldersMember, 0}},
       false},
      {"0646, saved through other",
       {1000, 1000},
       0646,
       nullptr,
       std::nullopt,
       {aclUser, owner, aclUser},
       {{owner, kReadWrite},
        {aclUser, kReadWrite},
        {aclUsersMate, kReadWrite},
        {ownersMate, kMayRead},
        {stranger, kReadWrite}},
       false},
      {"0666 and a mask of r--, saved through other",
       {1000, 1000},
       0666,
       "user::rw-,user:1005:rw-,group::rw-,mask::r--,other::rw-",
       std::nullopt,
       {aclUser, owner, stranger},
       {{owner, kReadWrite},
        {aclUser, kReadWrite},
        {aclUsersMate, kReadWrite},
        {ownersMate, kMayRead},
        {named, kMayRead},
        {stranger, kReadWrite}},
       false},
      {"0660, saved by a member of its group, the owner not in it",
       {1000, 2000},
       0660,
       nullptr,
       std::nullopt,
       {member, owner, member},
       {{owner, kReadWrite},
        {member, kReadWrite},
        {membersMate, kReadWrite},
        {aclUsersMate, 0},
        {ownersMate, 0}},
       false},
      {"0660, shared through its group",
       {1008, 2000},
       0660,
       nullptr,
       std::nullopt,
       {member, sharingOwner, member},
       {{sharingOwner, kReadWrite}, {member, kReadWrite}, {membersMate, kReadWrite}, {owner, 0}},
       true},
      {"0666, saved by anyone",
       {1000, 1000},
       0666,
       nullptr,
       std::nullopt,
       {stranger, aclUser, owner},
       {{owner, kReadWrite},
        {aclUser, kReadWrite},
        {ownersMate, kReadWrite},
        {stranger, kReadWrite}},
       true},
  };
  const std::string folder = dir_.file("lists");
  const std::string path = folder + "/list.txt";
  for (const Case& c : cases) {
    ASSERT_EQ(::chown(folder.c_str(), 0, c.setgidFolder.value_or(0)), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.setgidFolder ? 02777 : 0777), 0);
    writeBytes(path, "first");
    ASSERT_EQ(::chown(path.c_str(), c.owners.user, c.owners.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.acl != nullptr && !setAcl(path, c.acl))
      GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
    for (const auto& [person, rights] : c.rights)
      ASSERT_EQ(testing::openRightsAs(path, person), rights) << c.name << ": user " << person.uid;

    for (size_t save = 0; save < c.savers.size(); ++save) {
      const UserIdentity& saver = c.savers[save];
      const std::string text = "save " + std::to_string(save);
      const std::string what = std::string(c.name) + ", " + text + " by " +
                               std::to_string(saver.uid) + " gave " + aclOf(path);
      ASSERT_EQ(saveAs(saver, path, text), ChildSave::Saved) << what;
      EXPECT_EQ(readBytes(path), text) << what;
      for (const auto& [person, rights] : c.rights)
        EXPECT_EQ(testing::openRightsAs(path, person), rights)
            << what << ": user " << person.uid << " of group " << person.gid;
      if (c.keepsNoAcl) {
        EXPECT_FALSE(hasExtendedAcl(path)) << what;
      }
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"list.txt"}) << c.name;
    std::filesystem::remove(path);
  }
}

// Where the file system has no ACLs (here: setting one fails with
// EOPNOTSUPP), a list shared through its group or "other" still saves, and
// one whose rights need an ACL on the new file fails and stays as it was.
TEST_F(SavesByOtherUsersTest, WithoutAclsSaveWhatTheBitsCanKeep) {
  using namespace people;
  struct Case {
    const char* name;
    FileOwnership owners;
    mode_t mode;
    UserIdentity saver;
    bool saved;
  };
  const Case cases[] = {
      {"0660, shared through its group", {1008, 2000}, 0660, member, true},
      {"0666, saved by anyone", {1000, 1000}, 0666, stranger, true},
      {"0646, saved through other", {1000, 1000}, 0646, aclUser, false},
      {"0660, the owner not in its group", {1000, 2000}, 0660, member, false},
  };
  const std::string path = dir_.file("lists/list.txt");
  for (const Case& c : cases) {
    writeBytes(path, "old");
    ASSERT_EQ(::chown(path.c_str(), c.owners.user, c.owners.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);

    const ChildSave save =
        saveAs(c.saver, path, "new", [] { return failSettingAttributes(EOPNOTSUPP); });
    ASSERT_NE(save, ChildSave::Unprepared) << c.name;

    EXPECT_EQ(save == ChildSave::Saved, c.saved) << c.name;
    EXPECT_EQ(readBytes(path), c.saved ? "new" : "old") << c.name;
    EXPECT_EQ(permissionsOf(path), c.mode) << c.name;
    EXPECT_EQ(namesIn(dir_.file("lists")), std::vector<std::string>{"list.txt"}) << c.name;
    std::filesystem::remove(path);
  }
}

// A user who may only read the list can change neither it nor its ACL.
TEST_F(WriteFileAtomicallyTest, AUserWhoMayOnlyReadChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const std::string path = dir_.file("list.txt");
  writeBytes(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  if (!setAcl(path, "user::rw-,user:1001:r--,group::r--,mask::r--,other::r--"))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
  const std::string aclBefore = aclOf(path);

  const testing::UserIdentity reader{1001, 1001, {}};
  EXPECT_EQ(testing::runInChildAs(reader, [&] { return writeFileAtomically(path, "new"); }), false);

  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(aclOf(path), aclBefore);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1000u);
  EXPECT_EQ(info.st_gid, 1000u);
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
}

// Temporary files that ended runs left are removed, and only those of the
// destination's own pattern.
TEST_F(WriteFileAtomicallyTest, RemovesLeftoverTemporaryFilesOnRequest) {
  const std::vector<std::string> leftovers = {".list.txt.quillorycl-a1B2c3",
                                              ".list.txt.quillorycl-ZZZZZZ"};
  const std::vector<std::string> others = {
      ".list.txt.quillorycl-abc",     ".list.txt.quillorycl-abcdefg", ".list.txt.backup",
      ".other.txt.quillorycl-a1B2c3", "list.txt.quillorycl-a1B2c3",   ".list.txt.quillorycl-ab.de1",
  };
  for (const std::string& name : leftovers) writeBytes(dir_.file(name), "left");
  for (const std::string& name : others) writeBytes(dir_.file(name), "mine");
  std::filesystem::create_directories(dir_.file(".list.txt.quillorycl-folder"));

  ASSERT_TRUE(writeFileAtomically(dir_.file("list.txt"), "first"));
  for (const std::string& name : leftovers) EXPECT_TRUE(std::filesystem::exists(dir_.file(name)));

  AtomicWriteOptions options;
  options.removeLeftovers = true;
  ASSERT_TRUE(writeFileAtomically(dir_.file("list.txt"), "second", options));
  EXPECT_EQ(readBytes(dir_.file("list.txt")), "second");
  for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir_.file(name)));
  for (const std::string& name : others) EXPECT_EQ(readBytes(dir_.file(name)), "mine") << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file(".list.txt.quillorycl-folder")));
}

}  // namespace
}  // namespace quillory

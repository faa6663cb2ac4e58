#include "platform/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::namesIn;
using testing::permissionsOf;
using testing::readBytes;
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

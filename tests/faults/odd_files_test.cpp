// Files that are not what the tool expects: FIFOs, sockets and device nodes
// where a list, the preferences or user-dirs.dirs should be; lists the user
// may not write or shares through a group; lists from other editors.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_fixture.h"
#include "platform/unique_fd.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
using testing::writeBytes;

/// The kinds of entry that are no regular file.
enum class Kind { Fifo, Socket, EndlessDevice, LinkToFifo, LinkToEndlessDevice };

/// Says that a kind of entry could not be made here (a file system that
/// allows no device nodes), so that its cases are seen to be left out.
void noteLeftOut(Kind kind) {
  std::printf("left out: entry kind %d cannot be made here\n", static_cast<int>(kind));
}

/// Makes an entry of `kind` at `path`; false when this machine cannot (no
/// device nodes in this file system). `owner` keeps a socket bound.
bool makeEntry(Kind kind, const std::string& path, UniqueFd& owner) {
  switch (kind) {
    case Kind::Fifo:
      return ::mkfifo(path.c_str(), 0666) == 0;
    case Kind::Socket: {
      owner = UniqueFd(::socket(AF_UNIX, SOCK_STREAM, 0));
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::strcpy(address.sun_path, path.c_str());
      return ::bind(owner.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    case Kind::EndlessDevice:
      // The numbers of the device that reads as zeros without end.
      return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    case Kind::LinkToFifo:
      return makeEntry(Kind::Fifo, path + ".target", owner) &&
             ::symlink((path + ".target").c_str(), path.c_str()) == 0;
    case Kind::LinkToEndlessDevice:
      return makeEntry(Kind::EndlessDevice, path + ".target", owner) &&
             ::symlink((path + ".target").c_str(), path.c_str()) == 0;
  }
  return false;
}

const Kind kKinds[] = {Kind::Fifo, Kind::Socket, Kind::EndlessDevice, Kind::LinkToFifo,
                       Kind::LinkToEndlessDevice};

/// The file type bits of the entry at `path`, not following a link.
mode_t typeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

using OddFileTest = FaultTest;

// A list path that names no regular file is a failed reading, never written,
// and never hangs or exhausts the run.
TEST_F(OddFileTest, AListThatIsNoRegularFileIsNeitherReadNorReplaced) {
  for (const Kind kind : kKinds) {
    std::filesystem::remove_all(listFolder());
    std::filesystem::create_directories(listFolder());
    UniqueFd owner;
    if (!makeEntry(kind, listPath(), owner)) {
      noteLeftOut(kind);
      continue;
    }
    const mode_t typeBefore = typeOf(listPath());

    const RunResult run = runOnList({"+", "x"});

    const int k = static_cast<int>(kind);
    EXPECT_EQ(run.status, 0) << k;
    EXPECT_EQ(run.out.rfind(std::string(kLoadFailed) + std::string(kWriteFailed), 0), 0u)
        << k << ": " << run.out;
    EXPECT_EQ(typeOf(listPath()), typeBefore) << k;
  }
}

// A companion preferences file or user-dirs.dirs that is no regular file
// counts as missing.
TEST_F(OddFileTest, SettingsFilesThatAreNoRegularFilesCountAsMissing) {
  const std::string config = home_.file(".config");
  for (const Kind kind : kKinds) {
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    UniqueFd owner;
    if (!makeEntry(kind, config + "/com.quillory.Quillory.plist", owner)) {
      noteLeftOut(kind);
      continue;
    }
    const RunResult run = runTool({"l"}, options());
    EXPECT_EQ(run.status, 2) << static_cast<int>(kind) << run.out;
    EXPECT_TRUE(contains(run.out, "No file in the preferences from the app.")) << run.out;
  }

  std::filesystem::create_directories(home_.file("Desktop"));
  writeBytes(listPath(), "milk\t%0");
  for (const Kind kind : kKinds) {
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    std::filesystem::remove(home_.file("Desktop/Quillory.pdf"));
    UniqueFd owner;
    if (!makeEntry(kind, config + "/user-dirs.dirs", owner)) {
      noteLeftOut(kind);
      continue;
    }
    const RunResult run = runOnList({"p"});
    EXPECT_EQ(run.status, 0) << static_cast<int>(kind);
    EXPECT_EQ(run.out, "") << static_cast<int>(kind);
    EXPECT_TRUE(std::filesystem::is_regular_file(home_.file("Desktop/Quillory.pdf")));
  }
}

// Runs as a user other than root, whose files the test sets up.
class OtherUserTest : public FaultTest {
 protected:
  static constexpr uid_t kUser = 65534, kOwner = 1;
  static constexpr gid_t kUserGroup = 65534, kSharedGroup = 4242;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    ASSERT_EQ(::chmod(home_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(listFolder().c_str(), 0777), 0);
  }

  /// Options of a run as kUser, also a member of kSharedGroup.
  RunOptions asUser() const {
    RunOptions runOptions = options();
    runOptions.user = testing::UserIdentity{kUser, kUserGroup, {kSharedGroup}};
    return runOptions;
  }
};

TEST_F(OtherUserTest, AReadOnlyListIsKept) {
  const std::string list = "milk\t%0\nbread\t%40";
  writeBytes(listPath(), list);
  ASSERT_EQ(::chown(listPath().c_str(), kUser, kUserGroup), 0);
  ASSERT_EQ(::chmod(listPath().c_str(), 0444), 0);

  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"clean"}, {"+", "x"}, {"save"}}) {
    const RunResult run = runOnList(command, asUser());
    EXPECT_EQ(run.status, 0) << command[0];
    EXPECT_EQ(run.out.rfind(kWriteFailed, 0), 0u) << command[0] << ": " << run.out;
    EXPECT_EQ(readBytes(listPath()), list) << command[0];
    EXPECT_EQ(testing::permissionsOf(listPath()), 0444u);
  }
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

TEST_F(OtherUserTest, AListSharedThroughItsGroupKeepsTheGroup) {
  writeBytes(listPath(), "milk\t%0");
  ASSERT_EQ(::chown(listPath().c_str(), kOwner, kSharedGroup), 0);
  ASSERT_EQ(::chmod(listPath().c_str(), 0664), 0);

  const RunResult run = runOnList({"+", "eggs"}, asUser());

  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(contains(run.out, "Error")) << run.out;
  EXPECT_EQ(readBytes(listPath()), "milk\t%0\neggs\t%0");
  struct stat info {};
  ASSERT_EQ(::stat(listPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, kSharedGroup);
  EXPECT_EQ(info.st_mode & 07777, 0664u);
}

// Lists written by other editors.
TEST_F(OddFileTest, ForeignListsAreReadWholeOrNotAtAll) {
  struct Case {
    std::string name;
    std::string before;
    /// What a save leaves; the bytes before when the reading must fail.
    std::string after;
  };
  const std::vector<Case> cases = {
      {"CR LF line breaks", "milk\t%40\r\nbread\t%100\r\n", "milk\t%40\nbread\t%100"},
      {"CR inside a text", "mi\rlk\t%40\r\n", "mi\rlk\t%40"},
      {"UTF-16 LE without a byte-order mark",
       std::string("m\0i\0\t\0%\0"
                   "4\0",
                   10),
       std::string("m\0i\0\t\0%\0"
                   "4\0",
                   10)},
      {"UTF-16 BE without a byte-order mark",
       std::string("\0m\0i\0\t\0%\0"
                   "4",
                   10),
       std::string("\0m\0i\0\t\0%\0"
                   "4",
                   10)},
      {"a NUL byte", std::string("milk\t%0\nbr\0ead\t%1", 17),
       std::string("milk\t%0\nbr\0ead\t%1", 17)},
  };
  for (const Case& c : cases) {
    writeBytes(listPath(), c.before);
    const RunResult run = runOnList({"save"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(readBytes(listPath()), c.after) << c.name;
    const bool unreadable = c.after == c.before;
    EXPECT_EQ(run.out.rfind(kLoadFailed, 0) == 0, unreadable) << c.name << ": " << run.out;
  }
}

}  // namespace
}  // namespace quillory::faults

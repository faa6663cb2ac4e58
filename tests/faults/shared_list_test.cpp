// Runs of the tool that meet on one list: many at once, one held up by
// another, and one after a run that was killed in the middle of a save; lists
// shared through an ACL and saved by other users; lists whose long names
// share their first bytes.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_fixture.h"
#include "platform/unique_fd.h"
#include "support/access_control.h"

namespace quillory::faults {
namespace {

using testing::aclOf;
using testing::readBytes;
using testing::setAcl;
using testing::writeBytes;

/// The lines of `list`, sorted.
std::vector<std::string> sortedLines(const std::string& list) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find('\n', start), list.size());
    if (end > start) lines.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

using SharedListTest = FaultTest;

TEST_F(SharedListTest, ParallelAddsAllLand) {
  constexpr int kRuns = 20;
  writeBytes(listPath(), "");
  RunOptions runOptions = options();
  std::vector<std::unique_ptr<testing::ChildProcess>> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.push_back(std::make_unique<testing::ChildProcess>(
        toolProcessOptions({"path", listPath(), "+", "task-" + std::to_string(i)}, runOptions)));
  for (auto& run : runs) EXPECT_EQ(run->finish().status, 0);

  std::vector<std::string> expected;
  for (int i = 0; i < kRuns; ++i) expected.push_back("task-" + std::to_string(i) + "\t%0");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedLines(readBytes(listPath())), expected);
  // No lock file or temporary file beside the list.
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

// Another run that keeps the list longer than the wait: this one says so and
// changes nothing.
TEST_F(SharedListTest, AListHeldTooLongIsLeftAlone) {
  const std::string list = "milk\t%0";
  writeBytes(listPath(), list);
  UniqueFd holder(::open(listPath().c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(holder);
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

  const RunResult run = runOnList({"+", "eggs"});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("The list file is locked by another program. Please try again.\n"
                          "Error writing file.\n",
                          0),
            0u)
      << run.out;
  EXPECT_EQ(readBytes(listPath()), list);
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

// A run that only reads the list, such as a PDF export of a long one, lets
// other runs at it before its slow work: an add started meanwhile lands at
// once, while the export is still making its document.
TEST_F(SharedListTest, AnExportLetsOtherRunsIn) {
  writeBytes(listPath(), listOf(50000));
  const std::string document = home_.file("out.pdf");
  testing::ChildProcess exporting = startTool({"path", listPath(), "p", "a", document}, options());
  // Time for the export to read the list; were it quicker, the add would go
  // first and the export would wait for it, which the checks allow too.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const RunResult add = runOnList({"+", "x"});

  EXPECT_EQ(add.status, 0);
  EXPECT_FALSE(contains(add.out, "in use")) << add.out;
  // The document is renamed into place when the export ends.
  EXPECT_FALSE(std::filesystem::exists(document)) << "the add waited for the export";
  EXPECT_EQ(exporting.finish().status, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(document));
  EXPECT_EQ(readBytes(listPath()), listOf(50000) + "\nx\t%0");
}

// What a run killed outright (SIGKILL) leaves is removed by the next save of
// that list, and nothing else is.
TEST_F(SharedListTest, TheNextSaveRemovesWhatKilledRunsLeft) {
  writeBytes(listPath(), "milk\t%0");
  const std::vector<std::string> leftovers = {".list.txt.quillorycl-Ab12Cd",
                                              ".list.txt.quillorycl-zzzzzz"};
  const std::vector<std::string> kept = {".list.txt.quillorycl-notes", "list.txt.bak",
                                         ".other.txt.quillorycl-Ab12Cd"};
  for (const std::string& name : leftovers) writeBytes(listFolder() + "/" + name, "half a list");
  for (const std::string& name : kept) writeBytes(listFolder() + "/" + name, "mine");

  const RunResult listing = runOnList({"l"});
  EXPECT_EQ(listing.status, 0);
  for (const std::string& name : leftovers)
    EXPECT_TRUE(std::filesystem::exists(listFolder() + "/" + name)) << "a listing saves nothing";

  const RunResult save = runOnList({"save"});
  EXPECT_EQ(save.status, 0);
  EXPECT_EQ(save.out, "");
  for (const std::string& name : leftovers)
    EXPECT_FALSE(std::filesystem::exists(listFolder() + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(readBytes(listFolder() + "/" + name), "mine");
  EXPECT_EQ(readBytes(listPath()), "milk\t%0");
}

// A list shared through an ACL: mode 0640 and group G, which user 1234 may
// read and write and G may not touch (so it shows as 0660). A save keeps the
// ACL, the mode, the owner and group, and a user.* attribute.
TEST_F(SharedListTest, AnAclSharedListKeepsItsAcl) {
  constexpr gid_t kSharedGroup = 4242;
  constexpr char kAcl[] = "user::rw-,user:1234:rw-,group::---,mask::rw-,other::---";
  writeBytes(listPath(), "milk\t%0");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(listPath().c_str(), 0, kSharedGroup), 0);
  }
  ASSERT_EQ(::chmod(listPath().c_str(), 0640), 0);
  if (!setAcl(listPath(), kAcl))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
  ASSERT_EQ(::setxattr(listPath().c_str(), "user.origin", "app", 3, 0), 0) << std::strerror(errno);
  struct stat before {};
  ASSERT_EQ(::stat(listPath().c_str(), &before), 0);
  ASSERT_EQ(aclOf(listPath()), kAcl);

  const RunResult run = runOnList({"+", "x"});

  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(contains(run.out, "Error")) << run.out;
  EXPECT_EQ(readBytes(listPath()), "milk\t%0\nx\t%0");
  EXPECT_EQ(aclOf(listPath()), kAcl);
  EXPECT_EQ(testing::permissionsOf(listPath()), 0660u);
  struct stat after {};
  ASSERT_EQ(::stat(listPath().c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  char origin[8] = {};
  EXPECT_EQ(::getxattr(listPath().c_str(), "user.origin", origin, sizeof origin), 3);
  EXPECT_STREQ(origin, "app");
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

// A list of user 1000 that its group 1000 may read and user 1001 may read
// and write through an ACL, in a folder everyone may write. Saves by 1001,
// then by the owner, then by 1001 again, leave everyone's rights as they
// were: 1002, who shares 1001's group, may still not read it, and the owner
// may still read and write it. The owner's save gives the first ACL back.
TEST_F(SharedListTest, SavesByAUserTheAclLetsWriteKeepEveryonesRights) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  if (testing::nameServiceCacheRuns())
    GTEST_SKIP() << "nscd serves the user database on this machine";
  using testing::kMayRead;
  using testing::kMayWrite;
  using testing::UserIdentity;
  const UserIdentity owner{1000, 1000, {}}, ownersMate{1003, 1000, {}};
  const UserIdentity aclUser{1001, 1001, {}}, aclUsersMate{1002, 1001, {}};
  const std::pair<UserIdentity, unsigned> rights[] = {{owner, kMayRead | kMayWrite},
                                                      {aclUser, kMayRead | kMayWrite},
                                                      {aclUsersMate, 0},
                                                      {ownersMate, kMayRead}};
  ASSERT_EQ(::chmod(home_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(listFolder().c_str(), 0777), 0);
  writeBytes(listPath(), "secret\t%0");
  ASSERT_EQ(::chown(listPath().c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod(listPath().c_str(), 0640), 0);
  constexpr char kAcl[] = "user::rw-,user:1001:rw-,group::r--,mask::rw-,other::---";
  if (!setAcl(listPath(), kAcl))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
  for (const auto& [person, expected] : rights)
    ASSERT_EQ(testing::openRightsAs(listPath(), person), expected) << "user " << person.uid;

  // The runs see a user database of the test's own: what the tool makes of
  // an owner's entry depends on the groups it gives them.
  testing::TempDir system;
  RunOptions runOptions = options();
  runOptions.boundFiles = testing::userDatabaseFiles(
      system.path(), "owner:x:1000:1000::/:/bin/sh\nsharer:x:1001:1001::/:/bin/sh\n",
      "owner:x:1000:owners-mate\nsharer:x:1001:\n");

  std::string list = "secret\t%0";
  for (const UserIdentity& saver : {aclUser, owner, aclUser}) {
    RunOptions asSaver = runOptions;
    asSaver.user = saver;
    const std::string task = "by " + std::to_string(saver.uid);
    const RunResult run = runOnList({"+", task}, asSaver);
    list += "\n" + task + "\t%0";

    if (run.status == testing::kCannotIsolate)
      GTEST_SKIP() << "no private mount namespace for a user database of the test's own";
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(contains(run.out, "Error")) << run.out;
    EXPECT_EQ(readBytes(listPath()), list);
    for (const auto& [person, expected] : rights)
      EXPECT_EQ(testing::openRightsAs(listPath(), person), expected)
          << "after a save by " << saver.uid << ": user " << person.uid << ", "
          << aclOf(listPath());
    // The owner's save gives the list its first ACL back.
    if (saver.uid == owner.uid) {
      EXPECT_EQ(aclOf(listPath()), kAcl);
    }
    EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
  }
}

// When the new file cannot take the list's ACL, the save fails like any
// failed write and the list stays as it was, ACL and all. Here root runs the
// tool without CAP_FOWNER (through setpriv): it gives the new file to the
// list's owner and may then not set its ACL.
TEST_F(SharedListTest, AnAclThatCannotBeCarriedFailsTheSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act without one of root's capabilities";
  constexpr char kSetpriv[] = "/usr/bin/setpriv";
  if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv (util-linux) on this machine";
  constexpr char kAcl[] = "user::rw-,user:1234:rw-,group::---,mask::rw-,other::---";
  const std::string list = "milk\t%0";
  writeBytes(listPath(), list);
  ASSERT_EQ(::chown(listPath().c_str(), 1, 4242), 0);
  ASSERT_EQ(::chmod(listPath().c_str(), 0640), 0);
  if (!setAcl(listPath(), kAcl))
    GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);

  testing::ChildProcessOptions child =
      toolProcessOptions({"path", listPath(), "+", "eggs"}, options());
  child.arguments.insert(child.arguments.begin(),
                         {"--inh-caps=-fowner", "--bounding-set=-fowner", "--", child.executable});
  child.executable = kSetpriv;
  const RunResult run = testing::runChildProcess(child);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(kWriteFailed, 0), 0u) << run.out;
  EXPECT_EQ(readBytes(listPath()), list);
  EXPECT_EQ(aclOf(listPath()), kAcl);
  EXPECT_EQ(testing::permissionsOf(listPath()), 0660u);
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

// Two lists whose names take the longest a name may be (255 bytes) and share
// their first 250 bytes, saved by many runs at once: each list's cleanup of
// temporary files leaves the other's alone, so no save fails and no task is
// lost.
TEST_F(SharedListTest, ParallelSavesOfListsWithLongSimilarNamesAllLand) {
  constexpr int kRunsPerList = 30;
  const std::string shared(250, 'n');
  const std::vector<std::string> lists = {listFolder() + "/" + shared + "-one1",
                                          listFolder() + "/" + shared + "-two2"};
  for (const std::string& list : lists) writeBytes(list, "");

  RunOptions runOptions = options();
  std::vector<std::unique_ptr<testing::ChildProcess>> runs;
  for (int i = 0; i < kRunsPerList; ++i)
    for (const std::string& list : lists)
      runs.push_back(std::make_unique<testing::ChildProcess>(
          toolProcessOptions({"path", list, "+", "task-" + std::to_string(i)}, runOptions)));
  int failed = 0;
  for (auto& run : runs) {
    const RunResult& result = run->finish();
    EXPECT_EQ(result.status, 0);
    if (contains(result.out, "Error")) ++failed;
  }
  EXPECT_EQ(failed, 0) << "saves that failed, of " << runs.size();

  std::vector<std::string> expected;
  for (int i = 0; i < kRunsPerList; ++i) expected.push_back("task-" + std::to_string(i) + "\t%0");
  std::sort(expected.begin(), expected.end());
  for (const std::string& list : lists) EXPECT_EQ(sortedLines(readBytes(list)), expected);
  std::vector<std::string> names = {shared + "-one1", shared + "-two2"};
  EXPECT_EQ(testing::namesIn(listFolder()), names);
}

}  // namespace
}  // namespace quillory::faults

// A list path that is a symbolic link, and a list file with its own
// permission bits: a save replaces the contents and keeps the rest.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_fixture.h"

namespace quillory::faults {
namespace {

using testing::permissionsOf;
using testing::readBytes;
using testing::writeBytes;

// The target's contents before a save; kListWithEggs is what "+ eggs" must leave there.
const std::string kList = "milk\t%0";
const std::string kListWithEggs = "milk\t%0\neggs\t%0";

using LinkedListTest = FaultTest;

// For each link layout, adding a task must write through the links into the final target and keep
// both the link text and the target's 0600 mode. No new name may appear in either folder.
TEST_F(LinkedListTest, TheLinkStaysAndItsTargetIsUpdated) {
  struct Case {
    std::string name;
    /// The link text of lists/list.txt, and of lists/second when not empty.
    std::string linkText;
    std::string secondLinkText;
    /// The file the links end at, relative to the home.
    std::string target;
  };
  // In "chain", list.txt points to "second", which points on to the store. Relative link text is
  // resolved from the link's own folder.
  const std::vector<Case> cases = {
      {"same folder", "real.txt", "", "lists/real.txt"},
      {"other folder", "../store/real.txt", "", "store/real.txt"},
      {"absolute", home_.file("store/real.txt"), "", "store/real.txt"},
      {"chain", "second", "../store/real.txt", "store/real.txt"},
  };
  for (const Case& c : cases) {
    // Both folders are made again for each case, since a link left by the last case would make
    // create_symlink fail.
    std::filesystem::remove_all(listFolder());
    std::filesystem::remove_all(home_.file("store"));
    std::filesystem::create_directories(listFolder());
    std::filesystem::create_directories(home_.file("store"));
    const std::string target = home_.file(c.target);
    writeBytes(target, kList);
    ::chmod(target.c_str(), 0600);
    std::filesystem::create_symlink(c.linkText, listPath());
    if (!c.secondLinkText.empty())
      std::filesystem::create_symlink(c.secondLinkText, listFolder() + "/second");
    const auto listFolderBefore = testing::namesIn(listFolder());
    const auto storeBefore = testing::namesIn(home_.file("store"));

    const RunResult run = runOnList({"+", "eggs"});

    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_FALSE(contains(run.out, "Error")) << c.name << run.out;
    ASSERT_TRUE(std::filesystem::is_symlink(listPath())) << c.name;
    EXPECT_EQ(std::filesystem::read_symlink(listPath()).string(), c.linkText) << c.name;
    EXPECT_EQ(readBytes(target), kListWithEggs) << c.name;
    EXPECT_EQ(permissionsOf(target), 0600u) << c.name;
    EXPECT_EQ(testing::namesIn(listFolder()), listFolderBefore) << c.name;
    EXPECT_EQ(testing::namesIn(home_.file("store")), storeBefore) << c.name;
  }
}

// When the link points to a missing file, the save creates that file. It holds only the new task
// and is the store's single entry.
TEST_F(LinkedListTest, ADanglingLinkGetsItsTargetMade) {
  std::filesystem::create_directories(home_.file("store"));
  std::filesystem::create_symlink("../store/real.txt", listPath());

  const RunResult run = runOnList({"+", "eggs"});

  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(contains(run.out, "Error")) << run.out;
  ASSERT_TRUE(std::filesystem::is_symlink(listPath()));
  EXPECT_EQ(readBytes(home_.file("store/real.txt")), "eggs\t%0");
  EXPECT_EQ(testing::namesIn(home_.file("store")), std::vector<std::string>{"real.txt"});
}

// Each of the two links points to the other, so loading and writing both fail. Both links keep
// their text, and no third name appears.
TEST_F(LinkedListTest, ALinkLoopIsNeitherReadNorReplaced) {
  std::filesystem::create_symlink("other", listPath());
  std::filesystem::create_symlink("list.txt", listFolder() + "/other");

  const RunResult run = runOnList({"+", "eggs"});

  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.out, "Error loading file.\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "Error writing file.\n")) << run.out;
  EXPECT_EQ(std::filesystem::read_symlink(listPath()).string(), "other");
  EXPECT_EQ(std::filesystem::read_symlink(listFolder() + "/other").string(), "list.txt");
  EXPECT_EQ(testing::namesIn(listFolder()), (std::vector<std::string>{"list.txt", "other"}));
}

using ListPermissionsTest = FaultTest;

// Each mode is set on the list before a save, and the file must still have it afterwards, with the
// new contents and no other file left beside it.
TEST_F(ListPermissionsTest, ASaveKeepsThePermissionBits) {
  // 0666 shows that the process's umask (022 or so) does not narrow them.
  for (const unsigned mode : {0600u, 0640u, 0660u, 0644u, 0666u}) {
    writeBytes(listPath(), kList);
    ASSERT_EQ(::chmod(listPath().c_str(), mode), 0);

    const RunResult run = runOnList({"+", "eggs"});

    EXPECT_EQ(run.status, 0) << std::oct << mode;
    EXPECT_EQ(readBytes(listPath()), kListWithEggs) << std::oct << mode;
    EXPECT_EQ(permissionsOf(listPath()), mode) << std::oct << mode;
    EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"})
        << std::oct << mode;
  }
}

}  // namespace
}  // namespace quillory::faults

// A list file that cannot be written, or must not be: every command that
// saves reports the failure, the file keeps its bytes and no temporary file
// stays beside it.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_fixture.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
using testing::writeBytes;

// Three tasks at 0, 100 and 40 percent; each command starts again from these bytes.
const std::string kList = "milk\t%0\nbread\t%100\neggs\t%40";

/// The commands that write the list, also a list without tasks (a swap
/// writes only when its positions exist).
const std::vector<std::vector<std::string>> kSavingCommands = {
    {"+", "butter"}, {"-", "1"}, {"/", "1", "50"}, {">"}, {"<"}, {"save"}, {"clean"}, {"quit"},
};

/// How the list folder is made unwritable for one run.
enum class Barrier { FolderMode, FileSizeLimit, ReadOnlyMount };

// Gives each instantiated test its name suffix; the final return covers values outside the enum.
std::string nameOf(Barrier barrier) {
  switch (barrier) {
    case Barrier::FolderMode:
      return "FolderMode";
    case Barrier::FileSizeLimit:
      return "FileSizeLimit";
    case Barrier::ReadOnlyMount:
      return "ReadOnlyMount";
  }
  return "";
}

class UnwritableFolderTest : public FaultTest, public ::testing::WithParamInterface<Barrier> {};

// For each barrier, every saving command must exit with 0, print kWriteFailed, keep the file's
// bytes and leave no other name in the folder.
TEST_P(UnwritableFolderTest, EverySaveFailsAndKeepsTheFile) {
  RunOptions runOptions = options();
  switch (GetParam()) {
    case Barrier::FolderMode:
      // Root writes through any mode bits; the other barriers stand in.
      if (::geteuid() == 0) GTEST_SKIP() << "folder modes do not stop root";
      break;
    case Barrier::FileSizeLimit:
      // The temporary file is cut off after 4 bytes.
      runOptions.fileSizeLimit = 4;
      break;
    case Barrier::ReadOnlyMount:
      // The run sees the list folder as a read-only mount; where no private mount namespace
      // exists, the run reports kCannotIsolate.
      runOptions.readOnlyFolder = listFolder();
      break;
  }
  std::vector<std::vector<std::string>> commands = kSavingCommands;
  // Positions 1 and 3 both exist in kList, so this swap does try to write.
  commands.push_back({"s", "1", "3"});
  // An emptied list is a file of zero bytes, which no size limit stops.
  if (GetParam() == Barrier::FileSizeLimit) std::erase(commands, std::vector<std::string>{"clean"});
  for (const std::vector<std::string>& words : commands) {
    const std::string command = ::testing::PrintToString(words);
    writeBytes(listPath(), kList);
    // Mode 0500 still lets the owner read the list but not create the temporary file. It is set
    // back to 0700 right after the run so the next command can rewrite the list and the folder can
    // be read.
    if (GetParam() == Barrier::FolderMode) ::chmod(listFolder().c_str(), 0500);
    const RunResult run = runOnList(words, runOptions);
    ::chmod(listFolder().c_str(), 0700);
    // Skips the rest, since without isolation the read-only case cannot be set up.
    if (run.status == testing::kCannotIsolate) GTEST_SKIP() << "no private mount namespace here";

    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(contains(run.out, kWriteFailed)) << command << run.out;
    EXPECT_EQ(readBytes(listPath()), kList) << command;
    EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"}) << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Barriers, UnwritableFolderTest,
                         ::testing::Values(Barrier::FolderMode, Barrier::FileSizeLimit,
                                           Barrier::ReadOnlyMount),
                         [](const auto& info) { return nameOf(info.param); });

using ListPathTest = FaultTest;

// With a folder as the list path, every saving command fails to load first and then fails to
// write. The folder, its one file and the list folder keep exactly what they held.
TEST_F(ListPathTest, AFolderAsListPathIsNeitherReadNorReplaced) {
  const std::string folder = listFolder() + "/folder";
  std::filesystem::create_directories(folder);
  writeBytes(folder + "/inside.txt", kList);
  for (const std::vector<std::string>& words : kSavingCommands) {
    std::vector<std::string> arguments = {"path", folder};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const RunResult run = runTool(arguments, options());
    const std::string command = ::testing::PrintToString(words);

    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.out.rfind(kLoadFailed, 0), 0u) << command << run.out;
    EXPECT_TRUE(contains(run.out, kWriteFailed)) << command << run.out;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << command;
    EXPECT_EQ(testing::namesIn(folder), std::vector<std::string>{"inside.txt"}) << command;
    EXPECT_EQ(readBytes(folder + "/inside.txt"), kList) << command;
    EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"folder"}) << command;
  }
}

// A file that does not load as valid text is reported as a load failure and then as a write
// failure by every saving command. Its bytes stay unchanged and no other file appears beside it.
TEST_F(ListPathTest, AListThatIsNotValidTextIsNeverWrittenOver) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut-off sequence", "milk\t%0\n\xc3\x28"},
      {"lone continuation byte", "milk\t%0\n\x80"},
      {"overlong slash", "milk\t%0\n\xc0\xaf"},
      {"encoded surrogate", "milk\t%0\n\xed\xa0\x80"},
      {"beyond U+10FFFF", "milk\t%0\n\xf4\x90\x80\x80"},
      {"Latin-1 text", "caf\xe9\t%0"},
      {"odd-length UTF-16", std::string("\xff\xfem\x00i\x00l", 7)},
      {"unpaired UTF-16 surrogate", std::string("\xfe\xff\xd8\x00\x00m", 6)},
      {"UTF-8 mark, then invalid", "\xef\xbb\xbfmilk\t%0\xff"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& words : kSavingCommands) {
      const std::string label = c.name + " " + ::testing::PrintToString(words);
      writeBytes(listPath(), c.bytes);
      const RunResult run = runOnList(words);

      EXPECT_EQ(run.status, 0) << label;
      EXPECT_EQ(run.out.rfind(kLoadFailed, 0), 0u) << label << run.out;
      EXPECT_TRUE(contains(run.out, kWriteFailed)) << label << run.out;
      EXPECT_EQ(readBytes(listPath()), c.bytes) << label;
      EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"}) << label;
    }
  }
}

}  // namespace
}  // namespace quillory::faults

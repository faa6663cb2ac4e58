// Runs of the tool that meet on one list: many at once, one held up by
// another, and one after a run that was killed in the middle of a save.

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_fixture.h"
#include "platform/unique_fd.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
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

}  // namespace
}  // namespace quillory::faults

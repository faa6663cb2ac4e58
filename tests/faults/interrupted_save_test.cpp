// A save of a 20,000-task list killed at random moments: the list file always
// holds the whole old list or the whole new one, never a part.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_fixture.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
using testing::writeBytes;

using InterruptedSaveTest = FaultTest;

TEST_F(InterruptedSaveTest, TheListIsAlwaysWhole) {
  constexpr int kAttempts = 50;
  const std::string oldList = listOf(20000);
  const std::string newList = oldList + "\nx\t%0";
  const std::vector<std::string> arguments = {"path", listPath(), "+", "x"};
  RunOptions runOptions = options();
  runOptions.discardOutput = true;

  // One run to the end gives the new list and the span to kill within.
  writeBytes(listPath(), oldList);
  const std::chrono::microseconds span = timeOneRun(arguments, runOptions);
  ASSERT_EQ(readBytes(listPath()), newList);

  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> delay(0, span.count() * 5 / 4);
  int killed = 0, finishedFirst = 0, leftNew = 0, temporaryFiles = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    writeBytes(listPath(), oldList);
    {
      testing::ChildProcess run = startTool(arguments, runOptions);
      std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
      run.kill();
      const int status = run.finish().status;
      (status == 0 ? finishedFirst : killed) += 1;
    }
    const std::string after = readBytes(listPath());
    ASSERT_TRUE(after == oldList || after == newList)
        << "attempt " << attempt << ": " << after.size() << " bytes";
    if (after == newList) ++leftNew;
    // A kill between making the temporary file and renaming it may leave it.
    for (const std::string& name : testing::namesIn(listFolder())) {
      if (name == "list.txt") continue;
      EXPECT_EQ(name.rfind(".list.txt.", 0), 0u) << name;
      ++temporaryFiles;
      std::filesystem::remove(listFolder() + "/" + name);
    }
  }
  const std::string summary = std::to_string(killed) + " killed, " + std::to_string(finishedFirst) +
                              " finished first, " + std::to_string(leftNew) +
                              " left the new list, " + std::to_string(temporaryFiles) +
                              " temporary files left";
  RecordProperty("outcome", summary);
  std::printf("interrupted saves: %s\n", summary.c_str());
}

}  // namespace
}  // namespace quillory::faults

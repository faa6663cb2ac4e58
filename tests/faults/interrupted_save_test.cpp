// A save of a 20,000-task list ended by a signal at random moments: the list
// file always holds the whole old list or the whole new one, never a part, and
// the signals that can be caught leave no temporary file.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

/// Saves of a 20,000-task list ("+ x") ended by a signal at random moments.
class InterruptedSaveTest : public FaultTest {
 protected:
  /// What one interrupted run left.
  struct Outcome {
    /// Its exit status: 0 when it finished first.
    int status;
    /// The list file afterwards.
    std::string list;
    /// The other names in the list's folder.
    std::vector<std::string> strays;
  };

  InterruptedSaveTest() {
    runOptions_ = options();
    runOptions_.discardOutput = true;
  }

  /// Runs once to the end, which gives the new list, and sets the span of a
  /// run to interrupt within.
  void measure() {
    writeBytes(listPath(), oldList_);
    const std::chrono::microseconds span = timeOneRun(arguments(), runOptions_);
    ASSERT_EQ(readBytes(listPath()), newList_);
    delay_ = std::uniform_int_distribution<long>(0, span.count() * 5 / 4);
  }

  /// Starts a save of the old list, sends `signal` after a random delay and
  /// waits for its end; the strays are removed afterwards.
  Outcome interruptOnce(int signal) {
    writeBytes(listPath(), oldList_);
    Outcome outcome;
    {
      testing::ChildProcess run = startTool(arguments(), runOptions_);
      std::this_thread::sleep_for(std::chrono::microseconds(delay_(random_)));
      run.sendSignal(signal);
      outcome.status = run.finish().status;
    }
    outcome.list = readBytes(listPath());
    for (const std::string& name : testing::namesIn(listFolder())) {
      if (name == "list.txt") continue;
      outcome.strays.push_back(name);
      std::filesystem::remove(listFolder() + "/" + name);
    }
    return outcome;
  }

  /// True when `list` is the whole old or the whole new list.
  bool isWhole(const std::string& list) const { return list == oldList_ || list == newList_; }
  bool isNew(const std::string& list) const { return list == newList_; }

 private:
  std::vector<std::string> arguments() const { return {"path", listPath(), "+", "x"}; }

  const std::string oldList_ = listOf(20000);
  const std::string newList_ = oldList_ + "\nx\t%0";
  RunOptions runOptions_;
  std::mt19937 random_{20240611};
  std::uniform_int_distribution<long> delay_;
};

TEST_F(InterruptedSaveTest, TheListIsAlwaysWhole) {
  constexpr int kAttempts = 50;
  measure();
  int killed = 0, finishedFirst = 0, leftNew = 0, temporaryFiles = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const Outcome outcome = interruptOnce(SIGKILL);
    (outcome.status == 0 ? finishedFirst : killed) += 1;
    ASSERT_TRUE(isWhole(outcome.list))
        << "attempt " << attempt << ": " << outcome.list.size() << " bytes";
    if (isNew(outcome.list)) ++leftNew;
    // A kill between making the temporary file and renaming it may leave it;
    // the next save removes it.
    for (const std::string& name : outcome.strays) {
      EXPECT_EQ(name.rfind(".list.txt.quillorycl-", 0), 0u) << name;
      ++temporaryFiles;
    }
  }
  const std::string summary = std::to_string(killed) + " killed, " + std::to_string(finishedFirst) +
                              " finished first, " + std::to_string(leftNew) +
                              " left the new list, " + std::to_string(temporaryFiles) +
                              " temporary files left";
  RecordProperty("outcome", summary);
  std::printf("interrupted saves: %s\n", summary.c_str());
  EXPECT_GT(killed, 0);
}

// SIGINT, SIGTERM and SIGHUP remove the temporary file before they end the run.
TEST_F(InterruptedSaveTest, EndingSignalsLeaveNoTemporaryFile) {
  constexpr int kAttemptsPerSignal = 15;
  measure();
  int endedBySignal = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int attempt = 0; attempt < kAttemptsPerSignal; ++attempt) {
      const Outcome outcome = interruptOnce(signal);
      ASSERT_TRUE(outcome.status == 0 || outcome.status == 128 + signal)
          << strsignal(signal) << " " << outcome.status;
      if (outcome.status != 0) ++endedBySignal;
      ASSERT_TRUE(isWhole(outcome.list)) << strsignal(signal) << " " << attempt;
      ASSERT_EQ(outcome.strays, std::vector<std::string>{}) << strsignal(signal) << " " << attempt;
    }
  }
  EXPECT_GT(endedBySignal, 0);
}

}  // namespace
}  // namespace quillory::faults

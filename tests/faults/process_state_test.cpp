// Runs started in a poor state: with standard input, output or error closed,
// or with little address space. Nothing printed lands in a file of the tool's,
// and a run that runs out of memory says so and leaves the list whole.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_fixture.h"
#include "platform/unique_fd.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
using testing::writeBytes;

/// What the descriptors of a process lead to: (number, link target) pairs.
std::vector<std::pair<int, std::string>> openDescriptors(pid_t pid) {
  std::vector<std::pair<int, std::string>> descriptors;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code linkError;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
    if (!linkError)
      descriptors.emplace_back(std::stoi(entry.path().filename().string()), target.string());
  }
  return descriptors;
}

using ClosedStreamsTest = FaultTest;

// A run that finds its standard streams closed opens its list above them,
// while /dev/null stands on 0, 1 and 2: no message can be written into the
// list or its temporary file. The run waits for the list's lock, held here,
// so that its descriptors can be looked at; then it adds and saves.
TEST_F(ClosedStreamsTest, FilesLandAboveTheStandardStreams) {
  const std::string list = listOf(5);
  writeBytes(listPath(), list);
  UniqueFd holder(::open(listPath().c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(holder);
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

  RunOptions runOptions = options();
  runOptions.closeStandardStreams = true;
  testing::ChildProcess run = startTool({"path", listPath(), "+", "x"}, runOptions);
  std::vector<std::pair<int, std::string>> descriptors;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  bool listOpen = false;
  while (!listOpen && std::chrono::steady_clock::now() < giveUp) {
    // Until the child runs the tool, it holds this test's descriptors.
    std::error_code error;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/" + std::to_string(run.pid()) + "/exe", error);
    if (error || executable != std::filesystem::path(QUILLORYCL_EXECUTABLE)) continue;
    descriptors = openDescriptors(run.pid());
    for (const auto& [fd, target] : descriptors) listOpen = listOpen || target == listPath();
    if (!listOpen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(listOpen) << "the run never opened its list";
  for (const auto& [fd, target] : descriptors) {
    if (fd <= STDERR_FILENO) EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
  }
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    bool open = false;
    for (const auto& entry : descriptors) open = open || entry.first == fd;
    EXPECT_TRUE(open) << "descriptor " << fd << " is closed";
  }
  holder.reset();

  EXPECT_EQ(run.finish().status, 0);
  EXPECT_EQ(readBytes(listPath()), list + "\nx\t%0");
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

using OutOfMemoryTest = FaultTest;

// An add to a million tasks with too little address space: wherever memory
// runs out (reading, adding, saving, listing) the run says so on standard
// error and ends with status 3, never by an abort, and the list is the old
// one or the new one, whole, with no temporary file left beside it.
TEST_F(OutOfMemoryTest, TheRunSaysSoAndTheListStaysWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits here";
#else
  const std::string list = listOf(1000000);
  const std::string added = list + "\nx\t%0";
  int endedForMemory = 0;
  for (const uint64_t mebibytes : {128, 160, 192}) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    writeBytes(listPath(), list);
    RunOptions runOptions = options();
    runOptions.addressSpaceLimit = mebibytes << 20;
    runOptions.discardOutput = true;
    testing::ChildProcessOptions child =
        toolProcessOptions({"path", listPath(), "+", "x"}, runOptions);
    child.standardError = testing::StreamRoute::Collect;
    const RunResult run = testing::runChildProcess(child);

    if (run.status == 3) {
      ++endedForMemory;
      EXPECT_EQ(run.err, "quillorycl: out of memory; the run was ended.\n");
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
    }
    const std::string after = readBytes(listPath());
    EXPECT_TRUE(after == list || after == added) << after.size() << " bytes";
    EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
  }
  // Memory ran out in at least one run, or nothing was shown.
  EXPECT_GT(endedForMemory, 0);
#endif
}

}  // namespace
}  // namespace quillory::faults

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

/// One open descriptor of a process.
struct OpenDescriptor {
  int number;
  /// What it leads to, as /proc shows it.
  std::string target;
  /// O_RDONLY, O_WRONLY or O_RDWR.
  int accessMode;

  bool operator==(const OpenDescriptor&) const = default;
};

/// The text of a file under /proc, which may vanish while it is read; empty
/// then.
std::string readProcFile(const std::string& path) {
  std::string text;
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

/// The open descriptors of the process `pid`.
std::vector<OpenDescriptor> openDescriptors(pid_t pid) {
  std::vector<OpenDescriptor> descriptors;
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
    std::error_code linkError;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
    if (linkError) continue;
    const std::string number = entry.path().filename().string();
    // The "flags:" line of fdinfo holds the open flags in octal.
    const std::string info = readProcFile(process + "/fdinfo/" + number);
    const size_t flags = info.find("flags:");
    if (flags == std::string::npos) continue;
    const int accessMode =
        static_cast<int>(std::stoul(info.substr(flags + 6), nullptr, 8)) & O_ACCMODE;
    descriptors.push_back({std::stoi(number), target.string(), accessMode});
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
  std::vector<OpenDescriptor> descriptors;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  bool listOpen = false;
  while (!listOpen && std::chrono::steady_clock::now() < giveUp) {
    // The run opens its list for reading and writing and then waits. Until
    // it has replaced the test's image the child holds this test's
    // descriptors, and while it does so they change: only two equal looks
    // show the waiting run.
    const std::vector<OpenDescriptor> first = openDescriptors(run.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    descriptors = openDescriptors(run.pid());
    if (descriptors != first) continue;
    for (const OpenDescriptor& open : descriptors)
      listOpen = listOpen || (open.target == listPath() && open.accessMode == O_RDWR);
  }
  ASSERT_TRUE(listOpen) << "the run never opened its list";
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    std::string target = "(closed)";
    for (const OpenDescriptor& open : descriptors) {
      if (open.number == fd) target = open.target;
    }
    EXPECT_EQ(target, "/dev/null") << "descriptor " << fd;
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

#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

/// True when `fd` is open on the device /dev/null.
bool isDevNull(int fd) {
  struct stat open;
  struct stat devNull;
  return ::fstat(fd, &open) == 0 && ::stat("/dev/null", &devNull) == 0 && S_ISCHR(open.st_mode) &&
         open.st_rdev == devNull.st_rdev;
}

// In a child with the descriptors `closed` closed: after the call each of 0, 1
// and 2 is open, the closed ones on /dev/null, the others on what they were,
// and the next file opened lies above 2.
TEST(FillClosedStandardStreamsTest, ClosedOnesGetDevNullAndFilesLandAbove) {
  const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A pipe stands on every descriptor that stays open, so that it can
      // be told from /dev/null.
      for (int fd = 0; fd <= 2; ++fd) ::dup2(pipeFds[1], fd);
      for (int fd : closed) ::close(fd);
      if (!fillClosedStandardStreams()) ::_exit(2);
      for (int fd = 0; fd <= 2; ++fd) {
        bool wasClosed = false;
        for (int c : closed) wasClosed = wasClosed || c == fd;
        if (isDevNull(fd) != wasClosed) ::_exit(3);
      }
      const int file = ::open("/proc/self/exe", O_RDONLY);
      ::_exit(file > 2 ? 0 : 4);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed: " << ::testing::PrintToString(closed);
  }
}

}  // namespace
}  // namespace quillory

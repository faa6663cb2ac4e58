#include "platform/file_lock.h"

#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>

#include "platform/file_reading.h"

namespace quillory {
namespace {

// True when `fd` is the file that `path` names now.
bool namesTheSameFile(int fd, const std::string& path) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void sleepFor(std::chrono::microseconds pause) {
  struct timespec delay;
  delay.tv_sec = static_cast<time_t>(pause.count() / 1000000);
  delay.tv_nsec = static_cast<long>(pause.count() % 1000000) * 1000;
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

}  // namespace

FileLock FileLock::acquire(const std::string& path, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  // Short pauses first: a run holds the lock for a few milliseconds.
  std::chrono::microseconds pause(500);
  constexpr std::chrono::microseconds kLongestPause(20000);
  for (;;) {
    UniqueFd fd = openRegularFile(path, /*forWriting=*/true);
    if (!fd && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
      fd = openRegularFile(path);
      if (fd) return FileLock(Status::Unlocked, std::move(fd));
    }
    if (!fd) return FileLock(Status::NotRegularFile, UniqueFd());
    // Waits on the file opened; its holder may meanwhile replace it.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return FileLock(Status::Unlocked, std::move(fd));
      if (Clock::now() >= deadline) return FileLock(Status::Busy, UniqueFd());
      sleepFor(pause);
      pause = std::min(pause * 2, kLongestPause);
    }
    // The path may name a newer file by now: the holder we waited for saved,
    // renaming its new file into place. That one is opened and locked anew.
    if (namesTheSameFile(fd.get(), path)) return FileLock(Status::Locked, std::move(fd));
    if (Clock::now() >= deadline) return FileLock(Status::Busy, UniqueFd());
  }
}

}  // namespace quillory

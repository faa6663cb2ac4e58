#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::writeBytes;

ino_t inodeOf(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? info.st_ino : 0;
}

ino_t inodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(FileLockTest, OneHolderAtATime) {
  TempDir dir;
  const std::string path = dir.file("list.txt");
  writeBytes(path, "milk\t%0");

  FileLock first = FileLock::acquire(path, 0ms);
  ASSERT_EQ(first.status(), FileLock::Status::Locked);
  EXPECT_TRUE(first.held());
  EXPECT_EQ(inodeOf(first.fd()), inodeOf(path));

  FileLock second = FileLock::acquire(path, 50ms);
  EXPECT_EQ(second.status(), FileLock::Status::Busy);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(second.fd(), -1);

  first.release();
  EXPECT_FALSE(first.held());
  EXPECT_EQ(FileLock::acquire(path, 0ms).status(), FileLock::Status::Locked);
}

// A holder that saves renames a new file into the path's place and then lets
// its lock go; the waiter, which opened the old file before the rename, gets
// that file's lock first and must go on to hold the new file instead.
TEST(FileLockTest, AWaiterLocksTheFileThatReplacedTheOneItWaitedFor) {
  TempDir dir;
  const std::string path = dir.file("list.txt");
  writeBytes(path, "old");
  FileLock holder = FileLock::acquire(path, 0ms);
  ASSERT_TRUE(holder.held());

  std::thread saver([&] {
    std::this_thread::sleep_for(100ms);
    writeBytes(dir.file("new"), "new");
    std::rename(dir.file("new").c_str(), path.c_str());
    holder.release();
  });
  FileLock waiter = FileLock::acquire(path, 5s);
  saver.join();

  ASSERT_EQ(waiter.status(), FileLock::Status::Locked);
  EXPECT_EQ(inodeOf(waiter.fd()), inodeOf(path));
}

// A process that may only read the file takes no lock, so that it cannot
// keep the file's writers out; it still gets the file to read.
TEST(FileLockTest, AReaderTakesNoLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string path = dir.file("list.txt");
  writeBytes(path, "milk\t%0");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const testing::UserIdentity reader{65534, 65534, {}};

  EXPECT_EQ(testing::runInChildAs(reader,
                                  [&] {
                                    const FileLock lock = FileLock::acquire(path, 0ms);
                                    char byte = 0;
                                    return lock.status() == FileLock::Status::Unlocked &&
                                           !lock.held() && ::read(lock.fd(), &byte, 1) == 1 &&
                                           byte == 'm';
                                  }),
            true);
  // The owner holds the lock while a reader has the file open.
  FileLock owner = FileLock::acquire(path, 0ms);
  ASSERT_TRUE(owner.held());
  EXPECT_EQ(
      testing::runInChildAs(
          reader,
          [&] { return FileLock::acquire(path, 0ms).status() == FileLock::Status::Unlocked; }),
      true);
}

TEST(FileLockTest, OnlyRegularFilesAreLocked) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "fifo", "missing"}) {
    const FileLock lock = FileLock::acquire(dir.file(name), 0ms);
    EXPECT_EQ(lock.status(), FileLock::Status::NotRegularFile) << name;
    EXPECT_EQ(lock.fd(), -1) << name;
  }
}

}  // namespace
}  // namespace quillory

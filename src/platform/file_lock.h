#ifndef QUILLORYCL_PLATFORM_FILE_LOCK_H_
#define QUILLORYCL_PLATFORM_FILE_LOCK_H_

#include <chrono>
#include <string>

#include "platform/unique_fd.h"

namespace quillory {

/// An exclusive advisory lock (flock) on a regular file, held from acquire()
/// until release() or destruction, together with the file's open descriptor.
/// It serialises the processes that take it on the same file; programs that
/// take no lock are not held back. Only a process that may write the file
/// takes the lock, so that a reader cannot keep its writers out. Nothing is
/// created beside the file.
class FileLock {
 public:
  /// What acquire() found.
  enum class Status {
    /// The lock is held on the file that the path names.
    Locked,
    /// The file is open for reading, but no lock is held: the process may
    /// not write the file (so it will not save over it either, and a lock of
    /// its own would only keep the file's writers out), or the file system
    /// refuses locks. Go on unlocked.
    Unlocked,
    /// Another process held the lock for the whole wait.
    Busy,
    /// Nothing readable is at the path, or it is no regular file (a folder,
    /// FIFO, socket or device node, also behind a symbolic link).
    NotRegularFile,
  };

  /// Opens the regular file at `path` for reading and writing without
  /// blocking and locks it, waiting at most `timeout` for another holder; a
  /// file the process may only read is opened for reading, unlocked. A file put in the path's place
  /// while waiting (an atomic save renames a new file there) is opened and
  /// locked afresh, so that a held lock is always on the file the path names.
  static FileLock acquire(const std::string& path, std::chrono::milliseconds timeout);

  /// A lock that holds nothing, with status NotRegularFile.
  FileLock() = default;

  /// What acquire() found.
  Status status() const { return status_; }

  /// True while the lock is held.
  bool held() const { return status_ == Status::Locked && fd_; }

  /// The open file (Locked or Unlocked), positioned at its start; -1
  /// otherwise or after release().
  int fd() const { return fd_.get(); }

  /// Lets the lock go and closes the file; does nothing when nothing is held.
  void release() { fd_.reset(); }

 private:
  FileLock(Status status, UniqueFd fd) : status_(status), fd_(std::move(fd)) {}

  Status status_ = Status::NotRegularFile;
  UniqueFd fd_;
};

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_FILE_LOCK_H_

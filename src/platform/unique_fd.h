#ifndef QUILLORYCL_PLATFORM_UNIQUE_FD_H_
#define QUILLORYCL_PLATFORM_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace quillory {

/// A file descriptor owned alone, closed on destruction; -1 owns nothing.
class UniqueFd {
 public:
  /// Takes ownership of `fd`.
  explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  /// Takes the descriptor of `other`, which then owns nothing.
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  /// Closes the own descriptor and takes the one of `other`.
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  /// The descriptor, or -1.
  int get() const noexcept { return fd_; }
  /// True when a descriptor is owned.
  explicit operator bool() const noexcept { return fd_ >= 0; }
  /// Closes the descriptor now, if one is owned.
  void reset() noexcept { (void)close(); }
  /// Gives up ownership: returns the descriptor (or -1), which the caller
  /// then closes.
  int release() noexcept { return std::exchange(fd_, -1); }
  /// Closes the descriptor now; false only when closing it failed (a write
  /// that the system could not complete shows there).
  bool close() noexcept {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_UNIQUE_FD_H_

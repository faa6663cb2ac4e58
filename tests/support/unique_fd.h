#ifndef QUILLORYCL_TESTS_SUPPORT_UNIQUE_FD_H_
#define QUILLORYCL_TESTS_SUPPORT_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace quillory::testing {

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
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_UNIQUE_FD_H_

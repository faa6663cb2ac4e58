#include "platform/temporary_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/path_text.h"

namespace quillory {
namespace {

constexpr const char kMarker[] = ".quillorycl-";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
constexpr size_t kRandomLength = 6;  // mkostemp's "XXXXXX"
constexpr size_t kMaxNameLength = 255;
/// The signals on which the temporary file is removed before the process ends.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

/// The temporary file to remove when an ending signal arrives, or nullptr.
std::atomic<const char*> gPathToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in a signal handler");
/// The actions that were in place before the handler was installed.
struct sigaction gPreviousActions[kSignalCount];
bool gHandlerInstalled[kSignalCount];

/// The longest destination name that goes into a temporary name whole.
constexpr size_t kMaxWholeName = kMaxNameLength - 1 - kMarkerLength - kRandomLength;
constexpr size_t kHashLength = 16;  // 64 bits in hex
/// How much of a longer name goes in, beside the hash of the whole name.
constexpr size_t kMaxCutName = kMaxWholeName - kHashLength;

/// The FNV-1a 64-bit hash of `text`, as 16 lowercase hex digits.
std::string fnv1aHex(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3u;
  }
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(kHashLength, '0');
  for (size_t i = kHashLength; i-- > 0; hash >>= 4) hex[i] = kDigits[hash & 0xf];
  return hex;
}

/// What a temporary name for a destination named `destinationName` starts
/// with; the random characters follow. A name that fits goes in whole:
/// ".<name>.quillorycl-". A longer one is cut, and the hash of the whole name
/// follows the marker, so that two long names that share their first bytes
/// get patterns of their own: ".<cut name>.quillorycl-<hash>". The two forms
/// never meet: the first ends with the marker's "-", the second with a hex
/// digit.
std::string namePrefix(const std::string& destinationName) {
  if (destinationName.size() <= kMaxWholeName) return "." + destinationName + kMarker;
  return "." + destinationName.substr(0, kMaxCutName) + kMarker + fnv1aHex(destinationName);
}

extern "C" void removeTemporaryAndEnd(int signal) {
  if (const char* path = gPathToRemove.load()) ::unlink(path);
  // End as the signal would have without the handler: by its default action
  // (the tool sets no other), taken when this handler returns and the signal
  // is no longer blocked.
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

/// Blocks the ending signals for its lifetime, so that the handler's state
/// changes in one step.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

/// Installs the handler for every ending signal that is not ignored (a run
/// under nohup keeps ignoring SIGHUP). Call with the signals blocked.
void installHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = removeTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < kSignalCount; ++i) {
    gHandlerInstalled[i] = false;
    if (::sigaction(kEndingSignals[i], nullptr, &gPreviousActions[i]) != 0) continue;
    if (gPreviousActions[i].sa_handler == SIG_IGN) continue;
    gHandlerInstalled[i] = ::sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

/// Puts the previous actions back. Call with the signals blocked.
void restoreHandler() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (gHandlerInstalled[i]) ::sigaction(kEndingSignals[i], &gPreviousActions[i], nullptr);
    gHandlerInstalled[i] = false;
  }
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& destination) {
  std::string pattern =
      folderContaining(destination) + "/" + namePrefix(lastPathComponent(destination)) + "XXXXXX";
  EndingSignalsBlocked blocked;
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd) return;
  path_ = std::move(pattern);
  fd_ = std::move(fd);
  installHandler();
  gPathToRemove = path_.c_str();
}

TemporaryFile::~TemporaryFile() {
  if (path_.empty()) return;
  EndingSignalsBlocked blocked;
  fd_.reset();
  ::unlink(path_.c_str());
  gPathToRemove = nullptr;
  restoreHandler();
}

bool TemporaryFile::renameTo(const std::string& destination, bool replace) {
  if (path_.empty()) return false;
  EndingSignalsBlocked blocked;
  bool placed = false;
  bool nameLeft = true;
  if (fd_.close()) {
    if (replace) {
      placed = ::rename(path_.c_str(), destination.c_str()) == 0;
      nameLeft = !placed;
    } else if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, destination.c_str(),
                           RENAME_NOREPLACE) == 0) {
      placed = true;
      nameLeft = false;
    } else if (errno == EINVAL) {
      // A file system without that flag: a hard link is made only where
      // nothing is, and the temporary name is removed afterwards.
      placed = ::link(path_.c_str(), destination.c_str()) == 0;
    }
  }
  if (nameLeft) ::unlink(path_.c_str());
  path_.clear();
  gPathToRemove = nullptr;
  restoreHandler();
  return placed;
}

bool TemporaryFile::isNameFor(const std::string& name, const std::string& destinationName) {
  const std::string prefix = namePrefix(destinationName);
  if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace quillory

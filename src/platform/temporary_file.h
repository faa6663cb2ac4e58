#ifndef QUILLORYCL_PLATFORM_TEMPORARY_FILE_H_
#define QUILLORYCL_PLATFORM_TEMPORARY_FILE_H_

#include <string>

#include "platform/unique_fd.h"

namespace quillory {

/// A new, empty file beside a destination file, named
/// ".<destination's name>.quillorycl-XXXXXX"; a name too long for that (over
/// 236 bytes) is cut to its first 220 bytes and the 16 hex digits of a hash
/// of the whole name follow the marker (".<cut name>.quillorycl-<hash>XXXXXX"),
/// so that every destination name has a pattern of its own. It is to be
/// written and then renamed into the destination's place. Until then it is
/// removed on destruction, and also when SIGINT, SIGTERM or SIGHUP end the
/// process (after which the signal ends it by its default action; an ignored
/// signal stays ignored, and the previous actions are back once the file is
/// renamed or removed). A process holds one at a time.
class TemporaryFile {
 public:
  /// Makes the file in the folder of `destination` (mode 0600); check fd().
  explicit TemporaryFile(const std::string& destination);
  /// Removes the file unless it was renamed.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  /// The open file, or -1 when it could not be made.
  int fd() const { return fd_.get(); }

  /// Closes the file; false when closing reported an error.
  bool close() { return fd_.close(); }

  /// Closes the file and renames it to `destination`: replacing whatever
  /// non-folder entry is there when `replace`, else only when nothing is
  /// there. False, with the file removed, when that fails.
  bool renameTo(const std::string& destination, bool replace);

  /// True when `name` is the name of a temporary file made for a destination
  /// named `destinationName`.
  static bool isNameFor(const std::string& name, const std::string& destinationName);

 private:
  std::string path_;
  UniqueFd fd_;
};

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_TEMPORARY_FILE_H_

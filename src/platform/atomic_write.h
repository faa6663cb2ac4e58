#ifndef QUILLORYCL_PLATFORM_ATOMIC_WRITE_H_
#define QUILLORYCL_PLATFORM_ATOMIC_WRITE_H_

#include <string>
#include <string_view>

namespace quillory {

/// How writeFileAtomically treats what is at the destination.
struct AtomicWriteOptions {
  /// A symbolic link at the destination: followed (true; the link stays and
  /// the file it ends at is replaced, made when missing) or itself replaced
  /// by the new file (false).
  bool followLinks = true;
  /// Replaces an existing file (true); otherwise the write fails when
  /// anything is at the destination, also when it appears during the write.
  bool replaceExisting = true;
  /// Removes the temporary files that ended runs left beside the destination
  /// (see TemporaryFile). Only for a caller that holds the destination's
  /// lock, so that no other run is writing one of them.
  bool removeLeftovers = false;
};

/// Replaces the file at `path` with `contents` in one step: the bytes go to a
/// TemporaryFile beside the destination, are flushed to disk, take the old
/// file's owner and group where the process may give them (else its group
/// alone), its extended attributes (those libattr's policy copies), its ACL
/// and its permission bits, without set-user-ID, set-group-ID and sticky bits
/// (a new file: 0666 less the umask), and are renamed into place. Only a
/// regular file that the process may write is replaced: a folder, FIFO,
/// socket, device node, or a file whose permissions deny this process writing
/// (root may write any file), at the destination makes the write fail; so
/// does an ACL that cannot be carried over, and an extended attribute that
/// cannot be for any reason but the file system not supporting it. On failure
/// the temporary file is removed, the destination is untouched and false is
/// returned.
bool writeFileAtomically(const std::string& path, std::string_view contents,
                         const AtomicWriteOptions& options = {});

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_ATOMIC_WRITE_H_

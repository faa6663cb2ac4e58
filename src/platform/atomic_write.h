#ifndef QUILLORYCL_PLATFORM_ATOMIC_WRITE_H_
#define QUILLORYCL_PLATFORM_ATOMIC_WRITE_H_

// Replacing a file in one step, keeping who may do what with it.
//
// What a save keeps: the contents change and nothing else does. The new file
// has the old one's owner and group where the process may give them (root;
// the owner or a member of the file's group for the group), its ACL entry for
// entry and with it the permission bits, and its extended attributes. When
// the owner or group cannot be kept (a user whom the group, an ACL entry or
// "other" lets write), the ACL is rewritten so that everyone may read, write
// and execute what they could: the old owner and group become named entries
// where their rights need them (exact for everyone who belongs to at most
// one of the groups it names; see rightsForNewOwnership).
//
// When it fails rather than change access: an ACL that cannot be set (no
// permission, no room, no ACLs on the file system for a list that has one),
// rights that no ACL can keep, and an extended attribute that cannot be set
// for any reason but the file system not supporting it. The list then stays
// as it was and no temporary file is left. Set-user-ID, set-group-ID and
// sticky bits are never carried.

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
/// TemporaryFile beside the destination, which takes the old file's owner
/// and group where the process may give them (else its group alone), then
/// its ACL (rewritten for a new owner or group, see above) with its
/// permission bits, without set-user-ID, set-group-ID and sticky bits (a new
/// file: 0666 less the umask), then its extended attributes (those libattr's
/// policy copies); it is flushed to disk and renamed into place. Only a regular file
/// that the process may write is replaced: a folder, FIFO, socket, device
/// node, or a file whose permissions deny this process writing (root may
/// write any file), at the destination makes the write fail; so do the
/// failures above. On failure the temporary file is removed, the destination
/// is untouched and false is returned.
bool writeFileAtomically(const std::string& path, std::string_view contents,
                         const AtomicWriteOptions& options = {});

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_ATOMIC_WRITE_H_

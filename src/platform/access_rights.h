#ifndef QUILLORYCL_PLATFORM_ACCESS_RIGHTS_H_
#define QUILLORYCL_PLATFORM_ACCESS_RIGHTS_H_

// A file's access ACL as plain values, the rights it gives a user, and the
// ACL that gives every user the same rights once the file has another owner
// or group. Pure logic: file_acl reads and sets these on files.

#include <sys/types.h>

#include <map>
#include <optional>
#include <vector>

namespace quillory {

/// Read (4), write (2) and execute (1) bits of one ACL entry.
using Permissions = unsigned;

/// The owner and group of a file.
struct FileOwnership {
  uid_t user = 0;
  gid_t group = 0;

  friend bool operator==(const FileOwnership&, const FileOwnership&) = default;
};

/// Who asks for access: a user id and every group the process counts in (its
/// file-system group and its supplementary groups).
struct Credentials {
  uid_t user = 0;
  std::vector<gid_t> groups;
};

/// A POSIX access ACL. A file without an extended ACL has the three entries
/// of its permission bits and no mask.
struct AccessRights {
  /// The `user::` entry: the file's owner.
  Permissions owner = 0;
  /// The `user:ID:` entries.
  std::map<uid_t, Permissions> users;
  /// The `group::` entry: the file's group.
  Permissions owningGroup = 0;
  /// The `group:ID:` entries.
  std::map<gid_t, Permissions> groups;
  /// The `mask::` entry, which bounds every entry above but `owner`.
  std::optional<Permissions> mask;
  /// The `other::` entry.
  Permissions other = 0;

  /// The rights of the permission bits `mode` (its 0777 part).
  static AccessRights fromMode(mode_t mode);
  /// True when the ACL says no more than permission bits can.
  bool isMinimal() const { return users.empty() && groups.empty() && !mask; }
  /// The permission bits that show the ACL: owner, mask (else owning group)
  /// and other.
  mode_t mode() const;

  friend bool operator==(const AccessRights&, const AccessRights&) = default;
};

/// The rights that `who` has on a file owned by `owners` under `rights`, as
/// the kernel decides them for a request of one right at a time: the owner's
/// entry, else a named user's (under the mask), else the entries of the
/// groups `who` counts in (under the mask; a right is given when one of them
/// gives it), else other's. Where the group bits (the mask, else `group::`)
/// are none, the kernel does not look at the ACL: the owning group's members
/// get nothing and everyone else other's rights. Root is no exception here.
/// (A request of several rights at once needs one entry that gives them
/// all: a member of a group that may read and of one that may write may not
/// open the file for both at once.)
Permissions rightsOf(const AccessRights& rights, const FileOwnership& owners,
                     const Credentials& who);

/// The ACL under which a file owned by `to` gives every user the read, write
/// and execute rights that `rights` gave them on the file owned by `from`:
/// the old owner becomes a named user with the owner's rights, the old group
/// a named group with its (masked) rights, the new group takes what its
/// members had (its named entry, else other), named entries keep their
/// masked rights, and the mask is the union of what they keep (unless that
/// is none while other's is not: then other's). `saver` must be the new
/// owner when the owner changes; it keeps the rights it had, each of which
/// it may then use together with the others. When `to` equals `from` the ACL
/// is returned as it is. nullopt when no ACL can keep the rights: the old
/// group had a named entry besides `group::` and neither holds the other.
///
/// Entries that no one's rights depend on are left out, and so is the old
/// group's when it gives what other gives, and the old owner's when
/// `formerOwner` (the old owner with the groups the user database gives
/// them) gets the same without it: a list shared through its group keeps no
/// ACL, and the owner's next save gives the first ACL back.
///
/// The rights are exact for every user who counts in at most one of the
/// groups that either ACL names. One who counts in the new group and in
/// another named group gets, as any ACL gives, a right that either entry
/// gives; one who counts in the old group and another named group, what
/// that other entry gives, where the old group's entry was left out.
std::optional<AccessRights> rightsForNewOwnership(const AccessRights& rights,
                                                  const FileOwnership& from,
                                                  const FileOwnership& to, const Credentials& saver,
                                                  const std::optional<Credentials>& formerOwner);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_ACCESS_RIGHTS_H_

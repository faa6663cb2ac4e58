#ifndef QUILLORYCL_PLATFORM_FILE_ACL_H_
#define QUILLORYCL_PLATFORM_FILE_ACL_H_

// The access ACL of an open file, read and set through libacl.

#include <optional>

#include "platform/access_rights.h"

namespace quillory {

/// The access ACL of the open file `fd`, entry for entry; on a file system
/// without ACLs, the rights of its permission bits. nullopt when it cannot be
/// read.
std::optional<AccessRights> readAccessRights(int fd);

/// Gives the open file `fd` the ACL `rights`, and so the permission bits it
/// shows (the other mode bits stay as they are). A file system without ACLs takes a minimal ACL as
/// permission bits. False when the ACL cannot be set (no ACLs on the file system and an ACL beyond
/// the bits, no permission, no room).
bool setAccessRights(int fd, const AccessRights& rights);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_FILE_ACL_H_

#ifndef QUILLORYCL_TESTS_SUPPORT_ACCESS_CONTROL_H_
#define QUILLORYCL_TESTS_SUPPORT_ACCESS_CONTROL_H_

// Reading and setting POSIX ACLs of test files through libacl, and what
// another user may do with a file.

#include <sys/acl.h>

#include <optional>
#include <string>

#include "support/child_process.h"

namespace quillory::testing {

/// The access ACL of the file at `path` in the long text form with numeric
/// ids, entries separated by commas ("user::rw-,user:1234:rw-,..."); for a
/// file without an ACL, the three entries of its permission bits. Empty when
/// it cannot be read.
std::string aclOf(const std::string& path);

/// Sets the ACL of type `type` (ACL_TYPE_ACCESS or ACL_TYPE_DEFAULT) of
/// `path` from `text`; false with errno set when that fails.
bool setAcl(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS);

/// Opening for reading (kMayRead) and for writing (kMayWrite), as bits.
inline constexpr unsigned kMayRead = 4, kMayWrite = 2;

/// What a process of `user` may do with the file at `path`, as the kernel
/// decides it: the kMayRead and kMayWrite bits of the opens that succeed in a
/// child that takes that identity (opening for writing changes nothing).
/// nullopt when the child cannot take it.
std::optional<unsigned> openRightsAs(const std::string& path, const UserIdentity& user);

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_ACCESS_CONTROL_H_

#ifndef QUILLORYCL_TESTS_SUPPORT_ACCESS_CONTROL_H_
#define QUILLORYCL_TESTS_SUPPORT_ACCESS_CONTROL_H_

// Reading and setting POSIX ACLs of test files through libacl.

#include <sys/acl.h>

#include <string>

namespace quillory::testing {

/// The access ACL of the file at `path` in the long text form with numeric
/// ids, entries separated by commas ("user::rw-,user:1234:rw-,..."); for a
/// file without an ACL, the three entries of its permission bits. Empty when
/// it cannot be read.
std::string aclOf(const std::string& path);

/// Sets the ACL of type `type` (ACL_TYPE_ACCESS or ACL_TYPE_DEFAULT) of
/// `path` from `text`; false with errno set when that fails.
bool setAcl(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS);

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_ACCESS_CONTROL_H_

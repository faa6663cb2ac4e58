/*
 * Reads and sets a file's access ACL as text through libacl. It also probes what another user may
 * open by forking a child under that identity for each open mode.
 */
#include "support/access_control.h"

#include <acl/libacl.h>
#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/unique_fd.h"

namespace quillory::testing {

std::string aclOf(const std::string& path) {
  const acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "";
  // Numeric ids and commas give one line such as "user::rw-,user:1234:rw-,...", which tests
  // compare with their own ACL strings without any name look-up.
  char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return result;
}

bool setAcl(const std::string& path, const char* text, acl_type_t type) {
  const acl_t acl = ::acl_from_text(text);
  if (acl == nullptr) return false;
  const bool set = ::acl_set_file(path.c_str(), type, acl) == 0;
  // errno is saved across acl_free so that callers can still report why the set failed.
  const int error = errno;
  ::acl_free(acl);
  errno = error;
  return set;
}

std::optional<unsigned> openRightsAs(const std::string& path, const UserIdentity& user) {
  unsigned rights = 0;
  // Each mode gets a fresh child; read and write both allowed give 4 | 2 = 6.
  for (const auto& [flag, bit] : {std::pair{O_RDONLY, kMayRead}, std::pair{O_WRONLY, kMayWrite}}) {
    const std::optional<bool> opened = runInChildAs(user, [&, flag = flag] {
      return UniqueFd(::open(path.c_str(), flag | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)).get() >= 0;
    });
    // One failed probe voids the whole answer, even if the other mode was already known.
    if (!opened) return std::nullopt;
    if (*opened) rights |= bit;
  }
  return rights;
}

}  // namespace quillory::testing

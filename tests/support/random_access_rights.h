#ifndef QUILLORYCL_TESTS_SUPPORT_RANDOM_ACCESS_RIGHTS_H_
#define QUILLORYCL_TESTS_SUPPORT_RANDOM_ACCESS_RIGHTS_H_

// Random ACLs for the tests of the rights model and of the ACLs set on files.

#include <sys/types.h>

#include <random>
#include <vector>

#include "platform/access_rights.h"

namespace quillory::testing {

/// Random read, write and execute bits.
inline Permissions randomPermissions(std::mt19937& random) {
  return static_cast<Permissions>(random() % 8);
}

/// An ACL with random owner, group and other entries, a named entry for each
/// of `users` and `groups` one time in `entryOneIn`, and a mask when there is
/// a named entry; with none, a mask too one time in `maskOneIn` (never when
/// it is 0).
inline AccessRights randomAccessRights(std::mt19937& random, const std::vector<uid_t>& users,
                                       const std::vector<gid_t>& groups, unsigned entryOneIn,
                                       unsigned maskOneIn = 0) {
  AccessRights rights;
  rights.owner = randomPermissions(random);
  rights.owningGroup = randomPermissions(random);
  rights.other = randomPermissions(random);
  for (uid_t user : users)
    if (random() % entryOneIn == 0) rights.users[user] = randomPermissions(random);
  for (gid_t group : groups)
    if (random() % entryOneIn == 0) rights.groups[group] = randomPermissions(random);
  if (!rights.isMinimal() || (maskOneIn != 0 && random() % maskOneIn == 0))
    rights.mask = randomPermissions(random);
  return rights;
}

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_RANDOM_ACCESS_RIGHTS_H_

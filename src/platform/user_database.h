#ifndef QUILLORYCL_PLATFORM_USER_DATABASE_H_
#define QUILLORYCL_PLATFORM_USER_DATABASE_H_

// Users and their groups as the system's databases (passwd and group, through
// the C library's name service) record them.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quillory {

/// One user's entry in the password database.
struct UserEntry {
  std::string name;
  uid_t id = 0;
  /// The user's own (primary) group.
  gid_t group = 0;
  /// The home folder; may be empty.
  std::string home;
};

/// The entry of the user with the ID `id`; nullopt when there is none or it
/// cannot be read.
std::optional<UserEntry> userWithId(uid_t id);

/// The entry of the user named `name`; nullopt when there is none or it
/// cannot be read.
std::optional<UserEntry> userNamed(const std::string& name);

/// Every group that `user` belongs to: its own group first, then those the
/// group database lists it in. nullopt when they cannot be read.
std::optional<std::vector<gid_t>> groupsOf(const UserEntry& user);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_USER_DATABASE_H_

#include "platform/user_database.h"

#include <errno.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

namespace quillory {
namespace {

// The largest buffer a look-up may take; entries beyond it count as
// unreadable.
constexpr size_t kBufferLimit = 1u << 20;

// The password database's entry of the user that `name` names, or of the
// user ID `id` when `name` is nullptr.
std::optional<UserEntry> lookUp(const char* name, uid_t id) {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int error = name != nullptr
                          ? ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)
                          : ::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < kBufferLimit) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_name == nullptr) return std::nullopt;
    return UserEntry{found->pw_name, found->pw_uid, found->pw_gid,
                     found->pw_dir != nullptr ? found->pw_dir : ""};
  }
}

}  // namespace

std::optional<UserEntry> userWithId(uid_t id) { return lookUp(nullptr, id); }

std::optional<UserEntry> userNamed(const std::string& name) { return lookUp(name.c_str(), 0); }

std::optional<std::vector<gid_t>> groupsOf(const UserEntry& user) {
  std::vector<gid_t> groups(16);
  for (;;) {
    int count = static_cast<int>(groups.size());
    const int listed = ::getgrouplist(user.name.c_str(), user.group, groups.data(), &count);
    if (listed >= 0) {
      groups.resize(static_cast<size_t>(listed));
      break;
    }
    // count now says how many there are.
    if (count <= static_cast<int>(groups.size()) || static_cast<size_t>(count) > kBufferLimit)
      return std::nullopt;
    groups.resize(static_cast<size_t>(count));
  }
  // getgrouplist puts the given group among them; it goes first.
  groups.erase(std::remove(groups.begin(), groups.end(), user.group), groups.end());
  groups.insert(groups.begin(), user.group);
  return groups;
}

}  // namespace quillory

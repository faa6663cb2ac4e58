/*
 * Reads and writes a file's POSIX access ACL through libacl, converting between its entries and
 * AccessRights. Reading walks the entries in order and files each one by its tag. Writing builds a
 * fresh ACL, validates it and sets it on the descriptor. When the file system reports no ACL
 * support, both directions fall back to the mode bits.
 */
#include "platform/file_acl.h"

#include <acl/libacl.h>
#include <errno.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace quillory {
namespace {

/// Frees what libacl handed out.
struct AclFree {
  void operator()(void* object) const { ::acl_free(object); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

/// The bits of Permissions and libacl's names for them.
constexpr std::pair<Permissions, acl_perm_t> kBits[] = {
    {4, ACL_READ}, {2, ACL_WRITE}, {1, ACL_EXECUTE}};

// These are the errors reported when the file system or the kernel has no ACL support, as opposed
// to a real failure.
bool fileSystemHasNoAcls(int error) { return error == ENOTSUP || error == ENOSYS; }

// The permissions of `entry`; nullopt when libacl cannot give them.
std::optional<Permissions> permissionsOf(acl_entry_t entry) {
  acl_permset_t set;
  if (::acl_get_permset(entry, &set) != 0) return std::nullopt;
  Permissions permissions = 0;
  for (const auto& [bit, perm] : kBits) {
    // acl_get_perm gives 1 when the bit is set, 0 when it is not, and a negative value on error.
    const int has = ::acl_get_perm(set, perm);
    if (has < 0) return std::nullopt;
    if (has == 1) permissions |= bit;
  }
  return permissions;
}

// The id of a named entry; nullopt when libacl cannot give it.
template <typename Id>
std::optional<Id> qualifierOf(acl_entry_t entry) {
  void* qualifier = ::acl_get_qualifier(entry);
  if (qualifier == nullptr) return std::nullopt;
  // libacl allocates the qualifier it returns, so the id is read out before the qualifier is
  // freed.
  const Id id = *static_cast<Id*>(qualifier);
  ::acl_free(qualifier);
  return id;
}

// Adds an entry of `tag` (with `id` for a named one) and `permissions` to
// `acl`.
bool addEntry(acl_t* acl, acl_tag_t tag, Permissions permissions, const void* id = nullptr) {
  // The ACL is taken by pointer because acl_create_entry may reallocate it and store the new
  // address there. The permission set is cleared first so that only the bits given here end up in
  // the entry.
  acl_entry_t entry;
  acl_permset_t set;
  if (::acl_create_entry(acl, &entry) != 0 || ::acl_set_tag_type(entry, tag) != 0 ||
      (id != nullptr && ::acl_set_qualifier(entry, id) != 0) ||
      ::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0)
    return false;
  for (const auto& [bit, perm] : kBits)
    if ((permissions & bit) != 0 && ::acl_add_perm(set, perm) != 0) return false;
  return ::acl_set_permset(entry, set) == 0;
}

Acl toAcl(const AccessRights& rights) {
  acl_t acl = ::acl_init(static_cast<int>(4 + rights.users.size() + rights.groups.size()));
  if (acl == nullptr) return nullptr;
  Acl owned(acl);
  // Once one add fails, && skips the remaining adds and built stays false.
  bool built = addEntry(&acl, ACL_USER_OBJ, rights.owner) &&
               addEntry(&acl, ACL_GROUP_OBJ, rights.owningGroup) &&
               addEntry(&acl, ACL_OTHER, rights.other);
  for (const auto& [user, permissions] : rights.users)
    built = built && addEntry(&acl, ACL_USER, permissions, &user);
  for (const auto& [group, permissions] : rights.groups)
    built = built && addEntry(&acl, ACL_GROUP, permissions, &group);
  if (rights.mask) built = built && addEntry(&acl, ACL_MASK, *rights.mask);
  // acl_create_entry may have moved the ACL.
  owned.release();
  owned.reset(acl);
  if (!built || ::acl_valid(acl) != 0) return nullptr;
  return owned;
}

}  // namespace

std::optional<AccessRights> readAccessRights(int fd) {
  const Acl acl(::acl_get_fd(fd));
  if (!acl) {
    struct stat info;
    // errno is tested before fstat can overwrite it. Only a file system without ACLs falls back to
    // the mode bits.
    if (!fileSystemHasNoAcls(errno) || ::fstat(fd, &info) != 0) return std::nullopt;
    return AccessRights::fromMode(info.st_mode);
  }
  AccessRights rights;
  acl_entry_t entry;
  int which = ACL_FIRST_ENTRY;
  // acl_get_entry returns 1 for an entry, 0 past the last one and a negative value on error, so
  // the loop ends only at 0 and errors are caught inside it.
  for (int got; (got = ::acl_get_entry(acl.get(), which, &entry)) != 0; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (got < 0 || ::acl_get_tag_type(entry, &tag) != 0) return std::nullopt;
    const std::optional<Permissions> read = permissionsOf(entry);
    if (!read) return std::nullopt;
    const Permissions permissions = *read;
    switch (tag) {
      case ACL_USER_OBJ:
        rights.owner = permissions;
        break;
      case ACL_GROUP_OBJ:
        rights.owningGroup = permissions;
        break;
      case ACL_OTHER:
        rights.other = permissions;
        break;
      case ACL_MASK:
        rights.mask = permissions;
        break;
      case ACL_USER: {
        const std::optional<uid_t> user = qualifierOf<uid_t>(entry);
        if (!user) return std::nullopt;
        rights.users[*user] = permissions;
        break;
      }
      case ACL_GROUP: {
        const std::optional<gid_t> group = qualifierOf<gid_t>(entry);
        if (!group) return std::nullopt;
        rights.groups[*group] = permissions;
        break;
      }
      // A tag not handled here makes the whole read fail instead of dropping an entry.
      default:
        return std::nullopt;
    }
  }
  return rights;
}

bool setAccessRights(int fd, const AccessRights& rights) {
  const Acl acl = toAcl(rights);
  if (!acl) return false;
  if (::acl_set_fd(fd, acl.get()) == 0) return true;
  // Without ACLs the permission bits say all that a minimal ACL does.
  return fileSystemHasNoAcls(errno) && rights.isMinimal() && ::fchmod(fd, rights.mode()) == 0;
}

}  // namespace quillory

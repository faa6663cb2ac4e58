#include "platform/access_rights.h"

#include <algorithm>
#include <utility>

namespace quillory {
namespace {

constexpr Permissions kAll = 07;

bool countsIn(const Credentials& who, gid_t group) {
  return std::find(who.groups.begin(), who.groups.end(), group) != who.groups.end();
}

bool holds(Permissions outer, Permissions inner) { return (inner & ~outer) == 0; }

// True when the group bits (the mask, else `group::`) are none: the kernel
// then does not look at the ACL, and the permission bits alone decide, for
// named users and groups too.
bool groupBitsAreNone(const AccessRights& rights) {
  return rights.mask.value_or(rights.owningGroup) == 0;
}

// Leaves out the named entries of `rights` (all of them already within the
// mask) that change no one's rights. A named group whose entry equals other's
// and lies within every other group entry: a member who counts in no other
// named group gets other's rights without it, and one who does is given each
// of its bits by that group too. A named user whose entry equals other's and
// every group entry: without it they get that from whichever applies.
void leaveOutRedundantEntries(AccessRights& rights) {
  for (auto entry = rights.groups.begin(); entry != rights.groups.end();) {
    const Permissions permissions = entry->second;
    bool redundant = permissions == rights.other && holds(rights.owningGroup, permissions);
    for (const auto& [group, others] : rights.groups)
      if (group != entry->first) redundant = redundant && holds(others, permissions);
    entry = redundant ? rights.groups.erase(entry) : std::next(entry);
  }
  for (auto entry = rights.users.begin(); entry != rights.users.end();) {
    const Permissions permissions = entry->second;
    bool redundant = permissions == rights.other && rights.owningGroup == permissions;
    for (const auto& [group, others] : rights.groups)
      redundant = redundant && others == permissions;
    entry = redundant ? rights.users.erase(entry) : std::next(entry);
  }
}

// Gives `rights` the mask that lets each named entry and `group::` through
// and no more; none when there are no named entries.
void setMask(AccessRights& rights) {
  if (rights.users.empty() && rights.groups.empty()) {
    rights.mask.reset();
    return;
  }
  Permissions union_ = rights.owningGroup;
  for (const auto& [user, permissions] : rights.users) union_ |= permissions;
  for (const auto& [group, permissions] : rights.groups) union_ |= permissions;
  // A mask of none would make the kernel pass the ACL over and give the
  // named entries, which give none, other's rights.
  rights.mask = union_ != 0 ? union_ : rights.other;
}

}  // namespace

AccessRights AccessRights::fromMode(mode_t mode) {
  AccessRights rights;
  rights.owner = (mode >> 6) & kAll;
  rights.owningGroup = (mode >> 3) & kAll;
  rights.other = mode & kAll;
  return rights;
}

mode_t AccessRights::mode() const {
  return static_cast<mode_t>((owner << 6) | (mask.value_or(owningGroup) << 3) | other);
}

Permissions rightsOf(const AccessRights& rights, const FileOwnership& owners,
                     const Credentials& who) {
  if (who.user == owners.user) return rights.owner;
  if (groupBitsAreNone(rights)) return countsIn(who, owners.group) ? 0 : rights.other;
  const Permissions mask = rights.mask.value_or(kAll);
  if (const auto named = rights.users.find(who.user); named != rights.users.end())
    return named->second & mask;
  bool inAGroup = false;
  Permissions given = 0;
  if (countsIn(who, owners.group)) {
    inAGroup = true;
    given |= rights.owningGroup & mask;
  }
  for (const auto& [group, permissions] : rights.groups) {
    if (!countsIn(who, group)) continue;
    inAGroup = true;
    given |= permissions & mask;
  }
  return inAGroup ? given : rights.other;
}

std::optional<AccessRights> rightsForNewOwnership(const AccessRights& rights,
                                                  const FileOwnership& from,
                                                  const FileOwnership& to, const Credentials& saver,
                                                  const std::optional<Credentials>& formerOwner) {
  if (to == from) return rights;
  // Under group bits of none the named entries give nothing of their own:
  // the permission bits say it all.
  if (groupBitsAreNone(rights) && !rights.isMinimal())
    return rightsForNewOwnership(AccessRights::fromMode(rights.mode()), from, to, saver,
                                 formerOwner);
  const Permissions mask = rights.mask.value_or(kAll);
  AccessRights kept;
  kept.other = rights.other;

  // Users: a named entry gives its masked rights whatever the groups; the
  // owner's entry is never looked at for anyone else.
  for (const auto& [user, permissions] : rights.users) kept.users[user] = permissions & mask;
  if (to.user == from.user) {
    kept.owner = rights.owner;
  } else {
    if (saver.user != to.user) return std::nullopt;
    kept.owner = rightsOf(rights, from, saver);
    kept.users[from.user] = rights.owner;
    kept.users.erase(to.user);
  }

  // Groups: the old group's members keep what `group::` gave them through a
  // named entry, the new group's members what they had.
  for (const auto& [group, permissions] : rights.groups) kept.groups[group] = permissions & mask;
  if (to.group != from.group) {
    Permissions oldGroup = rights.owningGroup & mask;
    if (const auto named = kept.groups.find(from.group); named != kept.groups.end()) {
      // Both entries served the old group's members: one entry can stand
      // for the two only when it holds the other.
      if (holds(named->second, oldGroup))
        oldGroup = named->second;
      else if (!holds(oldGroup, named->second))
        return std::nullopt;
    }
    // An old group that gave what other gives needs no entry of its own: it
    // may stand for the entry an earlier save gave the new group, and
    // leaving it out makes the next save by the owner give the first ACL
    // back.
    const bool oldGroupNeedsAnEntry =
        kept.groups.count(from.group) != 0 || oldGroup != rights.other;
    const auto named = kept.groups.find(to.group);
    kept.owningGroup = named != kept.groups.end() ? named->second : rights.other;
    if (named != kept.groups.end()) kept.groups.erase(named);
    if (oldGroupNeedsAnEntry) kept.groups[from.group] = oldGroup;
  } else {
    kept.owningGroup = rights.owningGroup & mask;
  }

  leaveOutRedundantEntries(kept);
  setMask(kept);
  // The old owner's entry, where the groups they belong to give them the
  // same without it: a list shared through its group stays a list without
  // an ACL.
  if (to.user != from.user && formerOwner && formerOwner->user == from.user) {
    AccessRights without = kept;
    without.users.erase(from.user);
    setMask(without);
    if (rightsOf(without, to, *formerOwner) == rights.owner) kept = std::move(without);
  }
  return kept;
}

}  // namespace quillory

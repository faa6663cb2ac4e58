#include "platform/access_rights.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/random_access_rights.h"

namespace quillory {
namespace {

constexpr Permissions r = 4, w = 2, x = 1, rw = r | w;

/// The ACL as getfacl's short form shows it, with numeric ids.
std::string textOf(const AccessRights& rights) {
  const auto bits = [](Permissions p) {
    return std::string{(p & r) ? 'r' : '-', (p & w) ? 'w' : '-', (p & x) ? 'x' : '-'};
  };
  std::string text = "user::" + bits(rights.owner);
  for (const auto& [user, p] : rights.users)
    text += ",user:" + std::to_string(user) + ":" + bits(p);
  text += ",group::" + bits(rights.owningGroup);
  for (const auto& [group, p] : rights.groups)
    text += ",group:" + std::to_string(group) + ":" + bits(p);
  if (rights.mask) text += ",mask::" + bits(*rights.mask);
  return text + ",other::" + bits(rights.other);
}

/// The ACL that `text` shows in getfacl's short form with numeric ids, as
/// textOf writes it.
AccessRights rightsFrom(const std::string& text) {
  AccessRights rights;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    start = end + 1;
    const size_t first = entry.find(':'), second = entry.rfind(':');
    const std::string tag = entry.substr(0, first),
                      id = entry.substr(first + 1, second - first - 1);
    const std::string bits = entry.substr(second + 1);
    const Permissions p =
        (bits[0] == 'r' ? r : 0) | (bits[1] == 'w' ? w : 0) | (bits[2] == 'x' ? x : 0);
    if (tag == "user" && id.empty())
      rights.owner = p;
    else if (tag == "user")
      rights.users[static_cast<uid_t>(std::stoul(id))] = p;
    else if (tag == "group" && id.empty())
      rights.owningGroup = p;
    else if (tag == "group")
      rights.groups[static_cast<gid_t>(std::stoul(id))] = p;
    else if (tag == "mask")
      rights.mask = p;
    else
      rights.other = p;
  }
  EXPECT_EQ(textOf(rights), text);
  return rights;
}

TEST(AccessRightsTest, RightsOfFollowsTheKernelsOrder) {
  // Owner 1000:1000; user 1001 named; group 1000 reads; group 2000 named; a
  // mask of read and write; other reads.
  const AccessRights rights =
      rightsFrom("user::rwx,user:1001:rwx,group::r--,group:2000:-w-,mask::rw-,other::r--");
  const FileOwnership owners{1000, 1000};
  struct Case {
    const char* who;
    Credentials credentials;
    Permissions expected;
  };
  const Case cases[] = {
      {"the owner, whatever the groups", {1000, {2000}}, rw | x},
      {"a named user under the mask, whatever the groups", {1001, {1000}}, rw},
      {"a member of the owning group", {1002, {1000}}, r},
      {"a member of a named group", {1002, {2000}}, w},
      {"a member of both: each bit that one of them gives", {1002, {1000, 2000}}, rw},
      {"a member of no group named", {1002, {3000}}, r},
      {"root is no exception", {0, {0}}, r},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rightsOf(rights, owners, c.credentials), c.expected) << c.who;
}

TEST(AccessRightsTest, ModeShowsTheMaskInTheGroupBits) {
  EXPECT_EQ(AccessRights::fromMode(0100754).mode(), 0754u);
  EXPECT_TRUE(AccessRights::fromMode(0640).isMinimal());
  const AccessRights shared = rightsFrom("user::rw-,user:1234:rw-,group::---,mask::rw-,other::---");
  EXPECT_EQ(shared.mode(), 0660u);
  EXPECT_FALSE(shared.isMinimal());
}

// What a save by someone other than the owner writes, and what the owner's
// next save makes of it.
TEST(AccessRightsTest, ANewOwnerOrGroupKeepsEveryonesRights) {
  struct Case {
    const char* name;
    AccessRights rights;
    FileOwnership from, to;
    Credentials saver;
    std::string expected;
  };
  const AccessRights aclShared =
      rightsFrom("user::rw-,user:1001:rw-,group::r--,mask::rw-,other::---");
  const Case cases[] = {
      {"a user the ACL lets write",
       aclShared,
       {1000, 1000},
       {1001, 1001},
       {1001, {1001}},
       "user::rw-,user:1000:rw-,group::---,group:1000:r--,mask::rw-,other::---"},
      {"0646, the saver writes through other",
       AccessRights::fromMode(0646),
       {1000, 1000},
       {1001, 1001},
       {1001, {1001}},
       "user::rw-,user:1000:rw-,group::rw-,group:1000:r--,mask::rw-,other::rw-"},
      {"0666 with a mask of r--",
       rightsFrom("user::rw-,user:1003:rw-,group::rw-,mask::r--,other::rw-"),
       {1000, 1000},
       {1001, 1001},
       {1001, {1001}},
       "user::rw-,user:1000:rw-,user:1003:r--,group::rw-,group:1000:r--,mask::rw-,other::rw-"},
      {"0660, a member of the group; the owner's groups unknown",
       AccessRights::fromMode(0660),
       {1000, 2000},
       {1001, 2000},
       {1001, {1001, 2000}},
       "user::rw-,user:1000:rw-,group::rw-,mask::rw-,other::---"},
      {"0666: nothing but the owner to tell apart, and nothing to tell",
       AccessRights::fromMode(0666),
       {1000, 1000},
       {1001, 1001},
       {1001, {1001}},
       "user::rw-,group::rw-,other::rw-"},
      {"the new group had a named entry: it becomes group::",
       rightsFrom("user::rw-,group::r--,group:1001:rw-,mask::rw-,other::---"),
       {1000, 1000},
       {1001, 1001},
       {1001, {1001}},
       "user::rw-,user:1000:rw-,group::rw-,group:1000:r--,mask::rw-,other::---"},
      {"the owner keeps the file, its group changes",
       AccessRights::fromMode(0640),
       {1000, 2000},
       {1000, 1000},
       {1000, {1000}},
       "user::rw-,group::---,group:2000:r--,mask::r--,other::---"},
      {"entries above the mask keep what the mask let through",
       rightsFrom("user::rwx,user:1001:rwx,user:1234:rwx,group::rwx,mask::r--,other::---"),
       {1000, 1000},
       {1001, 1001},
       {1001, {1001}},
       "user::r--,user:1000:rwx,user:1234:r--,group::---,group:1000:r--,mask::rwx,other::---"},
      {"the same owner and group: the ACL as it is",
       rightsFrom("user::rw-,user:1001:rwx,group::r--,mask::r--,other::---"),
       {1000, 1000},
       {1000, 1000},
       {1000, {1000}},
       "user::rw-,user:1001:rwx,group::r--,mask::r--,other::---"},
  };
  for (const Case& c : cases) {
    const std::optional<AccessRights> kept =
        rightsForNewOwnership(c.rights, c.from, c.to, c.saver, std::nullopt);
    ASSERT_TRUE(kept) << c.name;
    EXPECT_EQ(textOf(*kept), c.expected) << c.name;
  }
}

// A save by another user and then one by the owner, each knowing the groups
// the user database gives the one who owned the file before: the owner's
// save gives the first ACL back, and a list shared through its group keeps
// no ACL at all.
TEST(AccessRightsTest, TheOwnersNextSaveGivesTheFirstAclBack) {
  struct Case {
    const char* name;
    std::string first;
    FileOwnership owners;
    Credentials owner, saver;
    gid_t saversGroup;  // of the file the saver makes
    std::string saved;  // after the saver's save
  };
  const Case cases[] = {
      {"0660, both in its group",
       "user::rw-,group::rw-,other::---",
       {1000, 2000},
       {1000, {1000, 2000}},
       {1001, {1001, 2000}},
       2000,
       "user::rw-,group::rw-,other::---"},
      {"0646, saved through other",
       "user::rw-,group::r--,other::rw-",
       {1000, 1000},
       {1000, {1000}},
       {1001, {1001}},
       1001,
       "user::rw-,user:1000:rw-,group::rw-,group:1000:r--,mask::rw-,other::rw-"},
      {"shared with 1001 through an ACL entry",
       "user::rw-,user:1001:rw-,group::r--,mask::rw-,other::---",
       {1000, 1000},
       {1000, {1000}},
       {1001, {1001}},
       1001,
       "user::rw-,user:1000:rw-,group::---,group:1000:r--,mask::rw-,other::---"},
      {"0666",
       "user::rw-,group::rw-,other::rw-",
       {1000, 1000},
       {1000, {1000}},
       {1001, {1001}},
       1001,
       "user::rw-,group::rw-,other::rw-"},
  };
  for (const Case& c : cases) {
    const FileOwnership saversFile{c.saver.user, c.saversGroup};
    const std::optional<AccessRights> saved =
        rightsForNewOwnership(rightsFrom(c.first), c.owners, saversFile, c.saver, c.owner);
    ASSERT_TRUE(saved) << c.name;
    EXPECT_EQ(textOf(*saved), c.saved) << c.name;
    const std::optional<AccessRights> back =
        rightsForNewOwnership(*saved, saversFile, c.owners, c.owner, c.saver);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(textOf(*back), c.first) << c.name;
  }
}

TEST(AccessRightsTest, WhatNoAclCanKeepIsRefused) {
  // The old group's members got read through group:: and write through
  // their named entry, but never both at once; a single entry would give
  // both.
  const AccessRights split = rightsFrom("user::rw-,group::r--,group:1000:-w-,mask::rw-,other::---");
  EXPECT_FALSE(
      rightsForNewOwnership(split, {1000, 1000}, {1001, 1001}, {1001, {1001}}, std::nullopt));
  // A new owner that is not the saver.
  EXPECT_FALSE(
      rightsForNewOwnership(split, {1000, 1000}, {1001, 1000}, {1002, {1002}}, std::nullopt));
  // One entry holds the other: it stands for both.
  const AccessRights nested =
      rightsFrom("user::rw-,group::r--,group:1000:rw-,mask::rw-,other::---");
  const std::optional<AccessRights> kept =
      rightsForNewOwnership(nested, {1000, 1000}, {1001, 1001}, {1001, {1001}}, std::nullopt);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->groups.at(1000), rw);
}

// Over many ACLs, owners and savers: everyone who counts in at most one of
// the groups named keeps their rights (the old owner, with the groups the
// user database gives them); the saver keeps what they had; the
// mask gives no entry more than it keeps, and is not none while other's
// rights are something (the kernel would not look at the ACL).
TEST(AccessRightsTest, RandomAclsKeepTheRightsOfEveryOneGroupUser) {
  const std::vector<uid_t> users = {1000, 1001, 1002, 1003};
  const std::vector<gid_t> groups = {1000, 1001, 2000, 2001};
  std::mt19937 random(20261214);
  const auto pick = [&](const auto& ids) { return ids[random() % ids.size()]; };
  for (int round = 0; round < 20000; ++round) {
    const AccessRights rights = testing::randomAccessRights(random, users, groups, 3, 4);
    const FileOwnership from{pick(users), pick(groups)};
    const FileOwnership to{random() % 2 ? from.user : pick(users), pick(groups)};
    Credentials saver{to.user, {to.group}};
    if (random() % 2) saver.groups.push_back(pick(groups));

    // The old owner's groups, as the user database might give them.
    std::optional<Credentials> formerOwner;
    if (random() % 2) formerOwner = Credentials{from.user, {pick(groups)}};

    const std::optional<AccessRights> kept =
        rightsForNewOwnership(rights, from, to, saver, formerOwner);
    const std::string what = textOf(rights) + " from " + std::to_string(from.user) + ":" +
                             std::to_string(from.group) + " to " + std::to_string(to.user) + ":" +
                             std::to_string(to.group);
    if (!kept) {
      ASSERT_NE(from.group, to.group) << what;
      ASSERT_TRUE(rights.groups.count(from.group)) << what;
      continue;
    }
    if (to == from) {
      ASSERT_EQ(*kept, rights);
      continue;
    }
    if (kept->mask) {
      Permissions needed = kept->owningGroup;
      for (const auto& [user, p] : kept->users) needed |= p;
      for (const auto& [group, p] : kept->groups) needed |= p;
      ASSERT_EQ(*kept->mask, needed != 0 ? needed : kept->other) << what;
    } else {
      ASSERT_TRUE(kept->isMinimal()) << what;
    }
    std::vector<std::optional<gid_t>> memberships = {std::nullopt};
    memberships.insert(memberships.end(), groups.begin(), groups.end());
    for (uid_t user : {1000u, 1001u, 1002u, 1003u, 1004u}) {
      for (const std::optional<gid_t>& group : memberships) {
        Credentials who{user, {}};
        if (group) who.groups.push_back(*group);
        // The old owner's entry may have been left out for the groups they
        // belong to: they keep their rights with those.
        if (user == from.user && to.user != from.user && formerOwner) who = *formerOwner;
        const Permissions expected = user == to.user && to.user != from.user
                                         ? rightsOf(rights, from, saver)
                                         : rightsOf(rights, from, who);
        ASSERT_EQ(rightsOf(*kept, to, who), expected)
            << what << " gave " << textOf(*kept) << " for user " << user << " in group "
            << (group ? std::to_string(*group) : "none");
      }
    }
  }
}

}  // namespace
}  // namespace quillory

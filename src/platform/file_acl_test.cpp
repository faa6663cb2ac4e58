/*
 * Tests readAccessRights and setAccessRights on real files in a temporary folder. ACLs are copied
 * between files and compared as text and as mode bits, and a minimal ACL replaces an inherited
 * default one. When run as root, rightsOf is also checked against what the kernel lets several
 * identities open.
 */
#include "platform/file_acl.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "support/access_control.h"
#include "support/random_access_rights.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::aclOf;
using testing::setAcl;
using testing::writeBytes;

class FileAclTest : public ::testing::Test {
 protected:
  // Setting an ACL with a named entry on a probe file shows whether the folder's file system takes
  // extended ACLs. If it does not, every test in the fixture is skipped.
  void SetUp() override {
    writeBytes(file("probe"), "");
    if (!setAcl(file("probe"), "user::rw-,user:1234:r--,group::---,mask::r--,other::---"))
      GTEST_SKIP() << "the temporary folder's file system takes no ACLs: " << std::strerror(errno);
  }

  std::string file(const std::string& name) const { return dir_.file(name); }

  // The temporary UniqueFd stays open until the end of the full expression, which is long enough
  // for the call it is passed to.
  static UniqueFd open(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  }

  testing::TempDir dir_;
};

// An ACL read from one file and set on another arrives entry for entry, also
// entries beyond the mask, and with it the permission bits.
TEST_F(FileAclTest, ReadAndSetCarryEveryEntry) {
  struct Case {
    const char* acl;
    mode_t mode;
  };
  // When there is a mask, the mode's group bits show it: group::rw- under mask::r-- gives 0644,
  // not 0664.
  const Case cases[] = {
      {"user::rw-,group::r--,other::---", 0640},
      {"user::rwx,group::r-x,other::r-x", 0755},
      {"user::rw-,user:1234:rw-,group::---,mask::rw-,other::---", 0660},
      {"user::rw-,user:1234:rwx,user:4321:r--,group::r--,group:4242:rw-,mask::r--,other::---",
       0640},
      {"user::rw-,group::rw-,mask::r--,other::r--", 0644},
  };
  for (const Case& c : cases) {
    writeBytes(file("from"), "");
    writeBytes(file("to"), "");
    ASSERT_TRUE(setAcl(file("from"), c.acl)) << c.acl;
    const std::optional<AccessRights> rights = readAccessRights(open(file("from")).get());
    ASSERT_TRUE(rights) << c.acl;
    EXPECT_EQ(rights->mode(), c.mode) << c.acl;

    ASSERT_TRUE(setAccessRights(open(file("to")).get(), *rights)) << c.acl;
    // The copy's text must equal the case's text, so neither side reorders, merges or drops
    // entries.
    EXPECT_EQ(aclOf(file("to")), c.acl);
    EXPECT_EQ(testing::permissionsOf(file("to")), c.mode) << c.acl;
  }
}

// A file made in a folder with a default ACL takes that ACL; setting a
// minimal ACL leaves the permission bits alone in charge.
TEST_F(FileAclTest, AMinimalAclReplacesAnInheritedOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_TRUE(setAcl(dir_.path(), "user::rwx,user:1001:rw-,group::r-x,mask::rwx,other::r-x",
                     ACL_TYPE_DEFAULT));
  // Created with 0666 in a folder that has a default ACL, the file inherits the named entry for
  // user 1001.
  const UniqueFd made(::open(file("made").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  ASSERT_TRUE(made);
  ASSERT_EQ(::acl_extended_fd(made.get()), 1);
  const testing::UserIdentity named{1001, 1001, {}};
  ASSERT_EQ(testing::openRightsAs(file("made"), named), testing::kMayRead | testing::kMayWrite);

  ASSERT_TRUE(setAccessRights(made.get(), AccessRights::fromMode(0600)));

  // A result of 0 means no extended entries are left, only what the mode bits say.
  EXPECT_EQ(::acl_extended_fd(made.get()), 0);
  EXPECT_EQ(testing::permissionsOf(file("made")), 0600u);
  EXPECT_EQ(testing::openRightsAs(file("made"), named), 0u);
}

// rightsOf, which decides what a save keeps, agrees with the kernel on what
// each user may open, over many ACLs.
TEST_F(FileAclTest, RightsOfAgreesWithTheKernel) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  // The file is chowned to these ids, so rightsOf is given the same owner that the kernel sees.
  const FileOwnership owners{1000, 1000};
  const std::vector<uid_t> users = {1000, 1001, 1002};
  const std::vector<gid_t> groups = {1000, 2000, 2001};
  // The identities mix owners and non-owners with primary and supplementary groups. Some ids are
  // among those the random ACLs draw from, and some, like 1003, are outside them.
  const testing::UserIdentity people[] = {
      {1000, 2000, {}},           {1001, 1000, {}}, {1001, 2000, {2001}}, {1002, 1002, {}},
      {1002, 1000, {}},           {1002, 2000, {}}, {1002, 2001, {1000}}, {1003, 2000, {2001}},
      {1003, 1003, {1000, 2001}}, {1003, 1003, {}},
  };
  // A fixed seed makes every run check the same 20 ACLs.
  std::mt19937 random(1214);
  const std::string path = file("list.txt");
  for (int round = 0; round < 20; ++round) {
    const AccessRights rights = testing::randomAccessRights(random, users, groups, 2);
    writeBytes(path, "");
    ASSERT_EQ(::chown(path.c_str(), owners.user, owners.group), 0);
    ASSERT_TRUE(setAccessRights(open(path).get(), rights));
    const std::string acl = aclOf(path);

    for (const testing::UserIdentity& person : people) {
      Credentials who{person.uid, {person.gid}};
      who.groups.insert(who.groups.end(), person.groups.begin(), person.groups.end());
      const std::optional<unsigned> opens = testing::openRightsAs(path, person);
      ASSERT_TRUE(opens);
      // Only the read and write bits (06) are compared, the ones the open attempts test.
      EXPECT_EQ(*opens, rightsOf(rights, owners, who) & 06)
          << acl << " for user " << person.uid << " in group " << person.gid;
    }
  }
}

}  // namespace
}  // namespace quillory

#include "platform/user_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quillory {
namespace {

// Root has an entry on every system; no user has the largest ID or an
// empty name.
TEST(UserDatabaseTest, FindsRootAndNoOneElse) {
  const std::optional<UserEntry> root = userWithId(0);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "root");
  EXPECT_EQ(root->group, 0u);
  const std::optional<UserEntry> named = userNamed("root");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->id, 0u);
  EXPECT_EQ(named->home, root->home);

  EXPECT_FALSE(userWithId(static_cast<uid_t>(-2)));
  EXPECT_FALSE(userNamed(""));
  EXPECT_FALSE(userNamed("no-such-user-of-quillorycl"));
}

TEST(UserDatabaseTest, GroupsStartWithTheUsersOwn) {
  const std::optional<std::vector<gid_t>> groups = groupsOf({"root", 0, 0, "/root"});
  ASSERT_TRUE(groups);
  ASSERT_FALSE(groups->empty());
  EXPECT_EQ(groups->front(), 0u);
  EXPECT_EQ(std::count(groups->begin(), groups->end(), 0u), 1);
  // A user the group database does not list anywhere has its own group alone.
  EXPECT_EQ(groupsOf({"no-such-user-of-quillorycl", 4242, 4242, ""}), std::vector<gid_t>{4242});
}

}  // namespace
}  // namespace quillory

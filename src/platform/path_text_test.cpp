#include "platform/path_text.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::ScopedEnv;

TEST(ExpandTildeTest, ExpandsALeadingTilde) {
  ScopedEnv home("HOME", "/home/tester");
  struct passwd* root = ::getpwnam("root");
  ASSERT_NE(root, nullptr);
  const std::string rootHome = root->pw_dir;
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"~", "/home/tester"},
      {"~/", "/home/tester/"},
      {"~/list.txt", "/home/tester/list.txt"},
      {"~/a/b", "/home/tester/a/b"},
      {"~root", rootHome},
      {"~root/list.txt", rootHome + "/list.txt"},
      {"~no-such-user-quillory/list.txt", "~no-such-user-quillory/list.txt"},
      {"/abs/~/x", "/abs/~/x"},
      {"rel/~", "rel/~"},
      {" ~/x", " ~/x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(expandTilde(c.path), c.expected) << c.path;
}

TEST(ExpandTildeTest, HomeVariableVariants) {
  {
    ScopedEnv home("HOME", "/home/tester/");
    EXPECT_EQ(expandTilde("~/x"), "/home/tester/x");
  }
  {
    ScopedEnv home("HOME", "/");
    EXPECT_EQ(expandTilde("~/x"), "/x");
  }
  {
    // Without HOME the password database gives the current user's home.
    ScopedEnv home("HOME", std::nullopt);
    struct passwd* self = ::getpwuid(::getuid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(expandTilde("~/x"), std::string(self->pw_dir) + "/x");
  }
}

TEST(DeletingLastPathComponentTest, KeepsTheFolderPart) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"/a/b", "/a"}, {"/a/b/c.pdf", "/a/b"},
      {"/a", "/"},    {"/", "/"},
      {"//", "/"},    {"a", ""},
      {"a/b/", "a"},  {"a/b//", "a"},
      {"a//b", "a"},  {"./x", "."},
      {"../x", ".."}, {"", ""},
      {"~/x", "~"},   {"/a/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(deletingLastPathComponent(c.path), c.expected) << c.path;
}

TEST(PathTextTest, SplitsAFilePathIntoFolderAndName) {
  struct Case {
    std::string path, folder, name;
  };
  const Case cases[] = {
      {"/home/me/list.txt", "/home/me", "list.txt"},
      {"/list.txt", "/", "list.txt"},
      {"list.txt", ".", "list.txt"},
      {"lists/list.txt", "lists", "list.txt"},
      {"../list.txt", "..", "list.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderContaining(c.path), c.folder) << c.path;
    EXPECT_EQ(lastPathComponent(c.path), c.name) << c.path;
  }
}

}  // namespace
}  // namespace quillory

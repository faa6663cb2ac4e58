/*
 * Checks the path helpers against tables of paths and their expected results, and reports each
 * failure with the path that caused it.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillory {
namespace {

TEST(DeletingLastPathComponentTest, KeepsTheFolderPart) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // Trailing and repeated slashes are passed over, so "a/b//" gives "a" and "//" gives "/", while
  // a bare name has the empty folder.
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
    // Unlike deletingLastPathComponent, folderContaining places a bare name such as "list.txt" in
    // ".".
    EXPECT_EQ(folderContaining(c.path), c.folder) << c.path;
    EXPECT_EQ(lastPathComponent(c.path), c.name) << c.path;
  }
}

}  // namespace
}  // namespace quillory

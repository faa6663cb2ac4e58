/*
 * Tests fileExists, createEmptyFile, createDirectories and readLink in temporary folders.
 * ScopedWorkingFolder switches the process-wide working folder so that relative paths can be
 * checked, and switches it back on destruction.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::readBytes;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TempHome;
using testing::writeBytes;

// Changes the working folder for its lifetime.
class ScopedWorkingFolder {
 public:
  // current_path throws std::filesystem::filesystem_error if the folder cannot be entered, and in
  // that case nothing needs restoring.
  explicit ScopedWorkingFolder(const std::string& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(FileExistsTest, FilesFoldersAndLinks) {
  TempDir dir;
  writeBytes(dir.file("file.txt"), "x");
  std::filesystem::create_directories(dir.file("folder"));
  std::filesystem::create_symlink("file.txt", dir.file("link"));
  // stat follows the link, and the missing target makes fileExists false.
  std::filesystem::create_symlink("missing.txt", dir.file("dangling"));
  // Declared after dir, so it is destroyed first and the old working folder is restored before the
  // temporary folder is removed.
  ScopedWorkingFolder working(dir.path());

  struct Case {
    std::string path;
    bool exists;
  };
  // "file.txt/inside" fails because a regular file cannot be the parent in a path; the bare and
  // "./" cases count from the working folder set above.
  const Case cases[] = {
      {dir.file("file.txt"), true},
      {dir.file("folder"), true},
      {dir.file("link"), true},
      {dir.file("dangling"), false},
      {dir.file("missing"), false},
      {"file.txt", true},
      {"./folder", true},
      {"missing.txt", false},
      {"", false},
      {dir.file("file.txt/inside"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(fileExists(c.path), c.exists) << c.path;
}

TEST(CreateEmptyFileTest, CreatesAMissingFileAndKeepsAnExistingOne) {
  TempDir dir;
  // With umask 022, the expected mode is 0666 & ~022 = 0644 whatever the caller's umask; the old
  // mask is restored at once.
  const mode_t oldMask = ::umask(022);
  EXPECT_TRUE(createEmptyFile(dir.file("new.txt")));
  ::umask(oldMask);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("new.txt")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("new.txt")), 0u);
  struct stat info;
  ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  writeBytes(dir.file("full.txt"), "Buy milk\t%0");
  // createEmptyFile opens without O_TRUNC, so an existing file keeps its bytes.
  EXPECT_TRUE(createEmptyFile(dir.file("full.txt")));
  EXPECT_EQ(readBytes(dir.file("full.txt")), "Buy milk\t%0");

  // O_CREAT through a dangling link creates the link's target, and the link itself stays a link.
  std::filesystem::create_symlink("target.txt", dir.file("link.txt"));
  EXPECT_TRUE(createEmptyFile(dir.file("link.txt")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("target.txt")), 0u);

  // No parent folders are made, so a missing one fails; a folder cannot be opened for writing.
  EXPECT_FALSE(createEmptyFile(dir.file("missing/new.txt")));
  EXPECT_FALSE(createEmptyFile(dir.path()));
}

TEST(CreateDirectoriesTest, MakesMissingParentsAndAcceptsExistingFolders) {
  TempDir dir;
  writeBytes(dir.file("file"), "x");
  struct Case {
    std::string path;
    bool created;
  };
  // For "d//e/" the walk makes "d", skips the prefix "d/" that ends in a slash, makes "d//e", and
  // the final isDirectory check accepts "d//e/". For "file" and "file/below", mkdir finds a file
  // in the way and the isDirectory checks fail.
  const Case cases[] = {
      {dir.file("a/b/c"), true},
      {dir.file("a/b/c"), true},  // exists already
      {dir.file("a"), true},
      {dir.file("d//e/"), true},
      {dir.file("file"), false},        // a file in the way
      {dir.file("file/below"), false},  // a file as a parent
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(createDirectories(c.path), c.created) << c.path;
    if (c.created) {
      EXPECT_TRUE(std::filesystem::is_directory(c.path)) << c.path;
    }
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("file")));

  ScopedWorkingFolder working(dir.path());
  // The walk starts its search at index 1, so the first prefix "relative" is made in the working
  // folder.
  EXPECT_TRUE(createDirectories("relative/folder"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("relative/folder")));
}

TEST(ReadLinkTest, GivesTheWholeTextOfALinkAndNothingElse) {
  TempDir dir;
  writeBytes(dir.file("file.txt"), "x");
  std::filesystem::create_directories(dir.file("folder"));
  struct Case {
    const char* name;
    std::string linkText;  // what the link at dir/name holds
  };
  const Case cases[] = {
      {"relative", "file.txt"},
      {"absolute", dir.file("file.txt")},
      {"dangling", "missing/nowhere.txt"},
      {"to a folder", "folder"},
      {"to another link", "relative"},
      {"longer than the first buffer", std::string(300, 'a')},
      {"near the longest a path may be", std::string(2000, 'b') + "/" + std::string(2000, 'c')},
  };
  for (const Case& c : cases) {
    std::filesystem::create_symlink(c.linkText, dir.file(c.name));
    EXPECT_EQ(readLink(dir.file(c.name)), c.linkText) << c.name;
  }

  // A regular file, a folder, a missing name and the empty path all make readlink fail, giving
  // nullopt.
  EXPECT_EQ(readLink(dir.file("file.txt")), std::nullopt);
  EXPECT_EQ(readLink(dir.file("folder")), std::nullopt);
  EXPECT_EQ(readLink(dir.file("missing")), std::nullopt);
  EXPECT_EQ(readLink(""), std::nullopt);
  // The running executable, through /proc.
  const std::optional<std::string> executable = readLink("/proc/self/exe");
  ASSERT_TRUE(executable.has_value());
  EXPECT_EQ(*executable, std::filesystem::canonical("/proc/self/exe").string());

  ScopedWorkingFolder working(dir.path());
  // The link text comes back as stored, not resolved against the working folder.
  EXPECT_EQ(readLink("relative"), "file.txt");
}

}  // namespace
}  // namespace quillory

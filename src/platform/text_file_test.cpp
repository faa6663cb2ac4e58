/*
 * Exercises readTextFile and writeFileAtomically against real files in a per-test temporary
 * folder. The read tests give byte sequences in each detected encoding and expect UTF-8 back, or
 * nullopt for folders, missing files and ill-formed bytes. The write tests check contents,
 * carried-over permission bits and owner, and symbolic links kept while their targets are
 * rewritten. Through namesIn they also check that no temporary file is left beside the
 * destination, whether the write succeeds or fails.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::namesIn;
using testing::permissionsOf;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Sets the process umask for its lifetime.
class ScopedUmask {
 public:
  // umask returns the mask it replaces; the destructor puts that back, so later tests create files
  // with the usual mask.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Builds a string from raw byte values, so NUL and bytes above 0x7F can sit anywhere; a string
// literal with an embedded NUL would be cut there when turned into std::string.
std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

TEST(ReadTextFileTest, DetectsTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;
  };
  // FF FE starts both the UTF-16 LE and the UTF-32 LE mark, so the four-byte form must be
  // recognised first: read as UTF-16 LE, FF FE 00 00 would give a NUL character instead of the
  // empty text expected. What follows the mark must be whole units: one stray byte after the
  // UTF-16 mark, or three bytes after the UTF-32 mark, fail the whole read rather than being
  // dropped.
  const Case cases[] = {
      {"empty file", "", ""},
      {"plain UTF-8", "Buy milk\t%0\nCaf\xC3\xA9\t%40", "Buy milk\t%0\nCaf\xC3\xA9\t%40"},
      {"UTF-8 with BOM", "\xEF\xBB\xBFTask\t%1", "Task\t%1"},
      {"UTF-8 BOM alone", "\xEF\xBB\xBF", ""},
      {"only the first BOM is dropped", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"UTF-16 LE", bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, '\n', 0}), "A\xC3\xA9\n"},
      {"UTF-16 BE", bytes({0xFE, 0xFF, 0, 'A', 0, 0xE9, 0, '\n'}), "A\xC3\xA9\n"},
      {"UTF-16 LE surrogate pair", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"UTF-32 LE", bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 0x00, 0xF6, 0x01, 0}),
       "A\xF0\x9F\x98\x80"},
      {"UTF-32 BE", bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'A', 0, 0x01, 0xF6, 0x00}),
       "A\xF0\x9F\x98\x80"},
      {"UTF-32 LE BOM alone", bytes({0xFF, 0xFE, 0, 0}), ""},
      {"UTF-16 LE BOM alone", bytes({0xFF, 0xFE}), ""},
      {"invalid UTF-8", "Task\xFF\t%0", std::nullopt},
      {"truncated UTF-8", "Task \xE2\xAC", std::nullopt},
      {"UTF-8 BOM then invalid", "\xEF\xBB\xBF\xC0\xAF", std::nullopt},
      {"UTF-16 LE odd length", bytes({0xFF, 0xFE, 'A', 0, 'B'}), std::nullopt},
      {"UTF-16 BE lone surrogate", bytes({0xFE, 0xFF, 0xD8, 0x00, 0, 'A'}), std::nullopt},
      {"UTF-32 BE beyond U+10FFFF", bytes({0, 0, 0xFE, 0xFF, 0, 0x11, 0, 0}), std::nullopt},
      {"UTF-32 LE cut off", bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0}), std::nullopt},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("list.txt");
    writeBytes(path, c.bytes);
    EXPECT_EQ(readTextFile(path), c.expected) << c.name;
  }
}

TEST(ReadTextFileTest, FailsOnFolderAndMissingFile) {
  TempDir dir;
  // A folder, a missing file and the empty path all give nullopt, not empty text, so callers can
  // tell them from an empty file.
  EXPECT_EQ(readTextFile(dir.path()), std::nullopt);
  EXPECT_EQ(readTextFile(dir.file("missing.txt")), std::nullopt);
  EXPECT_EQ(readTextFile(""), std::nullopt);
}

TEST(ReadTextFileTest, ReadsALargeFileWhole) {
  TempDir dir;
  std::string contents;
  // About twenty thousand lines, several hundred kilobytes, so a reader that stopped after one
  // fixed-size chunk would return a shorter string.
  for (int i = 0; i < 20000; ++i) contents += "Task number " + std::to_string(i) + "\t%50\n";
  writeBytes(dir.file("big.txt"), contents);
  EXPECT_EQ(readTextFile(dir.file("big.txt")), contents);
}

// Each test gets a fresh, empty TempDir, which the namesIn checks rely on: any extra name is a
// leftover temporary file.
class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(WriteFileAtomicallyTest, RoundTripsAndLeavesNoTemporaryFile) {
  const std::string path = dir_.file("list.txt");
  // The empty and one-byte texts follow longer ones, so the file must shrink as well as grow, and
  // an empty write still leaves the file in place.
  const std::string contents[] = {"Buy milk\t%0\nPay rent\t%100", "", "Caf\xC3\xA9\t%-5", "x"};
  for (const std::string& text : contents) {
    ASSERT_TRUE(writeFileAtomically(path, text));
    EXPECT_EQ(readBytes(path), text);
    EXPECT_EQ(readTextFile(path), text);
    EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
  }
}

TEST_F(WriteFileAtomicallyTest, WritesAFileWithTheLongestPossibleName) {
  // 255 bytes is the name limit of common file systems, so a temporary name made by lengthening
  // the destination's would be refused there; the write must still succeed.
  const std::string name(255, 'n');
  ASSERT_TRUE(writeFileAtomically(dir_.file(name), "long name"));
  EXPECT_EQ(readBytes(dir_.file(name)), "long name");
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{name});
}

TEST_F(WriteFileAtomicallyTest, RelativePathCountsFromTheWorkingFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const bool written = writeFileAtomically("list.txt", "relative");
  // The working folder is restored before ASSERT_TRUE, which returns early on failure and would
  // otherwise leave later tests running inside the temporary folder.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(readBytes(dir_.file("list.txt")), "relative");
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
}

TEST_F(WriteFileAtomicallyTest, KeepsTheOldPermissions) {
  const std::string path = dir_.file("private.txt");
  writeBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomically(path, "new"));
  EXPECT_EQ(permissionsOf(path), 0600u);

  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(writeFileAtomically(path, "newer"));
  EXPECT_EQ(permissionsOf(path), 0640u);
  EXPECT_EQ(readBytes(path), "newer");
}

TEST_F(WriteFileAtomicallyTest, KeepsTheOldOwner) {
  // Giving a file to another user needs root; 65534 is only an ID that differs from root's.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string path = dir_.file("users.txt");
  writeBytes(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomically(path, "new"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readBytes(path), "new");
}

TEST_F(WriteFileAtomicallyTest, NewFileTakesTheDefaultPermissions) {
  // With umask 027, the new file's 0666 becomes 0666 & ~027 = 0640, the value checked below.
  ScopedUmask mask(027);
  const std::string path = dir_.file("new.txt");
  ASSERT_TRUE(writeFileAtomically(path, "fresh"));
  EXPECT_EQ(permissionsOf(path), 0640u);
  EXPECT_EQ(readBytes(path), "fresh");
}

TEST_F(WriteFileAtomicallyTest, SymbolicLinksStayAndTheirTargetIsReplaced) {
  struct Case {
    const char* name;
    std::string linkText;  // as stored in the link at dir/links/list.txt
    std::string target;    // the file that must receive the contents
  };
  // Links live in links/ while targets lie in data/ or beside the link, so link text is resolved
  // from the link's folder: ../data/relative.txt from links/ reaches data/relative.txt.
  std::filesystem::create_directories(dir_.file("links"));
  std::filesystem::create_directories(dir_.file("data"));
  const Case cases[] = {
      {"absolute link", dir_.file("data/absolute.txt"), dir_.file("data/absolute.txt")},
      {"relative link", "../data/relative.txt", dir_.file("data/relative.txt")},
      {"link in the same folder", "sibling.txt", dir_.file("links/sibling.txt")},
  };
  for (const Case& c : cases) {
    const std::string link = dir_.file("links/list.txt");
    // The previous case's link goes first, since create_symlink fails when the name exists; remove
    // on a missing name just returns false.
    std::filesystem::remove(link);
    writeBytes(c.target, "old contents");
    ASSERT_EQ(::chmod(c.target.c_str(), 0600), 0);
    std::filesystem::create_symlink(c.linkText, link);

    ASSERT_TRUE(writeFileAtomically(link, "new contents")) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.linkText) << c.name;
    EXPECT_EQ(readBytes(c.target), "new contents") << c.name;
    EXPECT_EQ(permissionsOf(c.target), 0600u) << c.name;
    std::filesystem::remove(c.target);
  }
  // Every target was deleted in the loop, so an empty data folder shows that no temporary file was
  // left next to a target.
  EXPECT_EQ(namesIn(dir_.file("data")), std::vector<std::string>{});
}

TEST_F(WriteFileAtomicallyTest, FollowsAChainOfLinksAndCreatesADanglingTarget) {
  const std::string target = dir_.file("target.txt");
  // second holds a relative name for a target that does not exist yet, and first an absolute path
  // to second; the write must follow both links and create target.txt.
  std::filesystem::create_symlink("target.txt", dir_.file("second"));
  std::filesystem::create_symlink(dir_.file("second"), dir_.file("first"));

  ASSERT_TRUE(writeFileAtomically(dir_.file("first"), "made through two links"));
  EXPECT_EQ(readBytes(target), "made through two links");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("first")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("second")));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"first", "second", "target.txt"}));
}

TEST_F(WriteFileAtomicallyTest, LinkLoopFails) {
  std::filesystem::create_symlink("b", dir_.file("a"));
  std::filesystem::create_symlink("a", dir_.file("b"));
  EXPECT_FALSE(writeFileAtomically(dir_.file("a"), "text"));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(WriteFileAtomicallyTest, FolderDestinationFailsAndLeavesNothing) {
  std::filesystem::create_directories(dir_.file("folder"));
  std::filesystem::create_symlink("folder", dir_.file("link-to-folder"));
  // Neither the folder nor a link to it may be replaced, and no temporary file may be left inside
  // the folder.
  EXPECT_FALSE(writeFileAtomically(dir_.file("folder"), "text"));
  EXPECT_FALSE(writeFileAtomically(dir_.file("link-to-folder"), "text"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("folder")));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"folder", "link-to-folder"}));
  EXPECT_EQ(namesIn(dir_.file("folder")), std::vector<std::string>{});
}

TEST_F(WriteFileAtomicallyTest, MissingFolderFails) {
  EXPECT_FALSE(writeFileAtomically(dir_.file("missing/list.txt"), "text"));
  EXPECT_FALSE(writeFileAtomically("", "text"));
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{});
}

TEST_F(WriteFileAtomicallyTest, UnwritableFolderKeepsTheOldContents) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  const std::string folder = dir_.file("locked");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/list.txt";
  writeBytes(path, "old contents");
  // Mode 0500 lets the folder be read but not gain or lose entries, so no temporary file can be
  // made and the old file must stay; root bypasses this, hence the skip above.
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);

  EXPECT_FALSE(writeFileAtomically(path, "new contents"));

  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(readBytes(path), "old contents");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"list.txt"});
}

}  // namespace
}  // namespace quillory

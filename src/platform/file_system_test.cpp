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
  std::filesystem::create_symlink("missing.txt", dir.file("dangling"));
  ScopedWorkingFolder working(dir.path());

  struct Case {
    std::string path;
    bool exists;
  };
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
  const mode_t oldMask = ::umask(022);
  EXPECT_TRUE(createEmptyFile(dir.file("new.txt")));
  ::umask(oldMask);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("new.txt")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("new.txt")), 0u);
  struct stat info;
  ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  writeBytes(dir.file("full.txt"), "Buy milk\t%0");
  EXPECT_TRUE(createEmptyFile(dir.file("full.txt")));
  EXPECT_EQ(readBytes(dir.file("full.txt")), "Buy milk\t%0");

  std::filesystem::create_symlink("target.txt", dir.file("link.txt"));
  EXPECT_TRUE(createEmptyFile(dir.file("link.txt")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("target.txt")), 0u);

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
  EXPECT_TRUE(createDirectories("relative/folder"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("relative/folder")));
}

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

TEST(RemovePercentEncodingTest, DecodesEscapesAsUtf8) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"", ""},
      {"plain/path", "plain/path"},
      {"file:///home/u/Application%20Support/", "file:///home/u/Application Support/"},
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"%e2%9c%94", "\xE2\x9C\x94"},
      {"100%25", "100%"},
      {"%2525", "%25"},
      {"%", std::nullopt},
      {"a%2", std::nullopt},
      {"%G0", std::nullopt},
      {"%0G", std::nullopt},
      {"% 20", std::nullopt},
      {"%FF", std::nullopt},  // not UTF-8
      {"%C3", std::nullopt},  // cut-off sequence
      {"%C3%A9%C3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(removePercentEncoding(c.text), c.expected) << c.text;
}

TEST(ConfigHomeTest, PrefersAnAbsoluteXdgConfigHome) {
  struct Case {
    std::optional<std::string> xdg, home, expected;
  };
  const Case cases[] = {
      {"/xdg/config", "/home/u", "/xdg/config"},
      {std::nullopt, "/home/u", "/home/u/.config"},
      {"", "/home/u", "/home/u/.config"},
      {"relative/config", "/home/u", "/home/u/.config"},
      {"/xdg/config", std::nullopt, "/xdg/config"},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt},
      {"relative", "", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(configHome(), c.expected) << "XDG_CONFIG_HOME=" << c.xdg.value_or("(unset)")
                                        << " HOME=" << c.home.value_or("(unset)");
  }
}

TEST(ApplicationSupportFolderURLTest, CreatesTheDataFolderAndGivesItsURL) {
  TempHome home;
  ASSERT_FALSE(std::filesystem::exists(home.dataHome()));
  EXPECT_EQ(applicationSupportFolderURL(), "file://" + home.dataHome() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(home.dataHome()));
  // A second call finds the folder in place.
  EXPECT_EQ(applicationSupportFolderURL(), "file://" + home.dataHome() + "/");
}

TEST(ApplicationSupportFolderURLTest, FallsBackToTheHomeFolder) {
  TempHome home;
  const std::string expected = "file://" + home.file(".local/share") + "/";
  for (const std::optional<std::string>& xdg :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/data")}) {
    ScopedEnv data("XDG_DATA_HOME", xdg);
    EXPECT_EQ(applicationSupportFolderURL(), expected) << xdg.value_or("(unset)");
  }
  EXPECT_TRUE(std::filesystem::is_directory(home.file(".local/share")));
}

TEST(ApplicationSupportFolderURLTest, PercentEncodesThePath) {
  TempHome home;
  const std::string folder = home.file("Application Support \xC3\xA9%#?[]!$&'()*+,;=:@-._~");
  ScopedEnv data("XDG_DATA_HOME", folder);
  const std::optional<std::string> url = applicationSupportFolderURL();
  EXPECT_EQ(url, "file://" + home.home() +
                     "/Application%20Support%20%C3%A9%25%23%3F%5B%5D!$&'()*+,;=:@-._~/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The set-up of the default list file decodes it back to the path.
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(removePercentEncoding(*url), "file://" + folder + "/");
}

TEST(ApplicationSupportFolderURLTest, FailsWhenItCannotBeLocatedOrMade) {
  {
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(applicationSupportFolderURL(), std::nullopt);
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "relative");
    ScopedEnv home("HOME", "");
    EXPECT_EQ(applicationSupportFolderURL(), std::nullopt);
  }
  TempHome home;
  writeBytes(home.file("blocker"), "a file, not a folder");
  ScopedEnv data("XDG_DATA_HOME", home.file("blocker/data"));
  EXPECT_EQ(applicationSupportFolderURL(), std::nullopt);
}

TEST(DesktopFolderTest, ReadsUserDirsOrFallsBack) {
  struct Case {
    const char* name;
    std::optional<std::string> userDirs;  // contents of user-dirs.dirs
    std::string expectedBelowHome;        // with "/" + it appended to HOME, or absolute
    bool absolute = false;
  };
  const Case cases[] = {
      {"no file", std::nullopt, "Desktop"},
      {"empty file", "", "Desktop"},
      {"home-relative",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       "Schreibtisch"},
      {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk", true},
      {"blanks around the sign", "  \tXDG_DESKTOP_DIR \t= \"$HOME/Bureau\"\n", "Bureau"},
      {"escaped characters", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\\\"\n", "My \"Desk\\"},
      {"non-ASCII name", "XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2\"\n",
       "\xE6\xA1\x8C\xE9\x9D\xA2"},
      {"last line wins", "XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"$HOME/Second\"\n",
       "Second"},
      {"commented out", "# XDG_DESKTOP_DIR=\"/commented\"\n", "Desktop"},
      {"relative value ignored", "XDG_DESKTOP_DIR=\"Desk\"\n", "Desktop"},
      {"unquoted value ignored", "XDG_DESKTOP_DIR=$HOME/Desk\n", "Desktop"},
      {"other key with the same start", "XDG_DESKTOP_DIRS=\"$HOME/Nope\"\n", "Desktop"},
      {"no final line feed", "XDG_DESKTOP_DIR=\"$HOME/Desk\"", "Desk"},
      {"trailing slash", "XDG_DESKTOP_DIR=\"$HOME/Desk/\"\n", "Desk"},
  };
  for (const Case& c : cases) {
    TempHome home;
    if (c.userDirs) writeBytes(home.configHome() + "/user-dirs.dirs", *c.userDirs);
    const std::string expected =
        c.absolute ? c.expectedBelowHome : home.home() + "/" + c.expectedBelowHome;
    EXPECT_EQ(desktopFolder(), expected) << c.name;
    EXPECT_FALSE(std::filesystem::exists(expected)) << c.name << ": must not be created";
  }
}

TEST(DesktopFolderTest, UsesTheDefaultConfigFolderAndNeedsHome) {
  TempHome home;
  writeBytes(home.file(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
  {
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(desktopFolder(), home.home() + "/Desk");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", home.file("elsewhere"));
    EXPECT_EQ(desktopFolder(), home.home() + "/Desktop");
  }
  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_EQ(desktopFolder(), std::nullopt);
  ScopedEnv emptyHome("HOME", "");
  EXPECT_EQ(desktopFolder(), std::nullopt);
}

}  // namespace
}  // namespace quillory

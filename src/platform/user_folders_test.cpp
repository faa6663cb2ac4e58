/*
 * Checks the user-folder lookups against the live environment and the password database. Each test
 * sets HOME, XDG_CONFIG_HOME or XDG_DATA_HOME for the span of a ScopedEnv, or works in a TempHome,
 * and then compares homeFolder, expandTilde, configHome, dataFolder and desktopFolder with what
 * the rules give. Where a rule falls back to the password database, the expected home is read with
 * getpwuid directly, not through the code under test. Such a case is skipped when no home is
 * recorded. Data-folder tests also look at the disk, and desktop tests check that nothing gets
 * created.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::ScopedEnv;
using testing::TempHome;
using testing::writeBytes;

/// The home that the password database records for the test's own user;
/// nullopt when it records none.
std::optional<std::string> passwordDatabaseHome() {
  // The same lookup as the fallback in homeFolder, the entry for the real user ID, but made
  // straight through the C library, so that a fault in userWithId shows up as a mismatch.
  const struct passwd* self = ::getpwuid(::getuid());
  // An entry with a null or empty pw_dir counts as none, just as homeOf rejects an empty home, so
  // the caller skips the case instead of expecting "".
  if (self == nullptr || self->pw_dir == nullptr || self->pw_dir[0] == '\0') return std::nullopt;
  return std::string(self->pw_dir);
}

TEST(HomeFolderTest, HomeVariableWhenSetAndNotEmptyElseThePasswordDatabase) {
  const std::optional<std::string> database = passwordDatabaseHome();
  if (!database) GTEST_SKIP() << "the password database has no home for this user";
  // Neither a relative XDG_CONFIG_HOME nor a missing one hides the home rule.
  ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
  struct Case {
    std::optional<std::string> home;
    std::string expected;
  };
  // A non-empty HOME wins. An empty HOME and an unset one both fall to the database, because
  // nonEmptyEnv treats "" as unset.
  const Case cases[] = {
      {"/home/tester", "/home/tester"},
      {"", *database},
      {std::nullopt, *database},
  };
  for (const Case& c : cases) {
    // A nullopt value stands for HOME being unset, as the trace text shows.
    ScopedEnv home("HOME", c.home);
    SCOPED_TRACE("HOME=" + c.home.value_or("(unset)"));
    EXPECT_EQ(homeFolder(), c.expected);
    // configHome follows the same home because the relative XDG_CONFIG_HOME set above fails
    // absoluteEnv. For example, HOME="" gives the database home + "/.config".
    EXPECT_EQ(configHome(), c.expected + "/.config");
  }
}

TEST(ExpandTildeTest, ExpandsALeadingTilde) {
  // HOME is pinned so that the bare "~" cases have a known result, while "~root" goes to the
  // password database whatever HOME holds.
  ScopedEnv home("HOME", "/home/tester");
  struct passwd* root = ::getpwnam("root");
  ASSERT_NE(root, nullptr);
  // The home is copied at once, because later password-database calls may overwrite the struct
  // that getpwnam returns.
  const std::string rootHome = root->pw_dir;
  struct Case {
    std::string path;
    std::string expected;
  };
  // Traced through expandTilde, "~/" has its slash at 1, so the name is empty and the rest is "/",
  // giving "/home/tester/". An unknown user leaves the path as it was, and a tilde anywhere but
  // the first byte, even after a space, is never touched.
  const Case cases[] = {
      {"~", "/home/tester"},
      {"~/", "/home/tester/"},
      {"~/list.txt", "/home/tester/list.txt"},
      {"~/a/b", "/home/tester/a/b"},
      {"~root", rootHome},
      {"~root/list.txt", rootHome + "/list.txt"},
      {"~no-such-user-quillory/list.txt", "~no-such-user-quillory/list.txt"},
      {"~no-such-user-quillory", "~no-such-user-quillory"},
      {"/abs/~/x", "/abs/~/x"},
      {"rel/~", "rel/~"},
      {" ~/x", " ~/x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(expandTilde(c.path), c.expected) << c.path;
}

TEST(ExpandTildeTest, FollowsTheHomeRule) {
  const std::optional<std::string> database = passwordDatabaseHome();
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> expected;  // nullopt: the password database's home + "/x"
  };
  const Case cases[] = {
      {"/home/tester/", "/home/tester/x"},
      {"/", "/x"},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("HOME=" + c.home.value_or("(unset)"));
    // Cases that need the database home drop out one by one when it is missing, and the rest still
    // run.
    if (!c.expected && !database) continue;
    ScopedEnv home("HOME", c.home);
    // "/home/tester/" loses its trailing slash before "/x" is added. A HOME of "/" makes folder
    // "/" with a non-empty rest, so only "/x" comes back, not "//x".
    EXPECT_EQ(expandTilde("~/x"), c.expected.value_or(*database + "/x"));
  }
}

TEST(ConfigHomeTest, PrefersAnAbsoluteXdgConfigHome) {
  struct Case {
    std::optional<std::string> xdg, home, expected;
  };
  // An absolute XDG_CONFIG_HOME wins even with HOME unset or empty. An empty or relative one falls
  // back to HOME/.config.
  const Case cases[] = {
      {"/xdg/config", "/home/u", "/xdg/config"},
      {std::nullopt, "/home/u", "/home/u/.config"},
      {"", "/home/u", "/home/u/.config"},
      {"relative/config", "/home/u", "/home/u/.config"},
      {"/xdg/config", std::nullopt, "/xdg/config"},
      {"/xdg/config", "", "/xdg/config"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(configHome(), c.expected) << "XDG_CONFIG_HOME=" << c.xdg.value_or("(unset)")
                                        << " HOME=" << c.home.value_or("(unset)");
  }
}

TEST(DataFolderTest, CreatesTheDataFolderAndGivesItsPath) {
  TempHome home;
  // The folder must be missing first, so the test shows that dataFolder made it.
  ASSERT_FALSE(std::filesystem::exists(home.dataHome()));
  EXPECT_EQ(dataFolder(), home.dataHome());
  EXPECT_TRUE(std::filesystem::is_directory(home.dataHome()));
  // A second call finds the folder in place.
  EXPECT_EQ(dataFolder(), home.dataHome());
}

TEST(DataFolderTest, FallsBackToTheHomeFolder) {
  TempHome home;
  const std::string expected = home.file(".local/share");
  // An unset, empty or relative XDG_DATA_HOME all fail absoluteEnv, so each one falls back below
  // the home.
  for (const std::optional<std::string>& xdg :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/data")}) {
    ScopedEnv data("XDG_DATA_HOME", xdg);
    EXPECT_EQ(dataFolder(), expected) << xdg.value_or("(unset)");
  }
  EXPECT_TRUE(std::filesystem::is_directory(home.file(".local/share")));
}

TEST(DataFolderTest, GivesAnyFolderAsItIs) {
  TempHome home;
  // Spaces, punctuation, non-ASCII bytes and a URL-like "file:" pass through with no escaping. The
  // "/" added below is stripped by withoutTrailingSlashes.
  for (const std::string& name :
       {std::string("Application Support \xC3\xA9%#?[]!$&'()*+,;=:@-._~"), std::string("file:")}) {
    const std::string folder = home.file(name);
    ScopedEnv data("XDG_DATA_HOME", folder + "/");
    EXPECT_EQ(dataFolder(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
}

// Without HOME the data folder would be made in the password database's home,
// the machine's own: the end-to-end tests check that in a private mount
// namespace with a password file of their own.
TEST(DataFolderTest, FailsWhenItCannotBeMade) {
  TempHome home;
  // A regular file sits where a parent folder is needed, so createDirectories fails and dataFolder
  // gives nullopt.
  writeBytes(home.file("blocker"), "a file, not a folder");
  ScopedEnv data("XDG_DATA_HOME", home.file("blocker/data"));
  EXPECT_EQ(dataFolder(), std::nullopt);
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
    // With no file written, readRegularFile fails and value_or("") leaves nothing to scan, so the
    // Desktop default applies. Each case gets a fresh TempHome, so no file carries over.
    if (c.userDirs) writeBytes(home.configHome() + "/user-dirs.dirs", *c.userDirs);
    const std::string expected =
        c.absolute ? c.expectedBelowHome : home.home() + "/" + c.expectedBelowHome;
    EXPECT_EQ(desktopFolder(), expected) << c.name;
    // desktopFolder only names the folder and never creates it.
    EXPECT_FALSE(std::filesystem::exists(expected)) << c.name << ": must not be created";
  }
}

TEST(DesktopFolderTest, UsesTheDefaultConfigFolderAndTheHomeRule) {
  TempHome home;
  writeBytes(home.file(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
  {
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    // With XDG_CONFIG_HOME unset, configHome is HOME/.config, where the file was written.
    EXPECT_EQ(desktopFolder(), home.home() + "/Desk");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", home.file("elsewhere"));
    // An absolute XDG_CONFIG_HOME that holds no user-dirs.dirs gives the Desktop default.
    EXPECT_EQ(desktopFolder(), home.home() + "/Desktop");
  }
  // "$HOME" in user-dirs.dirs is the home by the same rule as everywhere.
  const std::optional<std::string> database = passwordDatabaseHome();
  if (!database) GTEST_SKIP() << "the password database has no home for this user";
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv otherHome("HOME", value);
    // "$HOME" in the file expands to the database home, not the TempHome folder. A database home
    // of /home/u, for example, gives /home/u/Desk.
    EXPECT_EQ(desktopFolder(), *database + "/Desk") << "HOME=" << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace quillory

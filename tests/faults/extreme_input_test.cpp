// Inputs at the edges: a single 10 MB task line, 200,000 tasks, positions and
// percentages at the 64-bit limits, arguments that are not valid UTF-8, and
// preferences nested hundreds of thousands of levels deep.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "faults/fault_fixture.h"
#include "platform/file_reading.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
using testing::repeated;
using testing::writeBytes;

// The refusal printed for a position or percentage the tool rejects, wrapped in the faint escape
// codes; the tests check it as a prefix of the output.
constexpr std::string_view kIndexError =
    "\x1b[2mError: there is no item at the designated index.\x1b[0m\n";

// Counts newline bytes only, so a last line without '\n' is not counted; every line the tool
// prints ends with one, so the count equals the number of tasks printed.
size_t lineCount(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

using HugeLineTest = FaultTest;

// One task of 10.5 MB at 40 percent must be listed with its first 40 percent of characters in
// reverse video, left byte-for-byte in the file by a listing, and kept whole through an add and a
// completion.
TEST_F(HugeLineTest, ATenMegabyteTaskIsListedAndKeptWhole) {
  // Nine user-perceived characters in 15 bytes: ASCII, Latin, CJK.
  constexpr std::string_view kUnit =
      "Gr\xc3\xbc\xc3\x9f"
      "e \xe4\xb8\x96\xe7\x95\x8c ";
  // 700,000 units of 15 bytes make 10,500,000 bytes and 6,300,000 characters; 40 percent is
  // 2,520,000 characters, exactly 280,000 units, so the highlight ends on a unit boundary.
  constexpr size_t kUnits = 700000;  // 10.5 MB; 40% of its characters is 280,000 units
  const std::string text = repeated(kUnit, kUnits);
  // The file has no final newline; "\t%40" is the task's percentage field.
  const std::string list = text + "\t%40";
  writeBytes(listPath(), list);

  const RunResult listed = runOnList({"l"});
  EXPECT_EQ(listed.status, 0);
  // Splits the units 2/5 and 3/5: 280,000 highlighted, then 420,000 after the reset code.
  const std::string expected = "\u2B1B\uFE0E (1)\t\x1b[7m" + repeated(kUnit, kUnits * 2 / 5) +
                               "\x1b[0m" + repeated(kUnit, kUnits * 3 / 5) + "\n";
  // Compared with EXPECT_TRUE so a failure prints only the byte count, not two 10 MB strings.
  EXPECT_TRUE(listed.out == expected) << listed.out.size() << " bytes printed";
  EXPECT_EQ(readBytes(listPath()), list);

  // Adding "x" appends "\nx\t%0" and lists both open tasks, hence two lines.
  const RunResult added = runOnList({"+", "x"});
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(lineCount(added.out), 2u);
  EXPECT_TRUE(readBytes(listPath()) == list + "\nx\t%0");

  // Without a percentage, "/" sets task 1 to 100 and leaves its text unchanged.
  const RunResult done = runOnList({"/", "1"});
  EXPECT_EQ(done.status, 0);
  EXPECT_TRUE(readBytes(listPath()) == text + "\t%100\nx\t%0");
  // Only list.txt remains, so no temporary file from the three saves was left behind.
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

// Writes 200,000 one-line tasks before each test and keeps their lines and the number of tasks not
// done for the expected results.
class ManyTasksTest : public FaultTest {
 protected:
  static constexpr int kTasks = 200000;

  ManyTasksTest() {
    for (int i = 1; i <= kTasks; ++i) {
      // Every tenth task is done; of the rest, those with i % 5 == 1 are at 50 and the others at
      // 0. For example, i = 1 and 6 give 50, i = 10 gives 100 and i = 7 gives 0. The first test
      // comes first, and no i that passes it has i % 5 == 1.
      const int percent = i % 10 == 0 ? 100 : (i % 5 == 1 ? 50 : 0);
      lines_.push_back("task " + std::to_string(i) + " with some words\t%" +
                       std::to_string(percent));
      // Ends at 180,000: 200,000 tasks less the 20,000 done ones.
      if (percent != 100) ++open_;
    }
    writeBytes(listPath(), joined(lines_));
  }

  // Joins with '\n' between lines and none at the end, the form the tool writes; an empty vector
  // gives an empty string.
  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines[i];
    }
    return text;
  }

  std::vector<std::string> lines_;
  size_t open_ = 0;
};

TEST_F(ManyTasksTest, CommandsWorkOnTheWholeList) {
  const std::string original = joined(lines_);

  // "l" prints only the tasks not done, one line each, and must not rewrite the file.
  const RunResult listed = runOnList({"l"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(lineCount(listed.out), open_);
  EXPECT_TRUE(readBytes(listPath()) == original);

  const RunResult all = runOnList({"l", "a"});
  // The 20,000 done tasks take positions 1 to 20,000 and the 180,000 open ones follow, so position
  // 200,000 is the last line.
  EXPECT_EQ(lineCount(all.out), static_cast<size_t>(kTasks));
  // Done tasks first: the last of them, then the last task not done.
  EXPECT_TRUE(contains(all.out, "(20000)\ttask 200000 with some words"));
  EXPECT_TRUE(contains(all.out, "(200000)\ttask 199999 with some words\n"));

  const RunResult added = runOnList({"+", "x"});
  // The added task is open, so one more line is printed.
  EXPECT_EQ(lineCount(added.out), open_ + 1);
  EXPECT_TRUE(readBytes(listPath()) == original + "\nx\t%0");

  // Position 200,001 is the task just appended, so deleting it must give back the original bytes.
  const RunResult deleted = runOnList({"-", "200001"});
  EXPECT_EQ(lineCount(deleted.out), open_);
  EXPECT_TRUE(readBytes(listPath()) == original);

  std::vector<std::string> swapped = lines_;
  std::swap(swapped.front(), swapped.back());
  // Swapping the first and last positions must exchange exactly the first and last lines of the
  // file.
  const RunResult swap = runOnList({"s", "1", "200000"});
  EXPECT_EQ(swap.status, 0);
  EXPECT_TRUE(readBytes(listPath()) == joined(swapped));

  std::vector<std::string> withoutFirst(swapped.begin() + 1, swapped.end());
  // After the swap, position 1 holds what was task 200000, so removing it leaves the swapped lines
  // without their first.
  runOnList({"-", "1"});
  EXPECT_TRUE(readBytes(listPath()) == joined(withoutFirst));
  EXPECT_EQ(testing::namesIn(listFolder()), std::vector<std::string>{"list.txt"});
}

using EdgePositionTest = FaultTest;

// Each case starts from the same two-task file. A refusal still exits with 0 but prints
// kIndexError first and leaves the file as it was.
TEST_F(EdgePositionTest, PositionsAndPercentagesAtTheLimits) {
  const std::string list = "a\t%0\nb\t%40";
  struct Case {
    std::vector<std::string> words;
    bool refused;
    std::string listAfter;
  };
  // Positions must be 1 or 2, so zero, negatives, the 64-bit limits and values past 2^64 are
  // refused. Leading zeros still read as 2. A percentage within the signed 64-bit range is
  // accepted and stored as 0 to 100: the maximum gives 100 and the minimum gives 0. One step
  // beyond that range is refused.
  const std::vector<Case> cases = {
      {{"-", "9223372036854775807"}, true, list},
      {{"-", "9223372036854775808"}, true, list},
      {{"-", "-9223372036854775808"}, true, list},
      {{"-", "18446744073709551615"}, true, list},
      {{"-", "18446744073709551617"}, true, list},  // 2^64 + 1
      {{"-", "18446744073709551616"}, true, list},  // 2^64
      {{"-", "0"}, true, list},
      {{"-", "00000000000000000000000000000002"}, false, "a\t%0"},
      {{"/", "9223372036854775807"}, true, list},
      {{"/", "-9223372036854775808"}, true, list},
      {{"/", "1", "9223372036854775807"}, false, "a\t%100\nb\t%40"},
      {{"/", "1", "-9223372036854775808"}, false, list},
      {{"/", "2", "-9223372036854775808"}, false, "a\t%0\nb\t%0"},
      {{"/", "1", "9223372036854775808"}, true, list},
      {{"/", "1", "-9223372036854775809"}, true, list},
      {{"/", "1", "18446744073709551716"}, true, list},  // 2^64 + 100
      {{"s", "1", "9223372036854775807"}, true, list},
      {{"s", "-9223372036854775808", "1"}, true, list},
      {{"s", "18446744073709551617", "2"}, true, list},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.words);
    writeBytes(listPath(), list);
    const RunResult run = runOnList(c.words);
    EXPECT_EQ(run.status, 0) << label;
    // rfind(prefix, 0) == 0 tests whether the output starts with the refusal.
    EXPECT_EQ(run.out.rfind(kIndexError, 0) == 0, c.refused) << label << run.out;
    EXPECT_EQ(readBytes(listPath()), c.listAfter) << label;
  }
}

// Percentages are read as signed 64-bit values. "save" writes the in-range ones back as given,
// drops the leading zeros of "f", writes "-+" followed by the minimum's digits as the minimum, and
// writes 0 for values past either limit.
TEST_F(EdgePositionTest, PercentagesAtTheLimitsAreReadAndWrittenBack) {
  writeBytes(listPath(),
             "a\t%9223372036854775807\nb\t%-9223372036854775808\nc\t%9223372036854775808\n"
             "d\t%-9223372036854775809\ne\t%-+9223372036854775808\nf\t%0009223372036854775807");
  const std::string written =
      "a\t%9223372036854775807\nb\t%-9223372036854775808\nc\t%0\nd\t%0\n"
      "e\t%-9223372036854775808\nf\t%9223372036854775807";

  const RunResult saved = runOnList({"save"});
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(readBytes(listPath()), written);

  // Listing them highlights a share bounded to 0..100 percent.
  const RunResult listed = runOnList({"l", "a"});
  EXPECT_EQ(listed.status, 0);
  // The maximum highlights all of "a", as 100 percent would.
  EXPECT_TRUE(contains(listed.out,
                       "(1)\t\x1b[7m"
                       "a\x1b[0m\n"))
      << listed.out;
  // The minimum highlights nothing, and "b" follows the empty highlight, as 0 percent would.
  EXPECT_TRUE(contains(listed.out,
                       "(2)\t\x1b[7m\x1b[0m"
                       "b\n"))
      << listed.out;

  // The '<' command leaves the file exactly as save wrote it.
  const RunResult sorted = runOnList({"<"});
  EXPECT_EQ(sorted.status, 0);
  EXPECT_EQ(readBytes(listPath()), written);
}

using InvalidArgumentTest = FaultTest;

// Each ill-formed run of bytes in an added task's text is stored as one or more U+FFFD characters:
// one for the cut-off pair, two for "\xc0\xaf" and three for "\xed\xa0\x80". Words are still
// joined by a space. A position with such bytes is refused, and an unknown command is echoed with
// the replacement.
TEST_F(InvalidArgumentTest, IllFormedBytesNeverReachTheFile) {
  const std::string list = "milk\t%0";
  constexpr std::string_view kReplacement = "\xef\xbf\xbd";
  struct Case {
    std::vector<std::string> words;
    std::string listAfter;
    std::string outputStart;
  };
  const std::string r(kReplacement);
  const std::vector<Case> cases = {
      {{"+", "caf\xff"}, list + "\ncaf" + r + "\t%0", ""},
      {{"+", "\xe2\x82"}, list + "\n" + r + "\t%0", ""},
      {{"+", "\xc0\xaf", "x"}, list + "\n" + r + r + " x\t%0", ""},
      {{"+", "\xed\xa0\x80"}, list + "\n" + r + r + r + "\t%0", ""},
      {{"-", "\xff"}, list, std::string(kIndexError)},
      {{"-", "1\xff"}, list, std::string(kIndexError)},
      {{"/", "1", "5\xff"}, list, std::string(kIndexError)},
      {{"s", "\xff", "1"}, list, std::string(kIndexError)},
      {{"\xff"},
       list,
       "\x1b[2mUnknown command: " + r + ". Type 'help' to display the available commands."},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.words);
    writeBytes(listPath(), list);
    const RunResult run = runOnList(c.words);
    EXPECT_EQ(run.status, 0) << label;
    // An empty outputStart matches any output, so the adding cases check only the file.
    EXPECT_EQ(run.out.rfind(c.outputStart, 0), 0u) << label << run.out;
    EXPECT_EQ(readBytes(listPath()), c.listAfter) << label;

    // The next run reads the list that was written.
    const RunResult next = runOnList({"l"});
    // The file each case left must load again, which shows that only valid text was written.
    EXPECT_FALSE(contains(next.out, "Error loading file.")) << label << next.out;
  }
}

// The file name is passed to the file system byte-for-byte: the existing Latin-1 name is found and
// updated, and "create" makes the second name silently.
TEST_F(InvalidArgumentTest, AListFileNameThatIsNotUtf8IsUsedAsGiven) {
  const std::string name = listFolder() + "/caf\xe9.txt";  // a Latin-1 file name
  writeBytes(name, "milk\t%0");

  // runTool is used here because the list is not at listPath().
  const RunResult added = runTool({"path", name, "+", "eggs"}, options());
  EXPECT_EQ(added.status, 0);
  EXPECT_FALSE(contains(added.out, "There is no file")) << added.out;
  EXPECT_EQ(readBytes(name), "milk\t%0\neggs\t%0");

  const std::string other = listFolder() + "/\xfe.txt";
  const RunResult created = runTool({"create", other}, options());
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(created.out, "");
  // Only these two names are present, so nothing was written under another spelling of either
  // name.
  EXPECT_EQ(testing::namesIn(listFolder()), (std::vector<std::string>{"caf\xe9.txt", "\xfe.txt"}));
}

using DamagedPreferencesTest = FaultTest;

TEST_F(DamagedPreferencesTest, AKeyHoldingANulCharacterDoesNotStopSettings) {
  // The companion's domain as a binary property list whose dictionary has the
  // UTF-16 key "a", U+0000, "b" (true) and the key "k" (text "v").
  std::filesystem::create_directories(home_.file(".config"));
  // The length 62 is passed because the bytes contain NULs, which would end a plain C string
  // early.
  writeBytes(home_.file(".config/com.quillory.Quillory.plist"),
             std::string("bplist00\xd2\x01\x02\x03\x04\x63\x00"
                         "a\x00\x00\x00"
                         "b\x51k\x09\x51v\x08\x0d\x14\x16\x17"
                         "\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05"
                         "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x19",
                         62));

  // Only the "k" entry is printed, and the entry whose key holds the NUL does not end the run.
  const RunResult run = runTool({"settings"}, options());
  EXPECT_EQ(run.status, 0);
  // Without a list file in the domain the default one is set up first.
  EXPECT_EQ(run.out,
            "\x1b[2mWelcome in Quillory!\x1b[0m\n"
            "\x1b[31mNo updating implemented yet. Use the app.\x1b[0m\n"
            "\x1b[2mk: v\x1b[0m\n");
}

// An XML property list whose dictionary holds under "a" `depth` nested arrays
// or, with `dictionaries`, dictionaries (each holding the next under "k"),
// closed or, as in a file cut short, left open.
std::string deepPreferences(int depth, bool dictionaries, bool closed) {
  const std::string open = dictionaries ? "<dict><key>k</key>" : "<array>";
  const std::string close = dictionaries ? "</dict>" : "</array>";
  // Each dictionary level is 18 bytes and each array level 7, so 200,000 open arrays come to about
  // 1.4 MB. When open, even the outer dict and plist are left unclosed.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
         "<dict><key>itemNumberPosition</key><true/><key>a</key>" +
         repeated(open, depth) + (closed ? repeated(close, depth) + "</dict>\n</plist>\n" : "");
}

// Writes each deep preference file from deepFiles() under the home's ".config" and runs the tool
// against it.
class DeepPreferencesTest : public FaultTest {
 protected:
  struct Deep {
    std::string name;
    std::string bytes;
  };

  // libplist frees what it read recursively, a stack frame a level: each of
  // these overflowed the stack, also the open ones, which fail to parse. A
  // dictionary level takes 18 bytes, so 500,000 of them would pass the read
  // bound and never be parsed; the deepest that fits stands in for them.
  static std::vector<Deep> deepFiles() {
    // Covers arrays and dictionaries, closed and left open; 460,000 open dictionaries make about
    // 8.28 MB of tags.
    const std::vector<Deep> files = {
        {"200,000 open arrays (1.4 MB)", deepPreferences(200000, false, false)},
        {"200,000 arrays", deepPreferences(200000, false, true)},
        {"500,000 arrays", deepPreferences(500000, false, true)},
        {"200,000 dictionaries", deepPreferences(200000, true, true)},
        {"460,000 open dictionaries", deepPreferences(460000, true, false)},
    };
    // Every file must fit kSettingsFileLimit, so the run reaches the parser instead of being
    // refused for its size.
    for (const Deep& file : files) EXPECT_LE(file.bytes.size(), kSettingsFileLimit) << file.name;
    return files;
  }

  std::string configFile(const std::string& name) const { return home_.file(".config/" + name); }

  DeepPreferencesTest() { std::filesystem::create_directories(home_.file(".config")); }
};

/// A message as the tool logs it: faint, then a line break.
std::string faint(std::string_view text) { return "\x1b[2m" + std::string(text) + "\x1b[0m\n"; }

// For each deep file as the app's domain, runs given a path still list with the default layout and
// print no settings. A run without a path exits with 2 and the message for a missing list file,
// and the list is never touched.
TEST_F(DeepPreferencesTest, TheCompanionsDomainIsRefusedAndRunsEndNormally) {
  const std::string list = "milk\t%0\neggs\t%0";
  writeBytes(listPath(), list);
  const std::string listing = "\u2B1C\uFE0E (1)\tmilk\n\u2B1C\uFE0E (2)\teggs\n";
  for (const Deep& file : deepFiles()) {
    writeBytes(configFile("com.quillory.Quillory.plist"), file.bytes);

    // Read for its item number position: refused, so the number comes first.
    const RunResult listed = runOnList({"l"});
    EXPECT_EQ(listed.status, 0) << file.name;
    EXPECT_EQ(listed.out, listing) << file.name;
    const RunResult settings = runOnList({"settings"});
    EXPECT_EQ(settings.status, 0) << file.name;
    EXPECT_EQ(settings.out, "") << file.name;

    // Without a path the domain is needed: as when there is none.
    const RunResult withoutPath = runTool({"l"}, options());
    EXPECT_EQ(withoutPath.status, 2) << file.name;
    EXPECT_EQ(withoutPath.out,
              faint("No file in the preferences from the app. Either set it in the app "
                    "preferences, or specify a file with the 'path' argument."))
        << file.name;
    EXPECT_EQ(readBytes(listPath()), list) << file.name;
  }
}

TEST_F(DeepPreferencesTest, ClearingDeepOwnDefaultsFailsAndKeepsThem) {
  // The app domain names listPath() as its list file, so runs without "path" find the list.
  writeBytes(configFile("com.quillory.Quillory.plist"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
             "<dict><key>a</key><true/><key>listFilePath</key><string>" +
                 listPath() + "</string></dict>\n</plist>\n");
  writeBytes(listPath(), "milk\t%0");
  for (const Deep& file : deepFiles()) {
    writeBytes(configFile("quillorycl.plist"), file.bytes);
    const RunResult cleared = runTool({"settings", "clear"}, options());
    EXPECT_EQ(cleared.status, 0) << file.name;
    // The keys in it cannot be read, so they cannot be removed.
    EXPECT_EQ(cleared.out, faint("Error: unable to clean the preferences.")) << file.name;
    // Compared with EXPECT_TRUE so a failure does not print megabytes of tags.
    EXPECT_TRUE(readBytes(configFile("quillorycl.plist")) == file.bytes) << file.name;
  }
}

// Runs as a user other than root, for whom a file can be unreadable.
class UnreadableOwnDefaultsTest : public FaultTest {
 protected:
  // User and group IDs the run switches to; they differ from root's.
  static constexpr uid_t kUser = 65534;
  static constexpr gid_t kUserGroup = 65534;

  // Switching users needs root. Modes 0755 let the other user enter the home, ".config" and the
  // list folder and read the files in them.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::filesystem::create_directories(home_.file(".config"));
    for (const std::string& folder : {home_.path(), home_.file(".config"), listFolder()})
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  }
};

// An own-defaults file the user cannot read makes "settings clear" report failure and keep its
// bytes. Once the file is gone, the same command reports success and makes no file.
TEST_F(UnreadableOwnDefaultsTest, ClearingThemFails) {
  const std::string plistStart =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>";
  writeBytes(home_.file(".config/com.quillory.Quillory.plist"),
             plistStart + "<key>zoom</key><integer>3</integer></dict></plist>\n");
  writeBytes(listPath(), "milk\t%0");
  const std::string ownFile = home_.file(".config/quillorycl.plist");
  const std::string own = plistStart + "<key>zoom</key><integer>1</integer></dict></plist>\n";
  writeBytes(ownFile, own);
  // Mode 0 keeps the other user from reading the file; the root test process can still read it
  // back.
  ASSERT_EQ(::chmod(ownFile.c_str(), 0), 0);

  RunOptions asUser = options();
  asUser.user = testing::UserIdentity{kUser, kUserGroup, {}};
  const RunResult cleared = runOnList({"settings", "clear"}, asUser);
  EXPECT_EQ(cleared.status, 0);
  EXPECT_EQ(cleared.out, faint("Error: unable to clean the preferences."));
  EXPECT_EQ(readBytes(ownFile), own);

  // Without the file there is nothing to clean.
  std::filesystem::remove(ownFile);
  const RunResult nothing = runOnList({"settings", "clear"}, asUser);
  EXPECT_EQ(nothing.out, faint("Preferences cleaned."));
  EXPECT_FALSE(std::filesystem::exists(ownFile));
}

}  // namespace
}  // namespace quillory::faults

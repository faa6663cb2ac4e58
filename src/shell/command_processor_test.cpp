/*
 * Tests CommandProcessor through a Logger that records each call as text, under a temporary home
 * whose data folder holds the default list. The cases cover how the list is found or created and
 * what each command does without a list. They also cover what a failed save reports, and that text
 * from outside the tool reaches messages with its control characters escaped. Most tests compare
 * the recorded calls and the list file's bytes, so both what is said and what is written are
 * checked.
 */
#include "shell/command_processor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/help_text.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::captureStdout;
using testing::readBytes;
using testing::ScopedEnv;
using testing::TempHome;
using testing::writeBytes;
using Calls = std::vector<std::string>;

// Fixed processor messages as recorded, with the "log:" prefix the recording logger adds.
const std::string kNoList =
    "log:No list is open. Set the list file in the app's preferences, or give one with the "
    "'path' argument.";
const std::string kWelcome = "log:Welcome in Quillory!";
const std::string kSetUpFailed =
    "log:Error when initialising the list. Please specify your own location in the Preferences "
    "pane of the app.";
const std::string kIndexError = "log:Error: there is no item at the designated index.";

/// A Logger that records every call, in order, as text.
class RecordingLogger final : public Logger {
 public:
  // Each call becomes one entry whose prefix names the method, so a test checks kind and order at
  // once.
  void log(std::string_view message) override { calls.push_back("log:" + std::string(message)); }
  void printList(const std::vector<DisplayLine>& lines) override {
    std::string call = "list:";
    // A listing becomes one entry holding every line as [text|percent], so both shown text and
    // percentage are compared.
    for (const DisplayLine& line : lines)
      call += "[" + line.text + "|" + std::to_string(line.percent) + "]";
    calls.push_back(call);
  }
  void clear() override { calls.push_back("clear"); }
  void quit() override { calls.push_back("quit"); }
  void updateListPath(std::string_view path) override {
    calls.push_back("update:" + std::string(path));
  }

  Calls calls;
};

/// Every file and folder under `root`, as paths relative to it.
std::vector<std::string> treeOf(const std::string& root) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    entries.push_back(std::filesystem::relative(entry.path(), root).string());
  // Sorted so that two snapshots compare equal whatever order the directory walk yields.
  std::sort(entries.begin(), entries.end());
  return entries;
}

class CommandProcessorTest : public ::testing::Test {
 protected:
  // The default list location the processor is expected to choose under the temporary home's data
  // folder.
  std::string defaultFolder() const { return home.dataHome() + "/Quillory"; }
  std::string defaultFile() const { return defaultFolder() + "/Liste.txt"; }

  TempHome home;
  RecordingLogger logger;
};

TEST_F(CommandProcessorTest, GivenPathSkipsTheDefaultListFile) {
  const std::string path = home.file("mine.txt");
  // A given path skips set-up: nothing is logged and the default folder is never made.
  CommandProcessor processor(logger, path);
  ASSERT_NE(processor.list(), nullptr);
  EXPECT_EQ(processor.list()->path(), path);
  EXPECT_TRUE(logger.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(defaultFolder()));
}

TEST_F(CommandProcessorTest, EmptyPathIsAPath) {
  // Whatever opening a list at the empty path writes to stdout is captured; only the logger calls
  // and the folder are checked.
  captureStdout([&] {
    CommandProcessor processor(logger, std::string());
    ASSERT_NE(processor.list(), nullptr);
    EXPECT_EQ(processor.list()->path(), "");
  });
  EXPECT_TRUE(logger.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(defaultFolder()));
}

TEST_F(CommandProcessorTest, FirstRunCreatesTheDefaultListFile) {
  // A first run creates the file empty, and the logger hears only the welcome and the path.
  CommandProcessor processor(logger, std::nullopt);
  EXPECT_EQ(logger.calls, (Calls{kWelcome, "update:" + defaultFile()}));
  ASSERT_NE(processor.list(), nullptr);
  EXPECT_EQ(processor.list()->path(), defaultFile());
  EXPECT_EQ(processor.list()->count(), 0);
  ASSERT_TRUE(std::filesystem::is_regular_file(defaultFile()));
  EXPECT_EQ(std::filesystem::file_size(defaultFile()), 0u);
}

TEST_F(CommandProcessorTest, LaterRunsKeepTheDefaultListFile) {
  // The existing bytes must survive set-up untouched and load as one task.
  writeBytes(defaultFile(), "milk\t%0");
  CommandProcessor processor(logger, std::nullopt);
  EXPECT_EQ(logger.calls, (Calls{kWelcome, "log:File already exists at path " + defaultFile(),
                                 "update:" + defaultFile()}));
  ASSERT_NE(processor.list(), nullptr);
  EXPECT_EQ(processor.list()->count(), 1);
  EXPECT_EQ(readBytes(defaultFile()), "milk\t%0");
}

TEST_F(CommandProcessorTest, AnyDataFolderHoldsTheDefaultListFile) {
  // Blanks, a percent sign, non-ASCII bytes and a URL-like name are all taken as plain path text.
  for (const std::string& name :
       {std::string("Application Support/50%/caf\xc3\xa9"), std::string("file://data")}) {
    const std::string data = home.file(name);
    ScopedEnv dataHome("XDG_DATA_HOME", data);
    logger.calls.clear();
    CommandProcessor processor(logger, std::nullopt);
    const std::string file = data + "/Quillory/Liste.txt";
    EXPECT_EQ(logger.calls, (Calls{kWelcome, "update:" + file})) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << name;
  }
}

TEST_F(CommandProcessorTest, FolderInPlaceOfTheListFileCountsAsExisting) {
  // A folder where the list file belongs passes the existence check and is not replaced; opening
  // it then prints the loading error.
  std::filesystem::create_directories(defaultFile());
  const std::string out = captureStdout([&] { CommandProcessor processor(logger, std::nullopt); });
  EXPECT_EQ(logger.calls, (Calls{kWelcome, "log:File already exists at path " + defaultFile(),
                                 "update:" + defaultFile()}));
  EXPECT_EQ(out, "Error loading file.\n");
  EXPECT_TRUE(std::filesystem::is_directory(defaultFile()));
}

TEST_F(CommandProcessorTest, SetUpFailuresLeaveNoList) {
  writeBytes(home.file("blocker"), "");
  // A data folder that cannot be located at all (no home) is an end-to-end
  // case: it needs a password database without the user.
  struct Case {
    const char* name;
    std::string dataHome;
  };
  const std::vector<Case> cases = {
      {"data folder cannot be created", home.file("blocker/data")},
      {"Quillory is a file", home.file("data-with-file")},
  };
  // Written after the cases are built, so that the second case finds a file where the Quillory
  // folder should be.
  writeBytes(home.file("data-with-file/Quillory"), "not a folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    RecordingLogger failing;
    CommandProcessor processor(failing, std::nullopt);
    EXPECT_EQ(processor.list(), nullptr);
    EXPECT_EQ(failing.calls, (Calls{kWelcome, kSetUpFailed}));
  }
  // The file in the way keeps its bytes: a failed set-up writes nothing.
  EXPECT_EQ(readBytes(home.file("data-with-file/Quillory")), "not a folder");
}

TEST_F(CommandProcessorTest, WithoutAListCommandsSaySoAndWriteNothing) {
  writeBytes(home.file("blocker"), "");
  ScopedEnv dataHome("XDG_DATA_HOME", home.file("blocker/data"));
  CommandProcessor processor(logger, std::nullopt);
  ASSERT_EQ(processor.list(), nullptr);
  // A snapshot of every path under the home, compared at the end to show that no command created
  // anything.
  const std::vector<std::string> before = treeOf(home.home());

  struct Case {
    std::string line;
    Calls calls;
  };
  // Commands that need a list each give the one no-list message. Help, an unclear swap, settings,
  // an unknown word and the empty line need no list. "c" clears and logs a blank first.
  const std::vector<Case> cases = {
      {"quit", {kNoList}},
      {"l", {kNoList}},
      {"l a", {kNoList}},
      {"s 1 2", {kNoList}},
      {">", {kNoList}},
      {"<", {kNoList}},
      {"save", {kNoList}},
      {"p", {kNoList}},
      {"p a " + home.file("out.pdf"), {kNoList}},
      {"clean", {kNoList}},
      {"+ milk", {kNoList}},
      {"- 1", {kNoList}},
      {"/ 1 50", {kNoList}},
      {"c", {"clear", "log: ", kNoList}},
      {"help", {"log:" + std::string(helpText)}},
      {"s 1", {"log:Error: arguments are unclear."}},
      {"settings", {}},
      {"x", {"log:Unknown command: x. Type 'help' to display the available commands."}},
      {"", {}},
  };
  for (const Case& c : cases) {
    logger.calls.clear();
    const std::string out = captureStdout([&] { processor.execute(c.line); });
    EXPECT_EQ(logger.calls, c.calls) << c.line;
    EXPECT_EQ(out, "") << c.line;
  }
  EXPECT_EQ(treeOf(home.home()), before);
}

TEST_F(CommandProcessorTest, ClearScreenClearsThenLogsABlankThenLists) {
  const std::string path = home.file("list.txt");
  // The second task is done, so the plain listing shows only the first.
  writeBytes(path, "milk\t%0\nbread\t%100");
  CommandProcessor processor(logger, path);
  processor.execute("c");
  EXPECT_EQ(logger.calls, (Calls{"clear", "log: ", "list:[\u2B1C\uFE0E (1)\tmilk|0]"}));
  // Clearing the screen does not save, so the file keeps its bytes.
  EXPECT_EQ(readBytes(path), "milk\t%0\nbread\t%100");
}

TEST_F(CommandProcessorTest, QuitTellsTheLoggerOnlyAfterASuccessfulSave) {
  const std::string path = home.file("list.txt");
  // The padded percentage is rewritten as "%7", which shows the save ran before the quit call.
  writeBytes(path, "milk\t%007");
  CommandProcessor processor(logger, path);
  processor.execute("quit");
  EXPECT_EQ(logger.calls, Calls{"quit"});
  EXPECT_EQ(readBytes(path), "milk\t%7");
}

// A list file that failed to load is never written over, so every save of
// that run fails: this shows the save-failure messages.
class UnreadableListTest : public CommandProcessorTest {
 protected:
  // Loading fails on the ill-formed bytes, and from then on every save of the run fails, which is
  // what these tests rely on.
  void SetUp() override {
    writeBytes(path, kUnreadable);
    EXPECT_EQ(captureStdout([&] { processor = CommandProcessor::create(logger, path); }),
              "Error loading file.\n");
  }

  const std::string kUnreadable = "milk\t%0\n\xff\xfe\xfd";
  const std::string path = home.file("list.txt");
  std::shared_ptr<CommandProcessor> processor;
};

TEST_F(UnreadableListTest, QuitReportsTheFailureWithAFullStop) {
  // The failure is reported with a full stop, and no quit call follows.
  EXPECT_EQ(captureStdout([&] { processor->execute("quit"); }), "Error writing file.\n");
  EXPECT_EQ(logger.calls,
            Calls{"log:Error: unable to save the list to file at path " + path + "."});
  EXPECT_EQ(readBytes(path), kUnreadable);
}

TEST_F(UnreadableListTest, CommandsThatSaveReportTheFailureAndGoOn) {
  struct Case {
    std::string line;
    Calls calls;
  };
  const std::string failed = "log:Error: unable to save the list to file at path " + path;
  // The cases run in order on one processor. clean empties the list and the add leaves only eggs.
  // The refused delete of 2 still saves and prints. The progress of 50 is then what the sort
  // prints.
  const std::vector<Case> cases = {
      {"save", {failed}},
      {"clean", {failed}},
      {"+ eggs", {failed, "list:[\u2B1C\uFE0E (1)\teggs|0]"}},
      {"- 2", {kIndexError, failed, "list:[\u2B1C\uFE0E (1)\teggs|0]"}},
      {"/ 1 50", {failed, "list:[\u2B1B\uFE0E (1)\teggs|50]"}},
      {">", {failed, "list:[\u2B1B\uFE0E (1)\teggs|50]"}},
  };
  for (const Case& c : cases) {
    logger.calls.clear();
    EXPECT_EQ(captureStdout([&] { processor->execute(c.line); }), "Error writing file.\n")
        << c.line;
    EXPECT_EQ(logger.calls, c.calls) << c.line;
  }
  // After all these save attempts the file still holds its original bytes.
  EXPECT_EQ(readBytes(path), kUnreadable);
}

// Text from outside the tool reaches the messages with its control
// characters escaped; the messages themselves are unchanged.
TEST_F(CommandProcessorTest, UnknownCommandWordsAreQuotedEscaped) {
  CommandProcessor processor(logger, home.file("list.txt"));
  // The line has no blank, so it is all one unknown first word; each control character shows up
  // escaped in the message.
  processor.execute("x\x1b]0;title\x07y\xc2\x9b\r\b");
  EXPECT_EQ(logger.calls,
            Calls{"log:Unknown command: x\\x1b]0;title\\x07y\\u009b\\x0d\\x08. Type 'help' to "
                  "display the available commands."});
}

TEST_F(CommandProcessorTest, PathsInMessagesAreEscaped) {
  // A list in a folder that is missing: it cannot be read, so no save works.
  const std::string path = home.file("gone\x1b[2J/list.txt");
  const std::string shown = home.file("gone\\x1b[2J/list.txt");
  const std::string failed = "log:Error: unable to save the list to file at path " + shown;
  captureStdout([&] {
    CommandProcessor processor(logger, path);
    processor.execute("save");
    processor.execute("quit");
  });
  // save reports without a full stop, quit with one.
  EXPECT_EQ(logger.calls, (Calls{failed, failed + "."}));

  logger.calls.clear();
  const std::string data = home.file("data\x1b]0;t\x07");
  ScopedEnv dataHome("XDG_DATA_HOME", data);
  writeBytes(data + "/Quillory/Liste.txt", "milk\t%0");
  CommandProcessor processor(logger, std::nullopt);
  // The message shows the data path escaped, while updateListPath receives the raw bytes.
  EXPECT_EQ(logger.calls, (Calls{kWelcome,
                                 "log:File already exists at path " +
                                     home.file("data\\x1b]0;t\\x07/Quillory/Liste.txt"),
                                 "update:" + data + "/Quillory/Liste.txt"}));
}

TEST_F(CommandProcessorTest, SettingsShowKeysAndValuesEscaped) {
  // Writes the companion's preferences file where the processor reads it, with control characters
  // in a key and in a value.
  testing::writePlist(home.configHome() + "/com.quillory.Quillory.plist",
                      {{"plain", testing::PlistValue::Text("v")},
                       {"key\x1b[31m", testing::PlistValue::Text("a\x1b]52;c;aGk=\x07\tb")}});
  CommandProcessor processor(logger, home.file("list.txt"));
  processor.execute("settings");
  // Keys and values come out escaped, while the tab in the value is kept as it is.
  EXPECT_EQ(logger.calls, (Calls{"log:plain: v", "log:key\\x1b[31m: a\\x1b]52;c;aGk=\\x07\tb"}));
}

TEST_F(CommandProcessorTest, RefusedSwapWritesAndPrintsNothing) {
  const std::string path = home.file("list.txt");
  writeBytes(path, "milk\t%007\nbread\t%0");
  CommandProcessor processor(logger, path);
  // A position past the end, position 0 and a non-number are each refused.
  for (const char* line : {"s 1 3", "s 0 1", "s x 1"}) {
    logger.calls.clear();
    processor.execute(line);
    EXPECT_EQ(logger.calls, Calls{kIndexError}) << line;
  }
  // The unnormalised "%007" shows that no refused swap saved.
  EXPECT_EQ(readBytes(path), "milk\t%007\nbread\t%0");
}

TEST_F(CommandProcessorTest, PdfExportRefusalsAndFailuresBecomeMessages) {
  const std::string path = home.file("list.txt");
  writeBytes(path, "milk\t%0");
  writeBytes(home.file("taken.pdf"), "old");
  CommandProcessor processor(logger, path);
  // An existing target, a missing folder and a folder part that is a file give three distinct
  // outcomes.
  processor.execute("p " + home.file("taken.pdf"));
  processor.execute("p a " + home.file("missing/out.pdf"));
  // The folder part exists but is a file: the document cannot be written.
  processor.execute("p " + home.file("taken.pdf/out.pdf"));
  // The PDF module is looked for beside the running program.
  const bool moduleBuilt = std::filesystem::exists(
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quillorycl_pdf.so");
  // The messages depend on whether the module was built; without it, every export reports the
  // module unavailable.
  if (moduleBuilt) {
    EXPECT_EQ(logger.calls,
              (Calls{"log:The file already exists.",
                     "log:The destination directory containing the ouput file doesn't exists.",
                     "log:Error: the PDF document could not be written."}));
  } else {
    EXPECT_EQ(logger.calls,
              Calls(3, "log:The PDF export is not available: its module could not be loaded."));
  }
  // No export touches the existing document or creates the missing folder.
  EXPECT_EQ(readBytes(home.file("taken.pdf")), "old");
  EXPECT_FALSE(std::filesystem::exists(home.file("missing")));
}

}  // namespace
}  // namespace quillory

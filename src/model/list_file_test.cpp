/*
 * Tests the list file format through List. It checks parseTaskLine and formatTaskLine case by
 * case, then whole files written as raw bytes, opened with List::create and saved, comparing the
 * tasks read, what was printed and the exact bytes left on disk. The fixture keeps the list at
 * list.txt in its TempDir, and openAt and save capture standard output so that messages such as
 * "Error loading file." are checked next to the results. The later tests check that a failed load
 * or save leaves the file's bytes and the folder's names as they were.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>
#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "model/list.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::captureStdout;
using testing::namesIn;
using testing::permissionsOf;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

class ListFileTest : public ::testing::Test {
 protected:
  /// Opens the list at `file`, returning it and what the opening printed.
  std::pair<std::shared_ptr<List>, std::string> openAt(const std::string& file) {
    std::shared_ptr<List> list;
    // List::create loads the file while constructing, so the capture has to wrap create to catch
    // load()'s messages; a list comes back even when loading failed, holding no tasks.
    std::string printed = captureStdout([&] { list = List::create(file); });
    return {list, printed};
  }

  /// Writes `bytes` to the list file and opens it.
  std::pair<std::shared_ptr<List>, std::string> openWith(std::string_view bytes) {
    writeBytes(path(), bytes);
    return openAt(path());
  }

  std::string path() const { return dir_.file("list.txt"); }

  /// Saves `list`, returning its result and what it printed.
  static std::pair<Result, std::string> save(List& list) {
    // Only a starting value: the lambda overwrites it with save()'s result.
    Result result = Result::Success;
    std::string printed = captureStdout([&] { result = list.save(); });
    return {result, printed};
  }

  TempDir dir_;
};

TEST_F(ListFileTest, ParsesLines) {
  // parseTaskLine and formatTaskLine touch no file, so any list will do; constructing it still
  // loads this path, which creates it empty.
  const List list(dir_.file("unused.txt"));
  struct Case {
    std::string line;
    Task task;
  };
  // The split is at the last "\t%", so "a\t%b\t%7" keeps "a\t%b" as its text. A percentage that
  // does not read becomes 0: a blank before the digits, a trailing "\r", "+-", or one past
  // INT64_MAX. A "-" followed by one "+", leading zeros and values outside 0..100 are read as
  // written, so "-+40" gives -40 and "150" gives 150.
  const std::vector<Case> cases = {
      {"Buy milk\t%40", {"Buy milk", 40}},
      {"a\t%b\t%7", {"a\t%b", 7}},
      {"Buy milk\t%x", {"Buy milk", 0}},
      {"Buy milk\t%", {"Buy milk", 0}},
      {"Buy milk\t% 40", {"Buy milk", 0}},
      {"Buy milk\t%40\r", {"Buy milk", 0}},
      {"Buy milk\t%+40", {"Buy milk", 40}},
      {"Buy milk\t%-+40", {"Buy milk", -40}},
      {"Buy milk\t%+-40", {"Buy milk", 0}},
      {"Buy milk\t%007", {"Buy milk", 7}},
      {"Buy milk\t%150", {"Buy milk", 150}},
      {"Buy milk\t%9223372036854775808", {"Buy milk", 0}},
      {"Buy milk\t%-9223372036854775808", {"Buy milk", INT64_MIN}},
      {"\t%100", {"", 100}},
      {"words only", {"words only", 0}},
      {"   ", {"   ", 0}},
      {"\r", {"\r", 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(list.parseTaskLine(c.line), c.task) << c.line;
}

TEST_F(ListFileTest, FormatsLines) {
  const List list(dir_.file("unused.txt"));
  struct Case {
    Task task;
    std::string line;
  };
  // Each "\n" in a text becomes a blank, and the digits come from std::to_chars, so a negative
  // percentage keeps its minus sign and INT64_MIN is written in full.
  const std::vector<Case> cases = {
      {{"Buy milk", 0}, "Buy milk\t%0"},
      {{"Call the bank", 40}, "Call the bank\t%40"},
      {{"Pay rent", 100}, "Pay rent\t%100"},
      {{"Sales\t%Q3", 25}, "Sales\t%Q3\t%25"},
      {{"", -5}, "\t%-5"},
      {{"two\nlines", 3}, "two lines\t%3"},
      {{"x", INT64_MIN}, "x\t%-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(list.formatTaskLine(c.task), c.line) << c.line;
  EXPECT_EQ(list.formatTaskLine({"Pay rent", 100}),
            std::string("\x50\x61\x79\x20\x72\x65\x6E\x74\x09\x25\x31\x30\x30"));
}

TEST_F(ListFileTest, ReadsAndWritesTheWorkedFile) {
  // No final line feed, which is how save() joins lines, so the bytes written back equal the bytes
  // read.
  const std::string file = "Buy milk\t%0\nCall the bank\t%40\nPay rent\t%100";
  auto [list, printed] = openWith(file);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(list->items,
            (std::vector<Task>{{"Buy milk", 0}, {"Call the bank", 40}, {"Pay rent", 100}}));
  // Overwriting the file between load and save shows that save() writes from items and does not
  // copy what is on disk.
  writeBytes(path(), "changed");
  EXPECT_EQ(save(*list), std::make_pair(Result::Success, std::string()));
  EXPECT_EQ(readBytes(path()), file);
}

TEST_F(ListFileTest, ReadingNormalisesWhatTheNextSaveWrites) {
  struct Case {
    std::string name, before;
    std::vector<Task> tasks;
    std::string after;
  };
  // Each case is opened and saved straight away, so `after` shows what reading normalises. Empty
  // lines are dropped and CR LF counts as one break, while any other "\r" stays: in
  // "A\rB\t%10\r\r\n" only the "\r" before the line feed goes, so the percentage reads "10\r" and
  // becomes 0. The UTF-16 cases give their byte count because they hold NULs.
  const std::vector<Case> cases = {
      {"empty file", "", {}, ""},
      {"only line feeds", "\n\n\n", {}, ""},
      {"blank lines and a final line feed",
       "\nA\t%1\n\n\nB\t%2\n",
       {{"A", 1}, {"B", 2}},
       "A\t%1\nB\t%2"},
      {"CR LF line breaks", "A\t%10\r\nB\t%20\r\n", {{"A", 10}, {"B", 20}}, "A\t%10\nB\t%20"},
      {"CR elsewhere stays in its line",
       "A\rB\t%10\r\r\n\r\nC\t%20\r",
       {{"A\rB", 0}, {"C", 0}},
       "A\rB\t%0\nC\t%0"},
      {"outside 0..100 and leading zeros",
       "A\t%150\nB\t%-5\nC\t%007",
       {{"A", 150}, {"B", -5}, {"C", 7}},
       "A\t%150\nB\t%-5\nC\t%7"},
      {"line without separator keeps its words",
       "just words\nA\t%5",
       {{"just words", 0}, {"A", 5}},
       "just words\t%0\nA\t%5"},
      {"texts holding the separator",
       "a\t%b\t%7\n\t%100",
       {{"a\t%b", 7}, {"", 100}},
       "a\t%b\t%7\n\t%100"},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\t%3",
       {{"\xC3\xA9t\xC3\xA9", 3}},
       "\xC3\xA9t\xC3\xA9\t%3"},
      {"UTF-16 LE with BOM",
       std::string("\xFF\xFE"
                   "A\0\t\0%\0"
                   "5\0\n\0\xE9\0\t\0%\0"
                   "1\0",
                   20),
       {{"A", 5}, {"\xC3\xA9", 1}},
       "A\t%5\n\xC3\xA9\t%1"},
      {"UTF-16 BE with BOM",
       std::string("\xFE\xFF\0A\0\t\0%\0"
                   "7",
                   10),
       {{"A", 7}},
       "A\t%7"},
  };
  // Every case reuses list.txt; openWith writes `before` first, and save() has let the lock go
  // before the next case opens the file.
  for (const Case& c : cases) {
    auto [list, printed] = openWith(c.before);
    EXPECT_EQ(printed, "") << c.name;
    EXPECT_EQ(list->items, c.tasks) << c.name;
    EXPECT_EQ(save(*list).first, Result::Success) << c.name;
    EXPECT_EQ(readBytes(path()), c.after) << c.name;
  }
}

TEST_F(ListFileTest, WhatIsSavedReadsBackTheSame) {
  // The file is created empty, and items is then set directly, skipping add(), so that an empty
  // text and extreme percentages reach the file.
  auto [list, printed] = openAt(path());
  const std::vector<Task> tasks = {{"Buy milk", 0},  {"Sales\t%Q3", 25},         {"", -5},
                                   {" ", 100},       {"\xE2\x9C\x94 done", 150}, {"x", INT64_MAX},
                                   {"y", INT64_MIN}, {"trailing\r", 1}};
  list->items = tasks;
  ASSERT_EQ(save(*list).first, Result::Success);
  // These read back equal: a text holding "\t%" survives because parsing splits at the last one,
  // and "trailing\r" is followed by "\t%", not by the line break.
  EXPECT_EQ(openAt(path()).first->items, tasks);
}

TEST_F(ListFileTest, AFirstTextBeginningWithAByteOrderMarkReadsBackWhole) {
  // Reading drops one leading U+FEFF as a byte-order mark, so a first text
  // that begins with one is written after a mark of its own.
  struct Case {
    std::string name;
    std::vector<Task> tasks;
    std::string file;
  };
  // Only the start of the file gets the extra mark: in the last case the second text's mark is
  // written once and, not standing first in the file, reads back unchanged.
  const std::vector<Case> cases = {
      {"one mark", {{"\xEF\xBB\xBFmilk", 0}}, "\xEF\xBB\xBF\xEF\xBB\xBFmilk\t%0"},
      {"the mark alone", {{"\xEF\xBB\xBF", 5}}, "\xEF\xBB\xBF\xEF\xBB\xBF\t%5"},
      {"two marks",
       {{"\xEF\xBB\xBF\xEF\xBB\xBFx", 0}, {"y", 1}},
       "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFx\t%0\ny\t%1"},
      {"a later text", {{"x", 0}, {"\xEF\xBB\xBFy", 1}}, "x\t%0\n\xEF\xBB\xBFy\t%1"},
  };
  for (const Case& c : cases) {
    auto [list, printed] = openAt(path());
    list->items = c.tasks;
    ASSERT_EQ(save(*list).first, Result::Success) << c.name;
    EXPECT_EQ(readBytes(path()), c.file) << c.name;
    EXPECT_EQ(openAt(path()).first->items, c.tasks) << c.name;
  }
}

TEST_F(ListFileTest, AMissingFileIsCreatedEmpty) {
  // Loading a missing path creates an empty regular file and prints nothing; saving no tasks then
  // writes zero bytes, as there are no lines to join.
  auto [list, printed] = openAt(path());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(path()));
  EXPECT_EQ(std::filesystem::file_size(path()), 0u);
  EXPECT_EQ(save(*list).first, Result::Success);
  EXPECT_EQ(std::filesystem::file_size(path()), 0u);
}

TEST_F(ListFileTest, AFileThatCannotBeMadeFailsToLoad) {
  // The parent folder does not exist, so the file cannot be created and load() reports the
  // failure.
  auto [list, printed] = openAt(dir_.file("missing-folder/list.txt"));
  EXPECT_EQ(printed, "Error loading file.\n");
  EXPECT_EQ(list->count(), 0);
}

TEST_F(ListFileTest, AFolderAsPathFailsToLoadAndToSave) {
  // A directory sits at the list path, so load() creates nothing and fails; save() then refuses
  // because the load failed, and the directory stays.
  std::filesystem::create_directory(path());
  auto [list, printed] = openAt(path());
  EXPECT_EQ(printed, "Error loading file.\n");
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(save(*list), std::make_pair(Result::Error, std::string("Error writing file.\n")));
  EXPECT_TRUE(std::filesystem::is_directory(path()));
}

TEST_F(ListFileTest, AFileThatFailedToLoadIsNeverWrittenOver) {
  // The test expects these bytes not to decode, so load() fails and the task added afterwards must
  // not cause the file to be replaced by a list without the tasks that could not be read.
  const std::string undecodable = "Buy milk\t%0\n\xFF\xFE\xFD broken\t%40";
  auto [list, printed] = openWith(undecodable);
  EXPECT_EQ(printed, "Error loading file.\n");
  EXPECT_EQ(list->count(), 0);
  list->add("new task");
  EXPECT_EQ(save(*list), std::make_pair(Result::Error, std::string("Error writing file.\n")));
  EXPECT_EQ(readBytes(path()), undecodable);
}

TEST_F(ListFileTest, SavingKeepsASymbolicLinkAndThePermissionBits) {
  // The list path is a symbolic link to target.txt with mode 0600; after the save the link must
  // still be a link, and the target must hold both tasks with its mode unchanged.
  writeBytes(dir_.file("target.txt"), "A\t%1");
  chmod(dir_.file("target.txt").c_str(), 0600);
  std::filesystem::create_symlink("target.txt", path());
  auto [list, printed] = openAt(path());
  list->add("B");
  ASSERT_EQ(save(*list).first, Result::Success);
  EXPECT_TRUE(std::filesystem::is_symlink(path()));
  EXPECT_EQ(readBytes(dir_.file("target.txt")), "A\t%1\nB\t%0");
  EXPECT_EQ(permissionsOf(dir_.file("target.txt")), 0600u);
}

TEST_F(ListFileTest, AFailedSaveLeavesTheFileAndNoTemporaryFile) {
  // Root can create entries in a folder without write permission, so the save would not fail.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  auto [list, printed] = openWith("A\t%1");
  list->add("B");
  // Mode 0500 forbids creating or renaming entries in the folder, so nothing can be written beside
  // the list; 0700 restores access before the file and the folder's names are checked.
  chmod(dir_.path().c_str(), 0500);
  EXPECT_EQ(save(*list), std::make_pair(Result::Error, std::string("Error writing file.\n")));
  chmod(dir_.path().c_str(), 0700);
  EXPECT_EQ(readBytes(path()), "A\t%1");
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
}

TEST_F(ListFileTest, AWriteCutShortLeavesTheFileAndNoTemporaryFile) {
  // A file size limit makes the write fail part way, also for root.
  auto [list, printed] = openWith("A\t%1");
  // 4096 bytes of text against a 1024-byte file size limit make the write stop partway.
  list->add(std::string(4096, 'x'));
  // Passing RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; while it is ignored,
  // the write fails with an error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered, and the old limits and signal handler are restored before any
  // check can stop the test.
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  auto [result, message] = save(*list);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, Result::Error);
  EXPECT_EQ(message, "Error writing file.\n");
  EXPECT_EQ(readBytes(path()), "A\t%1");
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"list.txt"});
}

}  // namespace
}  // namespace quillory

/*
 * Tests List's task operations on lists read from a file. Each test writes the tasks as file lines
 * into list.txt in the fixture's TempDir, opens them with List::create, applies remove,
 * setPercent, swap, sort, filtered, add or clear, and compares items or just the texts. The
 * position cases show which texts count as a position from 1 to count(), and that a refused
 * position leaves the tasks as they were. No test saves, so only the in-memory items are checked.
 */
#include "model/list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::TempDir;
using testing::writeBytes;

/// A list opened on a file holding `tasks`.
class ListTest : public ::testing::Test {
 protected:
  // Lines are built the way save() formats them, joined by "\n" with no final one, so open(tasks)
  // reads back exactly `tasks` when no text holds a line feed or NUL; an empty vector gives an
  // empty file.
  std::shared_ptr<List> open(const std::vector<Task>& tasks) {
    std::string contents;
    for (const Task& task : tasks) {
      if (!contents.empty()) contents += "\n";
      contents += task.text + "\t%" + std::to_string(task.percent);
    }
    writeBytes(dir_.file("list.txt"), contents);
    return List::create(dir_.file("list.txt"));
  }

  // Texts alone, for cases where only the order is checked.
  static std::vector<std::string> texts(const std::vector<Task>& tasks) {
    std::vector<std::string> out;
    for (const Task& task : tasks) out.push_back(task.text);
    return out;
  }

  TempDir dir_;
};

TEST_F(ListTest, ConstructionSetsTheFields) {
  auto list = open({});
  // The constructor fixes the separators: one line feed between lines, and "\t%" before a
  // percentage.
  EXPECT_EQ(list->separator, "\n");
  EXPECT_EQ(list->percentSeparator, "\t%");
  EXPECT_EQ(list->path(), dir_.file("list.txt"));
  EXPECT_EQ(list->count(), 0);
}

TEST_F(ListTest, EveryPositionIsRefusedOnAnEmptyList) {
  auto list = open({});
  // With no tasks, "1" is past count(), so even swapping a position with itself is refused and not
  // treated as doing nothing.
  EXPECT_EQ(list->remove("1"), Result::Error);
  EXPECT_EQ(list->setPercent("1", 100), Result::Error);
  EXPECT_EQ(list->swap("1", "1"), Result::Error);
  EXPECT_EQ(list->count(), 0);
}

TEST_F(ListTest, RemoveReadsPositions) {
  const std::vector<Task> abc = {{"A", 0}, {"B", 40}, {"C", 100}};
  struct Case {
    std::string position;
    Result result;
  };
  // Accepted: digits after at most one leading "+", leading zeros allowed. Refused: values outside
  // 1..3, any other sign, blanks, a fraction, words, the empty text, a character outside ASCII,
  // and INT64_MAX or one beyond it.
  const std::vector<Case> cases = {
      {"3", Result::Success},
      {"+3", Result::Success},
      {"03", Result::Success},
      {"-+3", Result::Error},
      {"4", Result::Error},
      {"0", Result::Error},
      {"-1", Result::Error},
      {"-0", Result::Error},
      {" 3", Result::Error},
      {"3 ", Result::Error},
      {"3.0", Result::Error},
      {"three", Result::Error},
      {"", Result::Error},
      {"9223372036854775808", Result::Error},
      {"9223372036854775807", Result::Error},
      {"\u0663", Result::Error},
      {"++3", Result::Error},
      {"--0", Result::Error},
  };
  for (const Case& c : cases) {
    auto list = open(abc);
    EXPECT_EQ(list->remove(c.position), c.result) << "position '" << c.position << "'";
    // Removing position 3 leaves A and B; a refused case must keep all three tasks and their
    // percentages.
    if (c.result == Result::Success)
      EXPECT_EQ(texts(list->items), (std::vector<std::string>{"A", "B"})) << c.position;
    else
      EXPECT_EQ(list->items, abc) << c.position;
  }
}

TEST_F(ListTest, RemoveMovesLaterTasksUp) {
  auto list = open({{"A", 0}, {"B", 40}, {"C", 100}});
  ASSERT_EQ(list->remove("1"), Result::Success);
  EXPECT_EQ(list->items, (std::vector<Task>{{"B", 40}, {"C", 100}}));
}

TEST_F(ListTest, SetPercentBoundsAndToggles) {
  struct Case {
    int64_t before;
    std::optional<int64_t> asked;
    int64_t after;
  };
  // Each case is {before, asked, after}. A task at exactly 100 goes to 0 whatever is asked; the
  // others take the asked value bounded to 0..100, so 250 gives 100 and -7 gives 0, while 150 and
  // -5, not being exactly 100, count as not done.
  const std::vector<Case> cases = {
      {100, 40, 0},   {100, 100, 0},      {0, 100, 100},        {40, 99, 99},    {40, 100, 100},
      {40, 250, 100}, {40, -7, 0},        {40, 0, 0},           {150, 100, 100}, {-5, 100, 100},
      {100, 0, 0},    {40, INT64_MIN, 0}, {40, INT64_MAX, 100},
  };
  for (const Case& c : cases) {
    // The first task checks that only position 2 changes.
    auto list = open({{"first", 1}, {"task", c.before}});
    ASSERT_EQ(list->setPercent("2", c.asked), Result::Success);
    EXPECT_EQ(list->items[1], (Task{"task", c.after}))
        << c.before << " asked " << c.asked.value_or(-1);
    EXPECT_EQ(list->items[0], (Task{"first", 1}));
  }
}

TEST_F(ListTest, SetPercentTogglesByDefault) {
  auto list = open({{"task", 0}});
  // The default percent of 100 makes repeated calls toggle: 0 becomes 100, and 100, being done,
  // goes back to 0.
  ASSERT_EQ(list->setPercent("1"), Result::Success);
  EXPECT_EQ(list->items[0].percent, 100);
  ASSERT_EQ(list->setPercent("1"), Result::Success);
  EXPECT_EQ(list->items[0].percent, 0);
}

TEST_F(ListTest, SetPercentRefusesAnAbsentPercentageOrABadPosition) {
  const std::vector<Task> tasks = {{"task", 40}};
  auto list = open(tasks);
  // An absent percentage is refused even at a valid position.
  EXPECT_EQ(list->setPercent("1", std::nullopt), Result::Error);
  EXPECT_EQ(list->setPercent("2", 50), Result::Error);
  EXPECT_EQ(list->setPercent("x", 50), Result::Error);
  EXPECT_EQ(list->items, tasks);
}

TEST_F(ListTest, Swap) {
  const std::vector<Task> tasks = {{"A", 0}, {"B", 100}, {"C", 50}};
  struct Case {
    std::string first, second;
    Result result;
    std::vector<std::string> order;
  };
  // Both positions are read like remove's, so "+3" and "01" name 3 and 1. If either side is
  // refused, nothing moves; equal positions succeed and leave the order unchanged.
  const std::vector<Case> cases = {
      {"1", "3", Result::Success, {"C", "B", "A"}}, {"+3", "01", Result::Success, {"C", "B", "A"}},
      {"2", "2", Result::Success, {"A", "B", "C"}}, {"1", "0", Result::Error, {"A", "B", "C"}},
      {"a", "1", Result::Error, {"A", "B", "C"}},   {"1", "4", Result::Error, {"A", "B", "C"}},
      {"4", "1", Result::Error, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    auto list = open(tasks);
    EXPECT_EQ(list->swap(c.first, c.second), c.result) << c.first << " " << c.second;
    EXPECT_EQ(texts(list->items), c.order) << c.first << " " << c.second;
  }
  auto list = open(tasks);
  list->swap("1", "2");
  EXPECT_EQ(list->items[0], (Task{"B", 100})) << "percentages travel with their texts";
}

TEST_F(ListTest, SortIsAStablePartition) {
  // E at 150 is not exactly 100, so it stays with the tasks not done. Putting done first moves B
  // and D to the front in their order, a second call changes nothing, and putting done last keeps
  // each group's order.
  const std::vector<Task> tasks = {{"A", 0}, {"B", 100}, {"C", 50}, {"D", 100}, {"E", 150}};
  auto list = open(tasks);
  list->sort(true);
  EXPECT_EQ(texts(list->items), (std::vector<std::string>{"B", "D", "A", "C", "E"}));
  list->sort(true);
  EXPECT_EQ(texts(list->items), (std::vector<std::string>{"B", "D", "A", "C", "E"}));
  list->sort();
  EXPECT_EQ(texts(list->items), (std::vector<std::string>{"A", "C", "E", "B", "D"}));
}

TEST_F(ListTest, FilteredCopiesTheTasks) {
  auto list = open({{"A", 0}, {"B", 100}, {"C", 50}, {"D", 100}});
  // filtered() leaves out the tasks at exactly 100, and the copy still holds two tasks after
  // clear() empties the list.
  std::vector<Task> open = list->filtered();
  EXPECT_EQ(texts(open), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(texts(list->filtered(true)), (std::vector<std::string>{"A", "B", "C", "D"}));
  list->clear();
  EXPECT_EQ(open.size(), 2u) << "a filtered copy does not follow the list";
}

TEST_F(ListTest, AddStoresTextsUnchanged) {
  auto list = open({});
  // An empty text is not added; every other text, including blanks, a line feed and the percent
  // separator, is stored as given.
  list->add("");
  EXPECT_EQ(list->count(), 0);
  for (std::string text : {" ", "a\nb", "Sales\t%Q3", "  padded  "}) list->add(text);
  EXPECT_EQ(list->items,
            (std::vector<Task>{{" ", 0}, {"a\nb", 0}, {"Sales\t%Q3", 0}, {"  padded  ", 0}}));
}

TEST_F(ListTest, ClearEmptiesTheListAndKeepsThePath) {
  auto list = open({{"A", 0}, {"B", 100}});
  // clear() keeps the path, and a second clear on the empty list leaves it empty.
  list->clear();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(list->remove("1"), Result::Error);
  EXPECT_EQ(list->path(), dir_.file("list.txt"));
  list->clear();
  EXPECT_EQ(list->count(), 0);
}

}  // namespace
}  // namespace quillory

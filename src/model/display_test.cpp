/*
 * Checks the glyph bytes and choice, the numbered form of tasks, and List::display on a list file
 * in a temporary home whose companion preferences each test writes. The display tests cover every
 * kind of preference value, a missing or unreadable domain, a fresh read on each call, only
 * exactly 100 counting as done, unpadded numbers, and the tasks and file staying unchanged.
 */
#include "model/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/list.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::PlistValue;
using testing::readBytes;
using testing::TempHome;
using testing::writeBytes;
using testing::writePlist;

// Spelled out as raw bytes, so the test does not rest on the same escapes it checks.
const std::string kOpen = "\xE2\xAC\x9C\xEF\xB8\x8E";
const std::string kDone = "\xE2\x9C\x94\xEF\xB8\x8E";
const std::string kProgress = "\xE2\xAC\x9B\xEF\xB8\x8E";

TEST(GlyphTest, BytesAndChoice) {
  EXPECT_EQ(openGlyph, kOpen);
  EXPECT_EQ(doneGlyph, kDone);
  EXPECT_EQ(progressGlyph, kProgress);
  struct Case {
    int64_t percent;
    std::string glyph;
  };
  // -5 and 150 are out of range, but they are neither 0 nor 100, so both get the progress glyph.
  for (const Case& c : std::vector<Case>{{0, kOpen},
                                         {100, kDone},
                                         {1, kProgress},
                                         {99, kProgress},
                                         {-5, kProgress},
                                         {150, kProgress}})
    EXPECT_EQ(glyphFor(c.percent), c.glyph) << c.percent;
}

TEST(NumberedTest, WritesTheNumberBeforeOrAfter) {
  // An empty text still gets its number and tab, and a text holding parentheses and a tab is kept
  // as it stands.
  const std::vector<Task> tasks = {{"a", 0}, {"", 40}, {"(x)\ty", 100}};
  EXPECT_EQ(List::numbered(tasks, false),
            (std::vector<Task>{{"(1)\ta", 0}, {"(2)\t", 40}, {"(3)\t(x)\ty", 100}}));
  EXPECT_EQ(List::numbered(tasks, true),
            (std::vector<Task>{{"a\t(1)", 0}, {"\t(2)", 40}, {"(x)\ty\t(3)", 100}}));
  // The offset is added to the 1-based position: 0 + 1 - 3 gives -2, and 2 + 1 + 7 gives 10.
  EXPECT_EQ(List::numbered(tasks, false, -3)[0].text, "(-2)\ta");
  EXPECT_EQ(List::numbered(tasks, false, 7)[2].text, "(10)\t(x)\ty");
  EXPECT_TRUE(List::numbered({}, true).empty());
}

/// A list file in a temporary home whose companion preferences the test sets.
class DisplayTest : public ::testing::Test {
 protected:
  std::shared_ptr<List> open(std::string_view contents) {
    writeBytes(home_.file("list.txt"), contents);
    // Displaying never saves: let a later list of the test at the file.
    std::shared_ptr<List> list = List::create(home_.file("list.txt"));
    list->releaseLock();
    return list;
  }
  void setNumberPosition(PlistValue value, bool binary = false) {
    writePlist(companionFile(),
               {{"listFilePath", PlistValue::Text("/x")}, {"itemNumberPosition", value}}, binary);
  }
  // Named after companionIdentifier under the temporary config home; rewriting it changes what the
  // next display() call sees.
  std::string companionFile() const { return home_.configHome() + "/com.quillory.Quillory.plist"; }

  TempHome home_;
};

TEST_F(DisplayTest, NumbersByPositionInTheWholeList) {
  // The second task is done, so the default display skips it, yet the third keeps number 3.
  auto list = open("first\t%0\nsecond\t%100\nthird\t%40");
  EXPECT_EQ(list->display(), (std::vector<DisplayLine>{{kOpen + " (1)\tfirst", 0},
                                                       {kProgress + " (3)\tthird", 40}}));
  EXPECT_EQ(list->display(true), (std::vector<DisplayLine>{{kOpen + " (1)\tfirst", 0},
                                                           {kDone + " (2)\tsecond", 100},
                                                           {kProgress + " (3)\tthird", 40}}));
}

TEST_F(DisplayTest, HonoursTheNumberPositionPreference) {
  struct Case {
    std::string name;
    std::optional<PlistValue> value;
    bool binary;
    bool numberAtEnd;
  };
  // Only a non-zero number moves the number to the end, 0.5 included; booleans count by their
  // value, while texts such as "YES" or "1" and data count as false.
  const std::vector<Case> cases = {
      {"boolean true (XML)", PlistValue::Boolean(true), false, true},
      {"boolean true (binary)", PlistValue::Boolean(true), true, true},
      {"integer 1", PlistValue::Integer(1), false, true},
      {"integer 2", PlistValue::Integer(2), true, true},
      {"real 0.5", PlistValue::Real(0.5), false, true},
      {"boolean false", PlistValue::Boolean(false), true, false},
      {"integer 0", PlistValue::Integer(0), false, false},
      {"text YES", PlistValue::Text("YES"), false, false},
      {"text 1", PlistValue::Text("1"), true, false},
      {"data", PlistValue::Data("\x01"), false, false},
      {"not stored", std::nullopt, false, false},
  };
  // The second task has empty text, so its number-at-end line is the glyph, a blank, a tab and
  // (2).
  auto list = open("a\t%0\n\t%50");
  for (const Case& c : cases) {
    if (c.value)
      setNumberPosition(*c.value, c.binary);
    else
      writePlist(companionFile(), {{"listFilePath", PlistValue::Text("/x")}}, c.binary);
    const std::vector<DisplayLine> expected =
        c.numberAtEnd
            ? std::vector<DisplayLine>{{kOpen + " a\t(1)", 0}, {kProgress + " \t(2)", 50}}
            : std::vector<DisplayLine>{{kOpen + " (1)\ta", 0}, {kProgress + " (2)\t", 50}};
    EXPECT_EQ(list->display(), expected) << c.name;
  }
}

TEST_F(DisplayTest, WithoutACompanionDomainNumbersComeFirst) {
  auto list = open("a\t%0");
  EXPECT_EQ(list->display(), (std::vector<DisplayLine>{{kOpen + " (1)\ta", 0}}));
  // A companion file that does not parse behaves like a missing domain.
  writeBytes(companionFile(), "not a property list");
  EXPECT_EQ(list->display(), (std::vector<DisplayLine>{{kOpen + " (1)\ta", 0}}));
}

// The same list, never reopened, shows a different layout after the preference file changes.
TEST_F(DisplayTest, ReadsThePreferenceAfreshOnEveryCall) {
  auto list = open("a\t%0");
  setNumberPosition(PlistValue::Boolean(true));
  EXPECT_EQ(list->display()[0].text, kOpen + " a\t(1)");
  setNumberPosition(PlistValue::Boolean(false));
  EXPECT_EQ(list->display()[0].text, kOpen + " (1)\ta");
}

TEST_F(DisplayTest, KeepsOnlyExactlyOneHundredAsDone) {
  // Filtering tests for exactly 100, so -5 and 150 stay in the default display.
  auto list = open("a\t%100\nb\t%-5\nc\t%150\nd\t%100");
  EXPECT_EQ(list->display(),
            (std::vector<DisplayLine>{{kProgress + " (2)\tb", -5}, {kProgress + " (3)\tc", 150}}));
  auto done = open("a\t%100\nb\t%100");
  // When every task is done, the default display is empty and only includeAll shows them.
  EXPECT_TRUE(done->display().empty());
  EXPECT_EQ(done->display(true).size(), 2u);
}

TEST_F(DisplayTest, NumbersAreNotAligned) {
  std::string contents;
  for (int i = 1; i <= 10; ++i) contents += "t\t%0\n";
  auto list = open(contents);
  auto lines = list->display();
  // No padding is added, so (9) and (10) differ in width.
  EXPECT_EQ(lines[8].text, kOpen + " (9)\tt");
  EXPECT_EQ(lines[9].text, kOpen + " (10)\tt");
}

TEST_F(DisplayTest, LeavesTheTasksAndTheFileUnchanged) {
  const std::string contents = "a\t%0\nb\t%100";
  auto list = open(contents);
  auto before = list->items;
  // The result is thrown away; only the lack of side effects is checked.
  list->display(true);
  EXPECT_EQ(list->items, before);
  // The file bytes are unchanged, including the missing final line feed.
  EXPECT_EQ(readBytes(home_.file("list.txt")), contents);
}

}  // namespace
}  // namespace quillory

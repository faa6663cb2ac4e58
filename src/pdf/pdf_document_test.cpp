// The exported document as a real PDF reader (poppler) sees it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/renderer.h"
#include "support/pdf_probe.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::pageSizes;
using testing::pageText;
using testing::pageWords;
using testing::readPdfInfo;
using testing::renderPage;
using testing::TempDir;

/// Tasks named "Item 01", "Item 02", ...: no name is a prefix of another.
std::vector<Task> namedTasks(int count) {
  std::vector<Task> tasks;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    tasks.push_back({"Item " + std::string(2 - std::min<size_t>(2, number.size()), '0') + number,
                     i % 3 == 0 ? 100 : 0});
  }
  return tasks;
}

class PdfDocumentTest : public ::testing::Test {
 protected:
  /// Renders `tasks` into a new file and returns its path.
  std::string rendered(const std::vector<Task>& tasks) {
    const std::string path = dir_.file("out" + std::to_string(++documents_) + ".pdf");
    EXPECT_TRUE(Renderer::render(tasks, path));
    return path;
  }

 private:
  TempDir dir_;
  int documents_ = 0;
};

TEST_F(PdfDocumentTest, PageCountAndPageSize) {
  struct Case {
    std::vector<Task> tasks;
    int pages;
    double width;
  };
  std::vector<Case> cases = {
      {{}, 1, 300},
      {namedTasks(1), 1, 300},
      {namedTasks(13), 1, 300},
      {namedTasks(14), 2, 300},
      {namedTasks(25), 2, 300},
      {namedTasks(26), 3, 300},
      {{{std::string(15, 'w'), 0}}, 1, 310},
      // A control character is drawn as a blank but counts as a character.
      {{{std::string(14, 'w') + "\x1b", 0}}, 1, 310},
      {{{std::string(40, 'w'), 0}, {"short", 100}}, 1, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tasks.size()) + " tasks, width " + std::to_string(c.width));
    const std::string path = rendered(c.tasks);
    auto info = readPdfInfo(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->pages, c.pages);
    const std::string size = std::to_string(static_cast<int>(c.width)) + " x 560";
    EXPECT_EQ(pageSizes(path), std::vector<std::string>(c.pages, size));
  }
}

TEST_F(PdfDocumentTest, EachPageHoldsItsTextsInOrder) {
  const std::vector<Task> tasks = namedTasks(26);
  const std::string path = rendered(tasks);
  const std::vector<std::pair<int, int>> pageRanges = {{0, 12}, {12, 24}, {24, 26}};
  for (size_t page = 0; page < pageRanges.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const std::string text = pageText(path, static_cast<int>(page) + 1);
    size_t previous = 0;
    for (int i = 0; i < 26; ++i) {
      const size_t found = text.find(tasks[i].text);
      if (i >= pageRanges[page].first && i < pageRanges[page].second) {
        ASSERT_NE(found, std::string::npos) << tasks[i].text;
        EXPECT_GE(found, previous) << tasks[i].text << " out of order";
        previous = found;
      } else {
        EXPECT_EQ(found, std::string::npos) << tasks[i].text << " on the wrong page";
      }
    }
  }
}

TEST_F(PdfDocumentTest, ThirteenthRowIsOnTheLastPage) {
  const std::vector<Task> tasks = namedTasks(25);
  const std::string path = rendered(tasks);
  EXPECT_THAT(pageText(path, 2), ::testing::HasSubstr("Item 25"));
  EXPECT_THAT(pageText(path, 2), ::testing::HasSubstr("Item 13"));
}

TEST_F(PdfDocumentTest, NonAsciiTextsComeBackUnchanged) {
  const std::string path = rendered({{"Crème brûlée", 0}, {"Straße", 100}});
  const std::string text = pageText(path, 1);
  EXPECT_THAT(text, ::testing::HasSubstr("Crème brûlée"));
  EXPECT_THAT(text, ::testing::HasSubstr("Straße"));
}

TEST_F(PdfDocumentTest, IllFormedUtf8IsDrawnWithAReplacementCharacter) {
  const std::string path = rendered({{"Caf\xE9 au lait", 0}});
  EXPECT_THAT(pageText(path, 1), ::testing::HasSubstr("Caf\uFFFD au lait"));
}

TEST_F(PdfDocumentTest, ControlCharactersAreDrawnAsBlanks) {
  // Pango would draw each of them as a box of hex digits, which a reader
  // takes for words such as "00" and "0D".
  const std::vector<std::string> texts = {
      "first\rsecond",
      "first\x1bsecond",
      "first\u009Bsecond",
      "first\x7Fsecond",
      "first\nsecond",
      "first\u0085second",
      "first\x01\x1F\u0080\u009Fsecond",
      std::string("first\0second", 12),
      "\rfirst second\x1b",
      "first\tsecond",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string path = rendered({{text, 0}});
    std::vector<std::string> words;
    for (const testing::WordBox& box : pageWords(path, 1)) words.push_back(box.word);
    EXPECT_EQ(words, (std::vector<std::string>{"first", "second"}));
  }
}

TEST_F(PdfDocumentTest, TextStartsAtItsOriginInTwelvePointType) {
  const std::string path = rendered({{"Milk", 0}, {"Bread", 0}});
  const std::vector<testing::WordBox> words = pageWords(path, 1);
  ASSERT_EQ(words.size(), 2u);
  // Baselines at y = 495.5 and 455.5, that is 64.5 and 104.5 from the top.
  const double baselines[] = {64.5, 104.5};
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i].word);
    EXPECT_NEAR(words[i].xMin, 110, 0.5);
    // The word's box spans the font's ascent and descent around the baseline:
    // about 11 and 2.6 points for a 12-point sans-serif.
    EXPECT_GT(words[i].yMax, baselines[i]);
    EXPECT_LT(words[i].yMax, baselines[i] + 4);
    EXPECT_LT(words[i].yMin, baselines[i] - 8);
    EXPECT_NEAR(words[i].yMax - words[i].yMin, 13.8, 1.5);
  }
}

TEST_F(PdfDocumentTest, OnlyTheDoneTaskBoxIsFilled) {
  const std::string path = rendered({{"done", 100}, {"open", 0}, {"half", 50}});
  const testing::GrayImage image = renderPage(path, 1);
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 560);
  // Box centres at x = 80 and y = 500, 460, 420: rows 60, 100, 140 from the top.
  EXPECT_LT(image.at(80, 60), 64) << "done box not filled";
  EXPECT_GT(image.at(80, 100), 192) << "open box filled";
  EXPECT_GT(image.at(80, 140), 192) << "box in progress filled";
  // Every box has its outline: the left edge at x = 72 covers pixel columns 71 and 72.
  for (int row : {60, 100, 140}) {
    EXPECT_LT(std::min(image.at(71, row), image.at(72, row)), 160) << "row " << row;
  }
  // A rule at y = 520 is 40 from the top; beside the boxes, right of the text.
  EXPECT_LT(std::min(image.at(240, 39), image.at(240, 40)), 250) << "rule missing";
  EXPECT_GT(image.at(240, 20), 250) << "ink above the first rule";
}

}  // namespace
}  // namespace quillory

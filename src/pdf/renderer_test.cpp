/*
 * Checks the drawing side of Renderer against a Canvas that records what it receives.
 * RecordingCanvas keeps each call as a log line, and for each page it keeps every stroke, box
 * outline, fill and text together with the line width and colour in effect when it was drawn. The
 * helper drawn sizes the page with pageWidth, runs drawPages and checks that the last page was
 * ended. The tests then compare those records with the layout: call order for one row, which
 * percentages fill the box, rows per page, where rules, boxes and texts lie, colours, and how page
 * width counts characters.
 */
#include "pdf/renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace quillory {
namespace {

/// A Canvas that records what is drawn: page by page, each stroke and fill
/// with the state it was drawn in, and a log of every call.
class RecordingCanvas final : public Canvas {
 public:
  // The points from moveTo and lineTo since the last strokePath, with the width and colour current
  // when strokePath was called.
  struct Stroke {
    std::vector<std::pair<double, double>> points;
    double lineWidth;
    Color color;
  };
  struct Box {
    Rect rect;
    double lineWidth;
    Color color;
  };
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Text {
    std::string text;
    double x, y;
  };
  struct Page {
    std::vector<Stroke> rules;
    std::vector<Box> boxes;
    std::vector<Fill> fills;
    std::vector<Text> texts;
  };

  std::vector<Page> pages;
  std::vector<std::string> log;
  bool pageOpen = false;

  // Each page starts with default-constructed colours and width 1. A later page on which drawPages
  // does not set its colours again is then recorded in the wrong colour instead of inheriting the
  // previous page's.
  void beginPage() override {
    EXPECT_FALSE(pageOpen) << "page begun twice";
    pageOpen = true;
    pages.emplace_back();
    stroke_ = fill_ = Color{};
    lineWidth_ = 1;
    log.push_back("beginPage");
  }
  void endPage() override {
    EXPECT_TRUE(pageOpen) << "page ended without being begun";
    pageOpen = false;
    log.push_back("endPage");
  }
  void setStrokeColor(Color c) override {
    stroke_ = c;
    log.push_back("setStrokeColor " + numbers({c.red, c.green, c.blue, c.alpha}));
  }
  void setFillColor(Color c) override {
    fill_ = c;
    log.push_back("setFillColor " + numbers({c.red, c.green, c.blue, c.alpha}));
  }
  void setLineWidth(double width) override {
    lineWidth_ = width;
    log.push_back("setLineWidth " + numbers({width}));
  }
  void strokeRect(Rect r) override {
    current().boxes.push_back({r, lineWidth_, stroke_});
    log.push_back("strokeRect " + numbers({r.x, r.y, r.width, r.height}));
  }
  void fillRect(Rect r) override {
    current().fills.push_back({r, fill_});
    log.push_back("fillRect " + numbers({r.x, r.y, r.width, r.height}));
  }
  void moveTo(double x, double y) override {
    path_ = {{x, y}};
    log.push_back("moveTo " + numbers({x, y}));
  }
  void lineTo(double x, double y) override {
    path_.push_back({x, y});
    log.push_back("lineTo " + numbers({x, y}));
  }
  void strokePath() override {
    current().rules.push_back({path_, lineWidth_, stroke_});
    path_.clear();
    log.push_back("strokePath");
  }
  void showText(std::string_view text, double x, double y) override {
    current().texts.push_back({std::string(text), x, y});
    log.push_back("showText " + std::string(text) + " " + numbers({x, y}));
  }

 private:
  // Creates a page when none was begun, so drawing outside a page is reported by the expectation
  // instead of indexing an empty vector.
  Page& current() {
    EXPECT_TRUE(pageOpen) << "drawing outside a page";
    if (pages.empty()) pages.emplace_back();
    return pages.back();
  }
  // Joins values with single spaces using default stream formatting, so 1 prints as 1 and 495.5 as
  // 495.5, matching the expected log lines.
  static std::string numbers(std::initializer_list<double> values) {
    std::ostringstream out;
    const char* separator = "";
    for (double value : values) {
      out << separator << value;
      separator = " ";
    }
    return out.str();
  }

  Color stroke_;
  Color fill_;
  double lineWidth_ = 1;
  std::vector<std::pair<double, double>> path_;
};

constexpr Color kOpaqueBlack{0, 0, 0, 1};
constexpr Color kHalfBlack{0, 0, 0, 0.5};

// Texts task 0, task 1 and so on tie each row to its task; with the default percent of 0, no box
// is filled.
std::vector<Task> numberedTasks(int count, int64_t percent = 0) {
  std::vector<Task> tasks;
  for (int i = 0; i < count; ++i) tasks.push_back({"task " + std::to_string(i), percent});
  return tasks;
}

RecordingCanvas drawn(const std::vector<Task>& tasks) {
  RecordingCanvas canvas;
  Renderer::drawPages(canvas, tasks, Renderer::pageWidth(tasks));
  EXPECT_FALSE(canvas.pageOpen) << "last page not ended";
  return canvas;
}

std::vector<double> ruleHeights(const RecordingCanvas::Page& page) {
  std::vector<double> heights;
  for (const auto& rule : page.rules) heights.push_back(rule.points.at(0).second);
  return heights;
}

TEST(RendererTest, OneTaskDrawsBoxTopRuleTextAndBottomRuleInThisOrder) {
  RecordingCanvas canvas = drawn({{"Milk", 0}});
  // The page is 560 high, so the first row's top rule is at 520 and its bottom rule at 480. The 16
  // by 16 box is centred at (80, 500), giving 72, 492, and the baseline is 520 - 24.5 = 495.5 at x
  // 110. Four characters give 200 points, below 300, so the page is 300 wide and rules run from 50
  // to 250.
  EXPECT_THAT(canvas.log,
              ::testing::ElementsAre("beginPage",                                       //
                                     "setStrokeColor 0 0 0 1", "setFillColor 0 0 0 1",  //
                                     "strokeRect 72 492 16 16",                         //
                                     "setLineWidth 1", "setStrokeColor 0 0 0 0.5",      //
                                     "moveTo 50 520", "lineTo 250 520", "strokePath",   //
                                     "showText Milk 110 495.5",                         //
                                     "setLineWidth 1", "setStrokeColor 0 0 0 0.5",      //
                                     "moveTo 50 480", "lineTo 250 480", "strokePath",   //
                                     "endPage"));
}

TEST(RendererTest, DoneTaskBoxIsFilledAfterItsOutline) {
  RecordingCanvas canvas = drawn({{"Bread", 100}});
  EXPECT_THAT(canvas.log, ::testing::Contains("fillRect 72 492 16 16"));
  auto outline = std::find(canvas.log.begin(), canvas.log.end(), "strokeRect 72 492 16 16");
  auto fill = std::find(canvas.log.begin(), canvas.log.end(), "fillRect 72 492 16 16");
  auto topRule = std::find(canvas.log.begin(), canvas.log.end(), "moveTo 50 520");
  // Log iterators compare by position: outline first, then fill, then the row's top rule.
  EXPECT_LT(outline, fill);
  EXPECT_LT(fill, topRule);
}

TEST(RendererTest, OnlyExactlyOneHundredPercentFillsTheBox) {
  struct Case {
    int64_t percent;
    bool filled;
  };
  // Only exactly 100 fills; 101 and -1 stay empty as well.
  for (Case c : std::vector<Case>{
           {100, true}, {0, false}, {50, false}, {99, false}, {101, false}, {-1, false}}) {
    RecordingCanvas canvas = drawn({{"task", c.percent}});
    ASSERT_EQ(canvas.pages.size(), 1u);
    EXPECT_EQ(canvas.pages[0].boxes.size(), 1u) << c.percent;
    EXPECT_EQ(canvas.pages[0].fills.size(), c.filled ? 1u : 0u) << c.percent;
    for (const auto& fill : canvas.pages[0].fills) {
      EXPECT_EQ(fill.rect, (Rect{72, 492, 16, 16}));
      EXPECT_EQ(fill.color, kOpaqueBlack);
    }
  }
}

// Rows per page for each number of tasks: a single task left over for a new
// page is drawn as a thirteenth row instead.
struct PaginationCase {
  int tasks;
  // For example, 13 tasks stay on one page of 13 rows, 25 give 12 and 13, 26 give 12, 12 and 2,
  // and no tasks give one page with no rows.
  std::vector<int> rowsPerPage;
};

class PaginationTest : public ::testing::TestWithParam<PaginationCase> {};

TEST_P(PaginationTest, RowsRulesBoxesAndTextsOfEveryPage) {
  const PaginationCase& c = GetParam();
  const std::vector<Task> tasks = numberedTasks(c.tasks);
  RecordingCanvas canvas = drawn(tasks);
  ASSERT_EQ(canvas.pages.size(), c.rowsPerPage.size());

  int task = 0;
  for (size_t p = 0; p < canvas.pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const RecordingCanvas::Page& page = canvas.pages[p];
    const int rows = c.rowsPerPage[p];
    ASSERT_EQ(page.boxes.size(), static_cast<size_t>(rows));
    ASSERT_EQ(page.texts.size(), static_cast<size_t>(rows));
    std::vector<double> expectedRules;
    for (int r = 0; r < rows; ++r, ++task) {
      const double top = 520 - 40.0 * r;
      expectedRules.push_back(top);
      // A rule below the twelfth row and below the page's last row.
      if (r == 11 || r == rows - 1) expectedRules.push_back(top - 40);
      // The box top is 28 below the row top: its centre is 20 below, minus half of 16; row 0 gives
      // 492.
      EXPECT_EQ(page.boxes[r].rect, (Rect{72, top - 28, 16, 16})) << "row " << r;
      EXPECT_EQ(page.texts[r].text, tasks[task].text);
      EXPECT_EQ(page.texts[r].x, 110);
      EXPECT_EQ(page.texts[r].y, top - 24.5) << "row " << r;
    }
    EXPECT_EQ(ruleHeights(page), expectedRules);
    EXPECT_TRUE(page.fills.empty());
  }
  EXPECT_EQ(task, c.tasks);
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, PaginationTest,
    ::testing::Values(PaginationCase{0, {0}}, PaginationCase{1, {1}}, PaginationCase{12, {12}},
                      PaginationCase{13, {13}}, PaginationCase{14, {12, 2}},
                      PaginationCase{24, {12, 12}}, PaginationCase{25, {12, 13}},
                      PaginationCase{26, {12, 12, 2}}),
    [](const auto& info) { return std::to_string(info.param.tasks) + "Tasks"; });

TEST(RendererTest, FullPageCarriesThirteenRulesFrom520DownTo40) {
  // The bottom rule lands at 40, the vertical margin. The last box is at 80 - 28 = 52 and its
  // baseline at 80 - 24.5 = 55.5.
  RecordingCanvas canvas = drawn(numberedTasks(12));
  EXPECT_THAT(
      ruleHeights(canvas.pages.at(0)),
      ::testing::ElementsAre(520, 480, 440, 400, 360, 320, 280, 240, 200, 160, 120, 80, 40));
  EXPECT_EQ(canvas.pages[0].boxes.back().rect, (Rect{72, 52, 16, 16}));
  EXPECT_EQ(canvas.pages[0].texts.back().y, 55.5);
}

TEST(RendererTest, ThirteenthRowReachesThePageBottomAndStrokesTheRuleAt40Twice) {
  // The second page holds 13 rows. The thirteenth row's top is 40, its bottom rule lies at 0 on
  // the page edge, its box at 12 and its baseline at 15.5.
  RecordingCanvas canvas = drawn(numberedTasks(25));
  ASSERT_EQ(canvas.pages.size(), 2u);
  const RecordingCanvas::Page& last = canvas.pages[1];
  EXPECT_THAT(ruleHeights(last), ::testing::ElementsAre(520, 480, 440, 400, 360, 320, 280, 240, 200,
                                                        160, 120, 80, 40, 40, 0));
  EXPECT_EQ(last.boxes.back().rect, (Rect{72, 12, 16, 16}));
  EXPECT_EQ(last.texts.back().text, "task 24");
  EXPECT_EQ(last.texts.back().y, 15.5);
}

TEST(RendererTest, RulesAreHalfBlackOneWideAcrossThePageAndBoxesOpaqueBlack) {
  std::vector<Task> tasks = numberedTasks(26, 100);
  // 20 characters give 200 + 160 = 360, so rules on all three pages end at 360 - 50 = 310. Every
  // task is done, so each row also sets the fill before its rules.
  tasks[3].text = std::string(20, 'x');  // page width 360
  RecordingCanvas canvas = drawn(tasks);
  for (const auto& page : canvas.pages) {
    for (const auto& rule : page.rules) {
      ASSERT_EQ(rule.points.size(), 2u);
      EXPECT_EQ(rule.points[0].first, 50);
      EXPECT_EQ(rule.points[1].first, 310);
      EXPECT_EQ(rule.points[0].second, rule.points[1].second);
      EXPECT_EQ(rule.lineWidth, 1);
      EXPECT_EQ(rule.color, kHalfBlack);
    }
    for (const auto& box : page.boxes) {
      EXPECT_EQ(box.lineWidth, 1);
      EXPECT_EQ(box.color, kOpaqueBlack);
    }
  }
}

TEST(RendererTest, EmptyTextsStillGetTheirBoxesAndRules) {
  // Empty texts keep the 300-point minimum, so rules end at 250. Two rows give three rules, and
  // only the done task gets a fill.
  RecordingCanvas canvas = drawn({{"", 0}, {"", 100}});
  ASSERT_EQ(canvas.pages.size(), 1u);
  EXPECT_THAT(ruleHeights(canvas.pages[0]), ::testing::ElementsAre(520, 480, 440));
  EXPECT_EQ(canvas.pages[0].boxes.size(), 2u);
  EXPECT_EQ(canvas.pages[0].fills.size(), 1u);
  EXPECT_EQ(canvas.pages[0].rules[0].points[1].first, 250);
}

TEST(RendererTest, CheckboxIsCentredOnItsPointWithWidthAndHeightInPlace) {
  RecordingCanvas canvas;
  canvas.beginPage();
  // Centre (10, 20), width 4, height 6: the rect starts at 8, 17, so swapping width and height
  // would show.
  Renderer::drawCheckbox(canvas, true, 10, 20, 4, 6);
  // Unfilled, 2 by 2 at the origin: it starts at -1, -1 and adds no fill.
  Renderer::drawCheckbox(canvas, false, 0, 0, 2, 2);
  canvas.endPage();
  const RecordingCanvas::Page& page = canvas.pages.at(0);
  ASSERT_EQ(page.boxes.size(), 2u);
  EXPECT_EQ(page.boxes[0].rect, (Rect{8, 17, 4, 6}));
  EXPECT_EQ(page.boxes[1].rect, (Rect{-1, -1, 2, 2}));
  ASSERT_EQ(page.fills.size(), 1u);
  EXPECT_EQ(page.fills[0].rect, (Rect{8, 17, 4, 6}));
}

TEST(RendererTest, PageWidthAllowsTenPointsPerCharacterOfTheLongestText) {
  const std::string eAcute = "e\xCC\x81";  // e and a combining acute accent
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    double width;
  };
  auto repeat = [](const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  // 10 points per character plus 160, at least 300: 15 characters give 310 and 40 give 560.
  // Fourteen e-acutes are 42 bytes but 14 characters, so 300, and sixteen 8-byte emoji count 16,
  // giving 320.
  for (const Case& c : std::vector<Case>{
           {"no tasks", {}, 300},
           {"empty texts", {"", ""}, 300},
           {"14 characters", {std::string(14, 'a')}, 300},
           {"15 characters", {std::string(15, 'a')}, 310},
           {"40 characters", {std::string(40, 'a')}, 560},
           {"longest of several", {"ab", std::string(15, 'a'), "abc"}, 310},
           {"combining accent counts once", {repeat(eAcute, 15)}, 310},
           {"characters, not bytes", {repeat(eAcute, 14), std::string(5, 'a')}, 300},
           {"emoji with skin tone counts once",
            {repeat("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 16)},
            320},
       }) {
    std::vector<Task> tasks;
    for (const std::string& text : c.texts) tasks.push_back({text, 0});
    EXPECT_EQ(Renderer::pageWidth(tasks), c.width) << c.name;
  }
}

}  // namespace
}  // namespace quillory

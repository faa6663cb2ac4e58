/*
 * Tests Console::progressLine through tables of lines and percentages, and a sweep of every share
 * from 1 to 99 over a task text full of control characters. It also tests the Logger output
 * methods by capturing what they write to standard output. Each expected string is assembled from
 * the SGR sequences and line glyphs defined here, so a rendering is compared byte for byte. The
 * tables cover both line shapes: a number in front, where the span starts two characters after the
 * first ")", and a number after, where the span skips the glyph and its blank.
 */
#include "shell/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/printable_text.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::captureStdout;

const std::string kFaint = "\x1b[2m";
const std::string kReset = "\x1b[0m";
const std::string kReverse = "\x1b[7m";
// Each glyph is followed by U+FE0E, which forms one character with it. So when a line has no ")",
// the glyph and its blank are the two characters skipped before the task text.
const std::string kOpen = "\u2B1C\uFE0E";
const std::string kProgress = "\u2B1B\uFE0E";
const std::string kDone = "\u2714\uFE0E";

// name becomes the test name through the instantiation's name generator; expected is the whole
// rendered line, styling included.
struct ProgressCase {
  const char* name;
  std::string line;
  int64_t percent;
  std::string expected;
};

class ProgressLineTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLineTest, RendersTheLine) {
  const ProgressCase& c = GetParam();
  // progressLine is static, so no Console is needed.
  EXPECT_EQ(Console::progressLine(c.line, c.percent), c.expected);
}

// An in-progress line with its number in front. The span covers the 8 characters of "buy milk" and
// takes ceil(8 * percent / 100) of them. At 30 that is 2.4, so 3 ("buy"); at 87 it is 6.96, so 7;
// at 88 it is 7.04, so all 8.
const std::string kMilk = kProgress + " (3)\tbuy milk";
// Everything before the span: the glyph, blank, "(3)" and the tab.
const std::string kMilkHead = kProgress + " (3)\t";
// The first ")" closes "(mum)", so the span starts two characters later at "today" and runs to the
// line's end, "\t(4)" included. That is 9 characters, and 50 percent gives ceil(4.5) = 5, exactly
// "today".
const std::string kMum = kProgress + " call (mum) today\t(4)";

// A task's number before its text: the span starts at the task text.
INSTANTIATE_TEST_SUITE_P(
    NumberBefore, ProgressLineTest,
    ::testing::Values(
        ProgressCase{"OnePercentHighlightsOneCharacter", kMilk, 1,
                     kMilkHead + kReverse + "b" + kReset + "uy milk"},
        ProgressCase{"ThirtyRoundsUp", kMilk, 30, kMilkHead + kReverse + "buy" + kReset + " milk"},
        ProgressCase{"FiftyIsExact", kMilk, 50, kMilkHead + kReverse + "buy " + kReset + "milk"},
        ProgressCase{"EightySeven", kMilk, 87, kMilkHead + kReverse + "buy mil" + kReset + "k"},
        ProgressCase{"EightyEightCoversAll", kMilk, 88, kMilkHead + kReverse + "buy milk" + kReset},
        ProgressCase{"NinetyNineCoversAll", kMilk, 99, kMilkHead + kReverse + "buy milk" + kReset},
        ProgressCase{"ZeroIsUnchanged", kOpen + " (3)\tbuy milk", 0, kOpen + " (3)\tbuy milk"},
        ProgressCase{"HundredIsFaint", kDone + " (3)\tbuy milk", 100,
                     kFaint + kDone + " (3)\tbuy milk" + kReset},
        ProgressCase{"ZeroNeedsNoParenthesis", "plain", 0, "plain"},
        ProgressCase{"HundredNeedsNoParenthesis", "plain", 100, kFaint + "plain" + kReset},
        ProgressCase{"EmptyTaskTextGivesAnEmptySpan", kMilkHead, 40, kMilkHead + kReverse + kReset},
        ProgressCase{"ParenthesisInsideTheTextDoesNotMoveTheSpan", kProgress + " (2)\ta) b", 50,
                     kProgress + " (2)\t" + kReverse + "a)" + kReset + " b"},
        ProgressCase{"CombiningMarksStayWithTheirLetter", kProgress + " (1)\tcafe\u0301s", 70,
                     kProgress + " (1)\t" + kReverse + "cafe\u0301" + kReset + "s"},
        ProgressCase{"MarksCountWithTheirLetter", kProgress + " (1)\te\u0301e\u0301e\u0301", 34,
                     kProgress + " (1)\t" + kReverse + "e\u0301e\u0301" + kReset + "e\u0301"}),
    [](const auto& info) { return std::string(info.param.name); });

// A task's number after its text, and lines outside the usual shapes.
INSTANTIATE_TEST_SUITE_P(
    NumberAfterAndUnusualLines, ProgressLineTest,
    ::testing::Values(
        ProgressCase{"ParenthesisInTheTextStartsTheSpan", kMum, 50,
                     kProgress + " call (mum) " + kReverse + "today" + kReset + "\t(4)"},
        ProgressCase{"TextWithoutParenthesisHighlightsTheText", kProgress + " buy milk\t(4)", 50,
                     kProgress + " " + kReverse + "buy " + kReset + "milk\t(4)"},
        ProgressCase{"TextWithoutParenthesisAtOnePercent", kProgress + " buy milk\t(12)", 1,
                     kProgress + " " + kReverse + "b" + kReset + "uy milk\t(12)"},
        ProgressCase{"EmptyTextWithNumberAfter", kProgress + " \t(4)", 50,
                     kProgress + " " + kReverse + kReset + "\t(4)"},
        ProgressCase{"NoParenthesisAtAll", "abcd", 50, "ab" + kReverse + "c" + kReset + "d"},
        ProgressCase{"EmptyLine", "", 50, kReverse + kReset},
        ProgressCase{"OneCharacterLine", "x", 50, "x" + kReverse + kReset},
        ProgressCase{"AboveHundredCountsAsHundred", kMilk, 150,
                     kMilkHead + kReverse + "buy milk" + kReset},
        ProgressCase{"BelowZeroCountsAsZero", kMilk, -5,
                     kMilkHead + kReverse + kReset + "buy milk"},
        ProgressCase{"LargestPercentage", kMilk, std::numeric_limits<int64_t>::max(),
                     kMilkHead + kReverse + "buy milk" + kReset},
        ProgressCase{"SmallestPercentage", kMilk, std::numeric_limits<int64_t>::min(),
                     kMilkHead + kReverse + kReset + "buy milk"},
        ProgressCase{"AboveHundredWithNumberAfter", kProgress + " buy milk\t(4)", 250,
                     kProgress + " " + kReverse + "buy milk" + kReset + "\t(4)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Control characters in the line: printed escaped, each counted as one
// character, never cut by the span.
INSTANTIATE_TEST_SUITE_P(
    ControlCharacters, ProgressLineTest,
    ::testing::Values(ProgressCase{"ZeroEscapesTheLine", kOpen + " (1)\ta\x1b]0;t\x07", 0,
                                   kOpen + " (1)\ta\\x1b]0;t\\x07"},
                      ProgressCase{"HundredEscapesTheLine", kDone + " (1)\t\x1b[2J\r\b", 100,
                                   kFaint + kDone + " (1)\t\\x1b[2J\\x0d\\x08" + kReset},
                      ProgressCase{"EscapeAloneInTheSpan", kMilkHead + "\x1b[2J", 25,
                                   kMilkHead + kReverse + "\\x1b" + kReset + "[2J"},
                      ProgressCase{"EscapeAtTheStartOfTheSpan", kMilkHead + "\x1b[2J", 50,
                                   kMilkHead + kReverse + "\\x1b[" + kReset + "2J"},
                      ProgressCase{"EscapeJustAfterTheSpan", kMilkHead + "ab\x1b" + "c", 50,
                                   kMilkHead + kReverse + "ab" + kReset + "\\x1bc"},
                      ProgressCase{"EscapeAtTheEndOfTheSpan", kMilkHead + "ab\x1b" + "c", 75,
                                   kMilkHead + kReverse + "ab\\x1b" + kReset + "c"},
                      ProgressCase{"C1CodePointIsOneCharacter", kMilkHead + "a\xc2\x9b" + "b", 34,
                                   kMilkHead + kReverse + "a\\u009b" + kReset + "b"},
                      ProgressCase{"C1CodePointJustAfterTheSpan", kMilkHead + "a\xc2\x9b" + "b", 33,
                                   kMilkHead + kReverse + "a" + kReset + "\\u009bb"},
                      ProgressCase{"StrayByteIsOneCharacter", kMilkHead + "\x9b" + "2J", 34,
                                   kMilkHead + kReverse + "\\x9b2" + kReset + "J"},
                      ProgressCase{"CarriageReturnLineFeedIsOneCharacter", kMilkHead + "a\r\nb", 34,
                                   kMilkHead + kReverse + "a\\x0d\\x0a" + kReset + "b"},
                      ProgressCase{
                          "EscapeBeforeTheFirstParenthesisWithNumberAfter",
                          kProgress + " call (\x1b) today\t(4)", 50,
                          kProgress + " call (\\x1b) " + kReverse + "today" + kReset + "\t(4)"},
                      ProgressCase{"EscapeWithNumberAfter", kProgress + " x\x1by\t(4)", 50,
                                   kProgress + " " + kReverse + "x\\x1b" + kReset + "y\t(4)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sweeps percentages 1 to 99 over a 10-character task text holding ESC, BEL and the C1 code point
// U+009B. For each, the rendering must equal the escaped characters before the share, in reverse
// video, then the escaped rest. At 15 the share is (10 * 15 + 99) / 100 = 2, so "e" and ESC.
TEST(ProgressLineControlTest, TheSpanNeverEndsInsideAnEscapeAtAnyShare) {
  // The task text's characters, three controls among them.
  const std::vector<std::string> characters = {"e", "\x1b", "]", "0",        ";",
                                               "t", "\x07", " ", "\xc2\x9b", "z"};
  // The characters from `from` up to `to`, escaped.
  auto printableJoin = [&](size_t from, size_t to) {
    std::string joined;
    for (size_t i = from; i < to; ++i) joined += characters[i];
    // The expected escape comes from printableText itself, applied to each side of the cut
    // separately, as console.cpp does.
    return printableText(joined);
  };
  // kMilkHead supplies the "(3)" whose ")" puts the span's start on "e".
  std::string line = kMilkHead;
  for (const std::string& character : characters) line += character;
  const size_t n = characters.size();
  for (int64_t percent = 1; percent <= 99; ++percent) {
    // The ceiling of n * percent / 100 in integers, computed apart from the double arithmetic
    // progressLine uses.
    const auto highlighted = static_cast<size_t>((static_cast<int64_t>(n) * percent + 99) / 100);
    const std::string rendered = Console::progressLine(line, percent);
    EXPECT_EQ(rendered, kMilkHead + kReverse + printableJoin(0, highlighted) + kReset +
                            printableJoin(highlighted, n))
        << percent;
    // No ESC but those of the two styling sequences.
    EXPECT_EQ(std::count(rendered.begin(), rendered.end(), '\x1b'), 2) << percent;
  }
}

// The message keeps its own line breaks, and only one "\n" follows the reset. An empty message
// still writes both sequences and the break.
TEST(ConsoleTest, LogWritesOneFaintBlock) {
  Console console;
  EXPECT_EQ(captureStdout([&] { console.log("one\ntwo\n"); }),
            kFaint + "one\ntwo\n" + kReset + "\n");
  EXPECT_EQ(captureStdout([&] { console.log(""); }), kFaint + kReset + "\n");
}

TEST(ConsoleTest, PrintListWritesEachRenderedLineFollowedByALineFeed) {
  Console console;
  // An empty list still writes one line break, since the empty listing is written as a line.
  EXPECT_EQ(captureStdout([&] { console.printList({}); }), "\n");
  EXPECT_EQ(captureStdout([&] {
              console.printList({{kOpen + " (1)\tmilk", 0}});
            }),
            kOpen + " (1)\tmilk\n");
  // One line at each case: 0 plain, 100 faint, and 50 on kMilk, where 50 percent of 8 characters
  // highlights 4, "buy ".
  const std::vector<DisplayLine> lines = {
      {kOpen + " (1)\tmilk", 0}, {kDone + " (2)\tbread", 100}, {kMilk, 50}};
  EXPECT_EQ(captureStdout([&] { console.printList(lines); }),
            kOpen + " (1)\tmilk\n" + kFaint + kDone + " (2)\tbread" + kReset + "\n" + kMilkHead +
                kReverse + "buy " + kReset + "milk\n");
}

TEST(ConsoleTest, PrintListEscapesTheControlCharactersOfEveryLine) {
  Console console;
  // An OSC 52 sequence, a C1 CSI and bare CR and BS. All of them must come out escaped whether the
  // line is plain, faint or partly highlighted.
  const std::vector<DisplayLine> lines = {{kOpen + " (1)\t\x1b]52;c;aGk=\x07", 0},
                                          {kDone + " (2)\t\xc2\x9b"
                                                   "2J",
                                           100},
                                          {kProgress + " (3)\tab\rc\bd", 50}};
  // In the third line, "ab\rc\bd" has 5 characters, and 50 percent gives ceil(2.5) = 3. So the
  // CR's escape ends inside the span, while the BS's escape stays outside it.
  EXPECT_EQ(captureStdout([&] { console.printList(lines); }),
            kOpen + " (1)\t\\x1b]52;c;aGk=\\x07\n" + kFaint + kDone + " (2)\t\\u009b2J" + kReset +
                "\n" + kProgress + " (3)\t" + kReverse + "ab\\x0d" + kReset + "c\\x08d\n");
}

TEST(ConsoleTest, LogWritesTheMessageUnescaped) {
  // The messages' own line breaks stay; their data is escaped by the caller.
  Console console;
  // Unlike printList, log escapes nothing: the tab and the raw ESC reach standard output as they
  // are.
  EXPECT_EQ(captureStdout([&] { console.log("a\n\tb\x1b"); }),
            kFaint + "a\n\tb\x1b" + kReset + "\n");
}

TEST(ConsoleTest, ClearAndQuitWriteNothing) {
  Console console;
  // Called through the Logger reference, so the overrides are the ones that run; neither writes
  // anything.
  Logger& logger = console;
  EXPECT_EQ(captureStdout([&] {
              logger.clear();
              logger.quit();
            }),
            "");
}

TEST(ConsoleTest, UpdateListPathWritesTheRedNoticeWhateverThePath) {
  Console console;
  const std::string notice = "\x1b[31mNo updating implemented yet. Use the app.\x1b[0m";
  // 50 = 5 bytes for ESC[31m, 41 for the notice text and 4 for ESC[0m. This guards against the
  // literal and the constant in console.cpp drifting apart in length.
  ASSERT_EQ(notice.size(), 50u);
  // An empty path and a real one give the same output, since the path is ignored.
  for (const char* path : {"", "/some/where/Liste.txt"}) {
    EXPECT_EQ(captureStdout([&] { console.updateListPath(path); }), notice + "\n") << path;
  }
}

}  // namespace
}  // namespace quillory

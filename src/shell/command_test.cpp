/*
 * Checks how parseCommand turns one input line into a Command alternative, which parsed commands
 * writesTheList reports as writing the list, and the helpers splitWords and sameWord. Four tables
 * feed one parameterized test, and each row pairs a line with the alternative and field values
 * expected for it. The rows pin the parsing rules down by example. A command word matches only as
 * written, case included. Words are cut at single blanks, so a doubled blank yields an empty word.
 * Options come from the second word alone.
 */
#include "shell/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// One input line and the Command, alternative and fields, that parseCommand must return for it.
struct ParseCase {
  std::string line;
  // A Command value whose index() names its alternative, which the failure message prints.
  Command expected;
};

// Shared by the Dispatch, Listing, HandedOn and PdfExport tables. In the rows, the progress value
// defaults to 100 when absent, takes one sign from "+50" or "-+40", and becomes std::nullopt for a
// word that is empty, not a number or beyond int64_t. A swap needs exactly two words, or it
// becomes UnclearSwapCommand.
class ParseCommandTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandTest, ChoosesTheCommandAndItsArguments) {
  const ParseCase& c = GetParam();
  // Compares with == rather than EXPECT_EQ. On failure the message shows the line and the
  // alternative indices of both sides, and parseCommand runs a second time to get the result's
  // index.
  EXPECT_TRUE(parseCommand(c.line) == c.expected)
      << "line: \"" << c.line << "\", got alternative " << parseCommand(c.line).index()
      << ", expected " << c.expected.index();
}

// The command words, the prefixes, and the words that resemble them.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, ParseCommandTest,
    ::testing::Values(
        ParseCase{"", NoCommand{}}, ParseCase{"quit", QuitCommand{}},
        ParseCase{"quit now", QuitCommand{}}, ParseCase{".", ListCommand{}},
        ParseCase{"ls", ListCommand{}}, ParseCase{"l", ListCommand{}},
        ParseCase{">", SortCommand{.doneFirst = false}},
        ParseCase{"<", SortCommand{.doneFirst = true}},
        ParseCase{"< 1 2", SortCommand{.doneFirst = true}}, ParseCase{"save", SaveCommand{}},
        ParseCase{"save as", SaveCommand{}}, ParseCase{"help", HelpCommand{}},
        ParseCase{"help me", HelpCommand{}}, ParseCase{"c", ClearScreenCommand{}},
        ParseCase{"c x", ClearScreenCommand{}}, ParseCase{"clean", CleanCommand{}},
        ParseCase{"clean up", CleanCommand{}}, ParseCase{"settings", SettingsCommand{}},
        ParseCase{"settings clear", SettingsCommand{.clear = true}},
        ParseCase{"settings Clear", SettingsCommand{.clear = false}},
        ParseCase{"settings clear now", SettingsCommand{.clear = true}},
        ParseCase{"settings  clear", SettingsCommand{.clear = false}},
        ParseCase{"L", UnknownCommand{"L"}}, ParseCase{"LS", UnknownCommand{"LS"}},
        ParseCase{"Quit", UnknownCommand{"Quit"}}, ParseCase{"SAVE", UnknownCommand{"SAVE"}},
        ParseCase{"s1", UnknownCommand{"s1"}}, ParseCase{"lsa", UnknownCommand{"lsa"}},
        ParseCase{"l\ta", UnknownCommand{"l\ta"}}, ParseCase{" l", UnknownCommand{" l"}},
        ParseCase{"Path /x/list.txt", UnknownCommand{"Path /x/list.txt"}},
        ParseCase{"path /y/b.txt", UnknownCommand{"path /y/b.txt"}},
        // A fullwidth plus sign is only compatibility-equivalent to "+".
        ParseCase{"\xef\xbc\x8b milk", UnknownCommand{"\xef\xbc\x8b milk"}}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// The listing options: only the second word counts.
INSTANTIATE_TEST_SUITE_P(
    Listing, ParseCommandTest,
    ::testing::Values(ParseCase{"l a", ListCommand{.sortDoneFirst = true, .includeAll = true}},
                      ParseCase{". <", ListCommand{.sortDoneFirst = true}},
                      ParseCase{"ls >", ListCommand{.sortDoneFirst = false}},
                      ParseCase{"l A", ListCommand{}}, ParseCase{"l  a", ListCommand{}},
                      ParseCase{"l x a", ListCommand{}},
                      ParseCase{"l a b", ListCommand{.sortDoneFirst = true, .includeAll = true}}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// What the add, the delete, the progress change and the swap hand on.
INSTANTIATE_TEST_SUITE_P(
    HandedOn, ParseCommandTest,
    ::testing::Values(
        ParseCase{"+ buy milk", AddCommand{"buy milk"}}, ParseCase{"+milk", AddCommand{"milk"}},
        ParseCase{"+ Notes++", AddCommand{"Notes++"}},
        ParseCase{"+ learn C++", AddCommand{"learn C++"}},
        ParseCase{"+ Grade: B+", AddCommand{"Grade: B+"}}, ParseCase{"++ x +", AddCommand{"x +"}},
        ParseCase{"+x+y+", AddCommand{"x+y+"}}, ParseCase{"+ x + ", AddCommand{"x +"}},
        ParseCase{"+ 1 + 1", AddCommand{"1 + 1"}}, ParseCase{"+", AddCommand{""}},
        ParseCase{"+ + +", AddCommand{""}}, ParseCase{"+ a\tb ", AddCommand{"a\tb"}},
        ParseCase{"- 2", DeleteCommand{"2"}}, ParseCase{"-2", DeleteCommand{"2"}},
        ParseCase{"- -2", DeleteCommand{"2"}}, ParseCase{"- 2 3", DeleteCommand{"2 3"}},
        ParseCase{"-", DeleteCommand{""}}, ParseCase{"/ 2", ProgressCommand{"2", 100}},
        ParseCase{"/2 50", ProgressCommand{"2", 50}},
        ParseCase{"/ 2 +50", ProgressCommand{"2", 50}},
        ParseCase{"/ 2 50 75", ProgressCommand{"2", 50}},
        ParseCase{"/ 2 fifty", ProgressCommand{"2", std::nullopt}},
        ParseCase{"/ 2/", ProgressCommand{"2", 100}},
        ParseCase{"/ 2  50", ProgressCommand{"2", std::nullopt}},
        ParseCase{"/ 2 -+40", ProgressCommand{"2", -40}},
        ParseCase{"/ 2 +-40", ProgressCommand{"2", std::nullopt}},
        ParseCase{"/ 2 9223372036854775808", ProgressCommand{"2", std::nullopt}},
        ParseCase{"/", ProgressCommand{"", 100}}, ParseCase{"s 1 2", SwapCommand{"1", "2"}},
        ParseCase{"s a b", SwapCommand{"a", "b"}}, ParseCase{"s", UnclearSwapCommand{}},
        ParseCase{"s 1", UnclearSwapCommand{}}, ParseCase{"s 1 2 3", UnclearSwapCommand{}},
        ParseCase{"s 1  2", UnclearSwapCommand{}}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// The PDF export: "a" right after "p" exports all tasks; the rest is the
// path, blanks kept.
INSTANTIATE_TEST_SUITE_P(
    PdfExport, ParseCommandTest,
    ::testing::Values(
        ParseCase{"p", PdfExportCommand{.includeAll = false, .path = ""}},
        ParseCase{"p a", PdfExportCommand{.includeAll = true, .path = ""}},
        ParseCase{"p ~/out.pdf", PdfExportCommand{.includeAll = false, .path = "~/out.pdf"}},
        ParseCase{"p a ~/My Lists/out.pdf",
                  PdfExportCommand{.includeAll = true, .path = "~/My Lists/out.pdf"}},
        ParseCase{"p out.pdf a", PdfExportCommand{.includeAll = false, .path = "out.pdf a"}},
        ParseCase{"p A out.pdf", PdfExportCommand{.includeAll = false, .path = "A out.pdf"}},
        ParseCase{"p  out.pdf", PdfExportCommand{.includeAll = false, .path = " out.pdf"}},
        ParseCase{"p a  x  y", PdfExportCommand{.includeAll = true, .path = " x  y"}}),
    [](const auto& info) { return "Line" + std::to_string(info.index); });

// A run keeps the list locked until its save only for the commands that
// write it; the others let other runs in at once.
TEST(WritesTheListTest, OnlyCommandsThatSave) {
  // A line and whether the command parsed from it writes the list.
  struct Case {
    std::string line;
    bool writes;
  };
  // Rows for both outcomes. "s 1" parses to UnclearSwapCommand and "nonsense" to UnknownCommand,
  // and neither writes, while "s 1 2" does.
  const Case cases[] = {
      {"quit", true},   {"save", true},       {">", true},         {"<", true},
      {"clean", true},  {"s 1 2", true},      {"+ milk", true},    {"- 1", true},
      {"/ 1 50", true}, {"l", false},         {"l a", false},      {"ls >", false},
      {".", false},     {"p a x.pdf", false}, {"settings", false}, {"settings clear", false},
      {"help", false},  {"c", false},         {"s 1", false},      {"nonsense", false},
  };
  // Each line goes through parseCommand first, so writesTheList is checked on the alternatives the
  // parser really yields.
  for (const Case& c : cases) EXPECT_EQ(writesTheList(parseCommand(c.line)), c.writes) << c.line;
}

// splitWords cuts at each ' ' and nowhere else, keeping the empty words between and around blanks.
// That is why "l  a" and "settings  clear" see an empty second word and ignore the option.
TEST(SplitWordsTest, CutsAtEveryBlankOnly) {
  using Words = std::vector<std::string_view>;
  // Empty input gives one empty word, not an empty vector.
  EXPECT_EQ(splitWords(""), Words{""});
  EXPECT_EQ(splitWords("a"), Words{"a"});
  EXPECT_EQ(splitWords("a b"), (Words{"a", "b"}));
  // " a  b " has three blanks and so five words: a leading empty one, "a", an empty one between
  // the blanks, "b" and a trailing empty one.
  EXPECT_EQ(splitWords(" a  b "), (Words{"", "a", "", "b", ""}));
  // Tab and line feed are not separators and stay inside the word.
  EXPECT_EQ(splitWords("a\tb\nc"), Words{"a\tb\nc"});
}

// Equal only under canonical equivalence: no case folding, no trimming and no compatibility
// mapping (the fullwidth plus row in Dispatch relies on the last).
TEST(SameWordTest, ComparesByCanonicalEquivalence) {
  EXPECT_TRUE(sameWord("clear", "clear"));
  EXPECT_FALSE(sameWord("Clear", "clear"));
  EXPECT_FALSE(sameWord("clear ", "clear"));
  // A composed and a decomposed spelling of the same letters.
  EXPECT_TRUE(sameWord("caf\xc3\xa9", "cafe\xcc\x81"));
  // A combining mark added to a letter makes a different word from the bare letter.
  EXPECT_FALSE(sameWord("cafe", "cafe\xcc\x81"));
  // The Kelvin sign is canonically the letter K.
  EXPECT_TRUE(sameWord("\xe2\x84\xaa", "K"));
}

}  // namespace
}  // namespace quillory

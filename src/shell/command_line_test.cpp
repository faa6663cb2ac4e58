/*
 * Tests that decoding drops the program name and repairs ill-formed UTF-8 in every argument except
 * the file name after "path" or "create". Tests also that joining words trims both ends and falls
 * back to "l".
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

TEST(DecodeArgumentsTest, DropsTheProgramNameAndRepairsInvalidUtf8) {
  // The last two arguments are a lone lead byte, which is repaired, and the empty text, which
  // stays empty.
  const char* argv[] = {"quillorycl", "+", "caf\xc3\xa9", "bad\xff", "\xc3", ""};
  EXPECT_EQ(decodeArguments(6, argv),
            (std::vector<std::string>{"+", "caf\xc3\xa9", "bad\xef\xbf\xbd", "\xef\xbf\xbd", ""}));
  // The program name alone, or no argument at all, gives no arguments.
  EXPECT_TRUE(decodeArguments(1, argv).empty());
  EXPECT_TRUE(decodeArguments(0, argv).empty());
}

TEST(DecodeArgumentsTest, TheFileNameAfterPathOrCreateKeepsItsBytes) {
  const std::string r = "\xef\xbf\xbd";
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> expected;
  };
  // Only the argument right after an exact, case-sensitive "path" or "create" keeps its bytes. An
  // argument further on, one after "+", and a first word with extra bytes are all repaired.
  const std::vector<Case> cases = {
      {{"quillorycl", "path", "/tmp/\xff.txt", "+", "\xff"}, {"path", "/tmp/\xff.txt", "+", r}},
      {{"quillorycl", "create", "\xfe\xc3"}, {"create", "\xfe\xc3"}},
      {{"quillorycl", "path", "a.txt", "\xff"}, {"path", "a.txt", r}},
      {{"quillorycl", "+", "\xff"}, {"+", r}},
      {{"quillorycl", "path\xff", "\xff"}, {"path" + r, r}},
      {{"quillorycl", "Path", "\xff"}, {"Path", r}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodeArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.expected)
        << c.argv[1];
}

struct JoinCase {
  std::vector<std::string> words;
  std::string expected;
};

class CommandLineFromWordsTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CommandLineFromWordsTest, JoinsTrimsAndDefaultsToList) {
  EXPECT_EQ(commandLineFromWords(GetParam().words), GetParam().expected);
}

// Trimming acts only on the ends of the joined text. An inner double blank or an inner tab
// survives, while the blank that a leading empty word leaves is trimmed away.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineFromWordsTest,
    ::testing::Values(JoinCase{{}, "l"}, JoinCase{{""}, "l"}, JoinCase{{"", ""}, "l"},
                      JoinCase{{" \t\n\r\v\f"}, "l"},
                      // No-break space, ideographic space and next line are white space too.
                      JoinCase{{"\xc2\xa0\xe3\x80\x80\xc2\x85"}, "l"},
                      JoinCase{{"+", "buy", "milk"}, "+ buy milk"},
                      JoinCase{{"+ buy milk"}, "+ buy milk"}, JoinCase{{"+", "a  b"}, "+ a  b"},
                      JoinCase{{"+", "milk\t"}, "+ milk"}, JoinCase{{"+", "milk\n"}, "+ milk"},
                      JoinCase{{"", "l"}, "l"}, JoinCase{{" s", "1", "2 "}, "s 1 2"},
                      JoinCase{{"+", "a\tb"}, "+ a\tb"}, JoinCase{{"help", ""}, "help"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillory

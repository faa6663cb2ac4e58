/*
 * Checks writeLine through captured standard output: the text passes through byte for byte, with
 * escape bytes and an embedded NUL included, and exactly one line feed is added even after a text
 * that already ends in one.
 */
#include "platform/output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::captureStdout;

TEST(WriteLineTest, WritesTheTextAndOneLineFeed) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"Error loading file.", "Error loading file.\n"},
      {"", "\n"},
      {"\x1b[2mfaint\x1b[0m", "\x1b[2mfaint\x1b[0m\n"},
      {"\xE2\xAC\x9C\xEF\xB8\x8E (1)\ttask", "\xE2\xAC\x9C\xEF\xB8\x8E (1)\ttask\n"},
      {std::string("a\0b", 3), std::string("a\0b\n", 4)},
      {"ends in a line feed\n", "ends in a line feed\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(captureStdout([&] { writeLine(c.text); }), c.expected) << c.text;
  }
}

// Lines written one after another come out in call order.
TEST(WriteLineTest, SuccessiveLinesKeepTheirOrder) {
  const std::string out = captureStdout([] {
    writeLine("first");
    writeLine("second");
    writeLine("third");
  });
  EXPECT_EQ(out, "first\nsecond\nthird\n");
}

}  // namespace
}  // namespace quillory

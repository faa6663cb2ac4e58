#include "platform/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace quillory {
namespace {

// The length of the well-formed sequence at the text's start, and what one
// U+FFFD replaces where it is ill-formed (the maximal subpart).
TEST(Utf8SequenceTest, WellFormedAndIllFormedLengths) {
  struct Case {
    std::string text;
    size_t wellFormed;
    size_t illFormed;
  };
  const Case cases[] = {
      {"\xC3\xA9", 2, 2},          // é
      {"\xE2\x82\xAC", 3, 3},      // €
      {"\xF0\x9F\x98\x80", 4, 4},  // an emoji
      {"\xF4\x8F\xBF\xBF", 4, 4},  // U+10FFFF
      {"\xC3", 0, 1},              // cut short at the end
      {"\xE2\x82", 0, 2},          // cut short at the end
      {"\xE2\x82x", 0, 2},         // cut short by ASCII
      {"\xC0\xAF", 0, 1},          // overlong lead
      {"\xE0\x9F\x80", 0, 1},      // overlong three-byte form
      {"\xF0\x8F\x80\x80", 0, 1},  // overlong four-byte form
      {"\xED\xA0\x80", 0, 1},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 1},  // no lead at all
      {"\x80", 0, 1},              // a lone continuation byte
      {"\xF0\x9F\x98x", 0, 3},     // three of four
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wellFormedLength(c.text, 0), c.wellFormed) << ::testing::PrintToString(c.text);
    if (c.wellFormed == 0) {
      EXPECT_EQ(illFormedLength(c.text, 0), c.illFormed) << ::testing::PrintToString(c.text);
    }
  }
}

}  // namespace
}  // namespace quillory

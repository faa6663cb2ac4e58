/*
 * A single table-driven test passes each case's bytes to decodeText and compares the result with
 * the expected text, or with nullopt where the input must be refused.
 */
#include "platform/text_decoding.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace quillory {
namespace {

// Builds the string from byte values, so zero bytes and bytes above 0x7F go in as they are, where
// a plain string literal would stop at its first NUL.
std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

TEST(DecodeTextTest, DetectsTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;
  };
  // Worked case: the LE surrogate pair 3D D8 00 DE reads as units D83D DE00, which give U+1F600
  // and encode as F0 9F 98 80. A bare FF FE is only two bytes long, so it cannot match the
  // four-byte UTF-32 mark and decodes as empty UTF-16. "UTF-32 LE cut off" leaves three bytes
  // after the mark, so iconv reports a cut-off unit.
  const Case cases[] = {
      {"empty file", "", ""},
      {"plain UTF-8", "Buy milk\t%0\nCaf\xC3\xA9\t%40", "Buy milk\t%0\nCaf\xC3\xA9\t%40"},
      {"UTF-8 with BOM", "\xEF\xBB\xBFTask\t%1", "Task\t%1"},
      {"UTF-8 BOM alone", "\xEF\xBB\xBF", ""},
      {"only the first BOM is dropped", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"UTF-16 LE", bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, '\n', 0}), "A\xC3\xA9\n"},
      {"UTF-16 BE", bytes({0xFE, 0xFF, 0, 'A', 0, 0xE9, 0, '\n'}), "A\xC3\xA9\n"},
      {"UTF-16 LE surrogate pair", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
      {"UTF-32 LE", bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0, 0, 0x00, 0xF6, 0x01, 0}),
       "A\xF0\x9F\x98\x80"},
      {"UTF-32 BE", bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'A', 0, 0x01, 0xF6, 0x00}),
       "A\xF0\x9F\x98\x80"},
      {"UTF-32 LE BOM alone", bytes({0xFF, 0xFE, 0, 0}), ""},
      {"UTF-16 LE BOM alone", bytes({0xFF, 0xFE}), ""},
      {"invalid UTF-8", "Task\xFF\t%0", std::nullopt},
      {"truncated UTF-8", "Task \xE2\xAC", std::nullopt},
      {"UTF-8 BOM then invalid", "\xEF\xBB\xBF\xC0\xAF", std::nullopt},
      {"UTF-16 LE odd length", bytes({0xFF, 0xFE, 'A', 0, 'B'}), std::nullopt},
      {"UTF-16 BE lone surrogate", bytes({0xFE, 0xFF, 0xD8, 0x00, 0, 'A'}), std::nullopt},
      {"UTF-32 BE beyond U+10FFFF", bytes({0, 0, 0xFE, 0xFF, 0, 0x11, 0, 0}), std::nullopt},
      {"UTF-32 LE cut off", bytes({0xFF, 0xFE, 0, 0, 'A', 0, 0}), std::nullopt},
      {"NUL in UTF-8", std::string("milk\t%0\nbr\0ead", 14), std::nullopt},
      {"UTF-16 LE without BOM", bytes({'m', 0, 'i', 0, '\t', 0, '%', 0, '1', 0}), std::nullopt},
      {"UTF-16 BE without BOM", bytes({0, 'm', 0, 'i', 0, '\t', 0, '%', 0, '1'}), std::nullopt},
      {"NUL in UTF-16", bytes({0xFF, 0xFE, 'A', 0, 0, 0}), std::nullopt},
      {"NUL alone", std::string(1, '\0'), std::nullopt},
  };
  // The case name goes into the failure message, so a failing row can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(decodeText(c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace quillory

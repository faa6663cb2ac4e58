/*
 * Checks the unicode.h functions against tables of byte strings: grapheme boundaries and counts
 * from one shared table, UTF-8 validity and the ASCII test, replacement of ill-formed sequences,
 * NFC, canonical equality and trimming. Many cases sit where the implementation switches path,
 * such as ASCII runs longer than eight bytes, ASCII after a non-ASCII character, and invalid bytes
 * inside a cluster.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

// One table serves both functions: "abc" with {0, 1, 2, 3} means three characters.
struct CharacterCase {
  const char* name;
  std::string text;
  std::vector<size_t> boundaries;  // ends with text.size()
};

// Each case gives where the user-perceived characters begin; the count is
// one less than the number of boundaries.
const std::vector<CharacterCase>& characterCases() {
  // "\r\r\n\n" gives {0, 1, 3, 4}: the first CR stands alone, CR LF at 1 is one character, the
  // last LF starts at 3. The prepend case shows that ASCII after a non-ASCII character still goes
  // through the cluster rules. An invalid byte resets the context, so the acute mark after FF
  // starts its own cluster at 2.
  static const std::vector<CharacterCase> cases = {
      {"empty", "", {0}},
      {"ascii", "abc", {0, 1, 2, 3}},
      {"blank and tab", "a \tb", {0, 1, 2, 3, 4}},
      {"CR LF is one", "a\r\nb", {0, 1, 3, 4}},
      {"lone CR and LF", "\r\r\n\n", {0, 1, 3, 4}},
      {"LF CR is two", "\n\r", {0, 1, 2}},
      {"combining acute after ascii", "e\xCC\x81", {0, 3}},
      {"combining acute inside ascii", "ae\xCC\x81z", {0, 1, 4, 5}},
      {"two combining marks", "a\xCC\x81\xCC\xA7!", {0, 5, 6}},
      {"precomposed e acute", "\xC3\xA9t\xC3\xA9", {0, 2, 3, 5}},
      {"white square with text selector", "\xE2\xAC\x9C\xEF\xB8\x8E", {0, 6}},
      {"glyph then blank", "\xE2\x9C\x94\xEF\xB8\x8E (1)", {0, 6, 7, 8, 9, 10}},
      {"family emoji ZWJ sequence",
       "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
       {0, 18}},
      {"flag pair then a third indicator",
       "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xAA",
       {0, 8, 12}},
      {"hangul jamo L V T", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", {0, 9}},
      {"hangul syllables", "\xED\x95\x9C\xEA\xB8\x80", {0, 3, 6}},
      {"prepend before ascii digit",
       "\xD8\x80"
       "1",
       {0, 3}},
      {"ascii after ZWJ",
       "\xE2\x80\x8D"
       "a",
       {0, 3, 4}},
      {"devanagari spacing mark", "\xE0\xA4\x95\xE0\xA4\xBF", {0, 6}},
      {"lone continuation byte",
       "a\x80"
       "b",
       {0, 1, 2, 3}},
      {"invalid byte breaks a cluster", "e\xFF\xCC\x81", {0, 1, 2, 4}},
      {"truncated sequence", "\xE2\xAC", {0, 1, 2}},
  };
  return cases;
}

TEST(CharacterTest, CountsAndBoundariesFollowGraphemeClusters) {
  for (const CharacterCase& c : characterCases()) {
    EXPECT_EQ(characterBoundaries(c.text), c.boundaries) << c.name;
    EXPECT_EQ(countCharacters(c.text), static_cast<int64_t>(c.boundaries.size() - 1)) << c.name;
  }
}

// The trailing mark must join the last x, so the count stays 1000 and boundary 999 still starts
// that last character.
TEST(CharacterTest, LongAsciiRunWithMarkAtTheEnd) {
  std::string text(1000, 'x');
  EXPECT_EQ(countCharacters(text), 1000);
  text += "\xCC\x81";  // the mark joins the last x
  EXPECT_EQ(countCharacters(text), 1000);
  EXPECT_EQ(characterBoundaries(text).back(), text.size());
  EXPECT_EQ(characterBoundaries(text)[999], 999u);
}

TEST(Utf8Test, ValidityAndAscii) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    bool ascii;
  };
  // The 20-byte ASCII case crosses the eight-byte word steps and then the byte-by-byte tail; in
  // both "after a long ascii run" cases two whole words cover the 16 ASCII bytes and the tail
  // meets the non-ASCII byte at offset 16.
  const Case cases[] = {
      {"empty", "", true, true},
      {"ascii longer than a word", "0123456789abcdefghij", true, true},
      {"NUL is a character", std::string("a\0b", 3), true, true},
      {"two-byte", "\xC3\xA9", true, false},
      {"three-byte", "\xE2\xAC\x9C", true, false},
      {"four-byte", "\xF0\x9F\x98\x80", true, false},
      {"highest code point", "\xF4\x8F\xBF\xBF", true, false},
      {"non-ascii after a long ascii run", "0123456789abcdef\xC3\xA9", true, false},
      {"lone continuation", "\x80", false, false},
      {"overlong two-byte", "\xC0\xAF", false, false},
      {"overlong three-byte", "\xE0\x80\xAF", false, false},
      {"surrogate", "\xED\xA0\x80", false, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, false},
      {"F5 lead", "\xF5\x80\x80\x80", false, false},
      {"truncated at the end", "abc\xE2\xAC", false, false},
      {"lead then ascii",
       "\xC3"
       "a",
       false, false},
      {"invalid after a long ascii run", "0123456789abcdef\xFF", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.name;
    EXPECT_EQ(isAscii(c.text), c.ascii) << c.name;
  }
}

TEST(Utf8Test, ToValidUtf8ReplacesEachIllFormedSequence) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // A truncated sequence with a good lead byte becomes one U+FFFD, while a surrogate or an
  // overlong lead gives one per byte; every result must itself pass isValidUtf8.
  const Case cases[] = {
      {"valid text unchanged", "caf\xC3\xA9 \xE2\x9C\x94", "caf\xC3\xA9 \xE2\x9C\x94"},
      {"lone continuation", "a\x80z", "a" + kReplacement + "z"},
      {"two lone continuations", "\x80\x80", kReplacement + kReplacement},
      {"truncated three-byte is one",
       "a\xE2\xAC"
       "z",
       "a" + kReplacement + "z"},
      {"truncated at the end", "a\xF0\x9F\x98", "a" + kReplacement},
      {"surrogate gives one each byte", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"overlong lead", "\xC0\xAF", kReplacement + kReplacement},
      {"FF",
       "\xFF"
       "a",
       kReplacement + "a"},
  };
  for (const Case& c : cases) {
    const std::string result = toValidUtf8(c.bytes);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_TRUE(isValidUtf8(result)) << c.name;
  }
}

TEST(NormalizationTest, ToNfcComposes) {
  EXPECT_EQ(toNfc("e\xCC\x81"), "\xC3\xA9");
  EXPECT_EQ(toNfc("\xE2\x84\xAA"), "K");  // KELVIN SIGN
  EXPECT_EQ(toNfc("plain"), "plain");
  // The length is passed explicitly, so the NUL at byte 3 survives and the five input bytes
  // compose to four.
  EXPECT_EQ(toNfc(std::string("e\xCC\x81\0x", 5)), std::string("\xC3\xA9\0x", 4));
  EXPECT_EQ(toNfc("e\xCC\x81\xFF"), "e\xCC\x81\xFF");  // invalid: unchanged
}

TEST(NormalizationTest, CanonicalEquality) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  // "word" against "Word" is settled without normalizing because both are ASCII; "\xFF" equals
  // itself by plain comparison, while "\xFF" and "\xFE" differ because toNfc returns invalid text
  // unchanged. The ff ligature and "ff" are joined only by compatibility mapping, so they differ.
  const Case cases[] = {
      {"", "", true},
      {"word", "word", true},
      {"word", "Word", false},
      {"\xE2\x84\xAA", "K", true},
      {"K", "\xE2\x84\xAA", true},
      {"e\xCC\x81", "\xC3\xA9", true},
      {"caf\xC3\xA9", "cafe\xCC\x81", true},
      {"\xC3\xA9", "e", false},
      {"A\xCC\x8A", "\xE2\x84\xAB", true},  // A + ring, ANGSTROM SIGN
      {"\xEF\xAC\x80", "ff", false},        // compatibility only
      {"\xFF", "\xFF", true},
      {"\xFF", "\xFE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(TrimTest, RemovesWhitespaceAndNewlinesAtBothEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Zero width space and the byte-order mark are not in category Z, so they stay. In "x \xA0" the
  // backward step from the stray byte lands on the blank, which decodes to one byte ending at 2,
  // not 3, so trimming stops and the blank is kept.
  const Case cases[] = {
      {"nothing to trim", "+ task", "+ task"},
      {"empty", "", ""},
      {"only blanks", " \t\n\r\v\f ", ""},
      {"blanks at both ends", "  a b  ", "a b"},
      {"inner white space stays", "a \t\n b", "a \t\n b"},
      {"no-break space", "\xC2\xA0x\xC2\xA0", "x"},
      {"ideographic space", "\xE3\x80\x80x\xE3\x80\x80", "x"},
      {"line separator", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
      {"next line U+0085", "\xC2\x85x\xC2\x85", "x"},
      {"ogham and thin spaces", "\xE1\x9A\x80\xE2\x80\x89x\xE2\x80\xAF", "x"},
      {"zero width space stays", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},
      {"BOM stays", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"other control stays", "\x01x\x1F", "\x01x\x1F"},
      {"non-ascii letter at the end kept", " caf\xC3\xA9 ", "caf\xC3\xA9"},
      {"combining mark at the start kept", " \xCC\x81x", "\xCC\x81x"},
      {"invalid bytes stop the trim", "\xFF x \x80", "\xFF x \x80"},
      {"invalid byte after trailing blank", "x \xA0", "x \xA0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quillory

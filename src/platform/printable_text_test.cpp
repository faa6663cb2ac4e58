/*
 * Checks printableText and appendPrintableText three ways. A table of named cases covers each kind
 * of control character, tab, backslash and ill-formed UTF-8. Exhaustive loops cover every single
 * byte and every position of a control within a text. A random comparison tests against
 * printableByDefinition, a slow decoder that applies the header's rules one code point at a time.
 */
#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode.h"

namespace quillory {
namespace {

// name becomes the suffix of each generated test name, through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct PrintableCase {
  const char* name;
  std::string text;
  std::string printable;
};

class PrintableTextTest : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTextTest, EscapesEveryControlCharacterAndKeepsTheRest) {
  const PrintableCase& c = GetParam();
  EXPECT_EQ(printableText(c.text), c.printable);
  // Appending after existing content checks that appendPrintableText leaves what is already in
  // `out` alone.
  std::string appended = "kept ";
  appendPrintableText(appended, c.text);
  EXPECT_EQ(appended, "kept " + c.printable);
}

using namespace std::string_literals;

// Among the cases, "\xe4\x96z" keeps the lead byte 0xE4, because "z" cannot continue it, and
// escapes the stray 0x96. "\xc2\x1b" keeps 0xC2 the same way. In the ill-formed case only the
// final 0x80 falls in the escaped range.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintableTextTest,
    ::testing::Values(
        PrintableCase{"Empty", "", ""},
        PrintableCase{"PlainAscii", "buy milk (2) ~{}", "buy milk (2) ~{}"},
        PrintableCase{"TabIsKept", "a\tb\t", "a\tb\t"}, PrintableCase{"Nul", "a\0b"s, "a\\x00b"},
        PrintableCase{"FirstAndLastC0BelowTab", "\x01\x08", "\\x01\\x08"},
        PrintableCase{"LineFeedCarriageReturnBackspace", "a\nb\rc\bd", "a\\x0ab\\x0dc\\x08d"},
        PrintableCase{"LastC0", "\x1f", "\\x1f"}, PrintableCase{"Escape", "\x1b[2J", "\\x1b[2J"},
        PrintableCase{"WindowTitle", "\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        PrintableCase{"ClipboardWrite", "\x1b]52;c;aGk=\x1b\\", "\\x1b]52;c;aGk=\\x1b\\"},
        PrintableCase{"Delete", "a\x7f", "a\\x7f"},
        PrintableCase{"BlankAndTildeAroundTheControlsAreKept", " ~\x1f\x7f", " ~\\x1f\\x7f"},
        PrintableCase{"FirstC1CodePoint", "\xc2\x80", "\\u0080"},
        PrintableCase{"SingleCodePointCsi",
                      "a\xc2\x9b"
                      "2Jb",
                      "a\\u009b2Jb"},
        PrintableCase{"LastC1CodePoint", "\xc2\x9f", "\\u009f"},
        PrintableCase{"NoBreakSpaceIsNoControl", "\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
        PrintableCase{"StrayByte",
                      "a\x9b"
                      "2J",
                      "a\\x9b2J"},
        PrintableCase{"StrayBytesAtTheEdgesOfTheRange", "\x80\x9f", "\\x80\\x9f"},
        PrintableCase{"CutOffC1CodePoint", "a\xc2", "a\xc2"},
        PrintableCase{"LeadByteBeforeAStrayByteIsKept", "\xe4\x96z", "\xe4\\x96z"},
        PrintableCase{"LeadByteBeforeAControlIsKept", "\xc2\x1b", "\xc2\\x1b"},
        PrintableCase{"IllFormedBytesOutsideTheRangeAreKept", "\xa0\xff\xc0\xaf\xed\xa0\x80",
                      "\xa0\xff\xc0\xaf\xed\xa0\\x80"},
        PrintableCase{"OrdinaryUtf8WithContinuationBytesInTheRange",
                      "\xe4\xb8\x96\xe7\x95\x8c \xe2\x80\x94 \xf0\x9f\x98\x80 caf\xc3\xa9",
                      "\xe4\xb8\x96\xe7\x95\x8c \xe2\x80\x94 \xf0\x9f\x98\x80 caf\xc3\xa9"},
        PrintableCase{"GlyphsOfTheListing", "\u2B1B\uFE0E (3)\tbuy milk",
                      "\u2B1B\uFE0E (3)\tbuy milk"},
        PrintableCase{"ControlsAfterALongPrintableRun",
                      "0123456789abcdefghij\x1b"
                      "0123456789\x9b",
                      "0123456789abcdefghij\\x1b0123456789\\x9b"},
        PrintableCase{"ControlInTheMiddleOfAWord",
                      "abc\x1b"
                      "defgh",
                      "abc\\x1bdefgh"},
        PrintableCase{"BackslashIsKept", "\\x1b", "\\x1b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintableTextTest, EachSingleByteIsEscapedOnlyWhenItIsAControl) {
  for (int value = 0; value <= 0xFF; ++value) {
    const char byte = static_cast<char>(value);
    // The same definition as the header's: C0 except tab, then DEL through 0x9F, each escaped as
    // "\x" followed by two lowercase hex digits.
    const bool control = value < 0x20 ? value != '\t' : (value >= 0x7F && value <= 0x9F);
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(value));
    const std::string expected = control ? std::string(escape) : std::string(1, byte);
    // Alone, and as the last byte of a first eight-byte word.
    EXPECT_EQ(printableText(std::string(1, byte)), expected) << value;
    // The string is 7 + 1 + 8 = 16 bytes, one full block, so the byte sits at index 7, the last
    // byte of its first eight-byte word.
    EXPECT_EQ(printableText("0123456" + std::string(1, byte) + "89abcdef"),
              "0123456" + expected + "89abcdef")
        << value;
  }
}

TEST(PrintableTextTest, FindsAControlAtEveryPlaceOfALongText) {
  // A control before each character, so that one in every byte of the
  // eight-byte words is seen, also after the tab and the non-ASCII characters
  // that stop the fast path.
  const std::vector<std::vector<std::string>> fillers = {
      {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"},
      {"\t", "\xc3\xa9", "\xe4\xb8\x96", "x", "y", "\xf0\x9f\x98\x80", "z", "0", "1", "2", "3", "4",
       "5", "6", "7", "8", "9"}};
  for (const std::vector<std::string>& characters : fillers) {
    for (size_t at = 0; at <= characters.size(); ++at) {
      // The five controls cover a C0 escape, DEL, NUL, a C1 code point, and a stray byte 0x85 that
      // follows a complete character.
      for (const std::string& control : {"\x1b"s, "\x7f"s, "\x00"s, "\xc2\x9b"s, "\x85"s}) {
        std::string text;
        for (size_t i = 0; i < characters.size(); ++i) {
          if (i == at) text += control;
          text += characters[i];
        }
        if (at == characters.size()) text += control;
        const std::string printable = printableText(text);
        EXPECT_EQ(printable.find(control), std::string::npos) << at;
        EXPECT_EQ(printable.size(), text.size() + (control.size() == 2 ? 4 : 3)) << at;
      }
    }
  }
}

/// printableText by its definition, slowly: a code point at a time, where a
/// code point is the shortest well-formed sequence at the place.
std::string printableByDefinition(std::string_view text) {
  std::string out;
  char escape[8];
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    if (byte >= 0x80) {
      for (size_t candidate = 2; candidate <= 4 && length == 0; ++candidate)
        if (i + candidate <= text.size() && isValidUtf8(text.substr(i, candidate)))
          length = candidate;
    }
    // A well-formed two-byte sequence led by 0xC2 with a second byte of at most 0x9F is a C1 code
    // point; its second byte is the value printed.
    if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u00%02x", static_cast<unsigned char>(text[i + 1]));
      out += escape;
    } else if (length > 0) {
      out += text.substr(i, length);
    } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
      length = 1;
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      length = 1;
      out += text[i];
    }
    i += length;
  }
  return out;
}

TEST(PrintableTextTest, AgreesWithTheDefinitionOnRandomBytes) {
  // Bytes that make up controls, well-formed and ill-formed sequences of
  // every length, and the boundaries of the second-byte ranges.
  const std::string alphabet =
      "a \t\x1b\x7f\x00\x0a\xc2\x80\x9b\x9f\xa0\xbf\xc3\xe0\xe2\xed\xef\xf0\xf4\x8e\xac\xff"s;
  // The fixed seed makes a failing text the same on every run. Lengths up to 64 bytes give several
  // 16-byte blocks plus a partial tail.
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), size(0, 64);
  for (int round = 0; round < 100000; ++round) {
    std::string text(size(random), ' ');
    for (char& byte : text) byte = alphabet[pick(random)];
    // ASSERT stops at the first mismatch and prints the offending text with its bytes escaped.
    ASSERT_EQ(printableText(text), printableByDefinition(text)) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace quillory

/*
 * Checks parseDecimalInteger against a table of accepted and refused texts. The table covers the
 * range edges, repeated minus signs, whitespace, other notations and non-ASCII digits. A second
 * test checks that only the characters inside the given view are read.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quillory {
namespace {

// One input text and the value it must give, with nullopt for a refused text.
struct DecimalCase {
  std::string text;
  std::optional<int64_t> expected;
};

TEST(ParseDecimalIntegerTest, ReadsOnlyTheAcceptedForms) {
  // The int64_t limits, named for the range-edge rows.
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  // The embedded-NUL row is built with an explicit length so the NUL stays in the text and must
  // make it fail.
  const DecimalCase cases[] = {
      // Plain digits and the accepted signs.
      {"0", 0},
      {"7", 7},
      {"40", 40},
      {"+40", 40},
      {"-40", -40},
      {"-+40", -40},
      {"007", 7},
      {"-0", 0},
      {"+0", 0},
      {"-+0", 0},
      {"150", 150},
      {"00000000000000000000000000042", 42},
      // The edges of the signed 64-bit range.
      {"9223372036854775807", kMax},
      {"+9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"-+9223372036854775808", kMin},
      {"-0009223372036854775808", kMin},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      // Repeated minus signs read only before zeros.
      {"--0", 0},
      {"--00", 0},
      {"---+00", 0},
      {"--+0", 0},
      {"--5", std::nullopt},
      {"--05", std::nullopt},
      {"--", std::nullopt},
      {"--+", std::nullopt},
      {"--++0", std::nullopt},
      {"--0x", std::nullopt},
      // Everything else fails.
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-+", std::nullopt},
      {"+-1", std::nullopt},
      {"++1", std::nullopt},
      {"-++1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1 2", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"x", std::nullopt},
      {"40\r", std::nullopt},
      {"\xD9\xA3", std::nullopt},      // ARABIC-INDIC DIGIT THREE
      {"\xEF\xBC\x91", std::nullopt},  // FULLWIDTH DIGIT ONE
      {std::string("1\0", 2), std::nullopt},
  };
  for (const DecimalCase& c : cases) {
    // The text is streamed so that a failure names its case.
    EXPECT_EQ(parseDecimalInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(ParseDecimalIntegerTest, ReadsOnlyTheViewNotBeyondIt) {
  const std::string backing = "12345";
  // The view holds only "12" of "12345"; getting 12 shows the digits after the view's end are not
  // read.
  EXPECT_EQ(parseDecimalInteger(std::string_view(backing).substr(0, 2)), 12);
}

}  // namespace
}  // namespace quillory

/*
 * Tests describePlist through PreferencesDomain::describedEntries on the companion domain. Each
 * test runs twice, reading the domain once written as XML and once in the binary format, so every
 * expected description must come out the same from both. Entries arrive as key and description
 * pairs in stored order.
 */
#include "platform/plist_description.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/preferences.h"
#include "support/plist_samples.h"
#include "support/test_environment.h"

// The descriptions are read as "settings" reads them: from the companion's
// domain written as XML and in the binary format.

namespace quillory {
namespace {

using testing::CompanionDomainTest;
using testing::formatName;
using testing::kCompanion;
using testing::PlistValue;
using testing::toBinary;
using testing::writeBytes;
using testing::xmlPlist;

using Described = std::vector<std::pair<std::string, std::string>>;

class PlistDescriptionTest : public CompanionDomainTest {};

// ::testing::Bool() runs each test with false and with true, the parameter that binary() reads at
// the writes below, and formatName names the two instances.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PlistDescriptionTest, ::testing::Bool(), formatName);

TEST_P(PlistDescriptionTest, DescribesScalarValues) {
  std::string longData;
  // Forty bytes 0 to 39 is more than 32, so the description shows bytes 0x00 to 0x17 and then,
  // after " ... ", the last eight, 0x20 to 0x27.
  for (int i = 0; i < 40; ++i) longData.push_back(static_cast<char>(i));
  // INT64_MIN has its top bit set, but its XML text "-9223372036854775808" differs from the
  // unsigned reading 9223372036854775808, so it is printed signed; the real 3.0 comes out as "3",
  // its shortest form.
  writeCompanion({{"listFilePath", PlistValue::Text("/home/u/list.txt")},
                  {"itemNumberPosition", PlistValue::Boolean(true)},
                  {"off", PlistValue::Boolean(false)},
                  {"count", PlistValue::Integer(42)},
                  {"negative", PlistValue::Integer(-5)},
                  {"lowest", PlistValue::Integer(INT64_MIN)},
                  {"half", PlistValue::Real(1.5)},
                  {"whole", PlistValue::Real(3.0)},
                  {"tenth", PlistValue::Real(0.1)},
                  {"short", PlistValue::Data("\x01\x02\xAB")},
                  {"long", PlistValue::Data(longData)}});
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->describedEntries(),
            (Described{{"listFilePath", "/home/u/list.txt"},
                       {"itemNumberPosition", "1"},
                       {"off", "0"},
                       {"count", "42"},
                       {"negative", "-5"},
                       {"lowest", "-9223372036854775808"},
                       {"half", "1.5"},
                       {"whole", "3"},
                       {"tenth", "0.1"},
                       {"short", "{length = 3, bytes = 0x0102ab}"},
                       {"long",
                        "{length = 40, bytes = 0x000102030405060708090a0b0c0d0e0f1011121314151617"
                        " ... 2021222324252627}"}}));
}

// "far" and "early" lie beyond 32-bit seconds counted from 2001, and "last32" sits at the largest
// such count, so describeDate reads all three from the XML form; "huge" and "minusOne" share the
// same 64 bits and are told apart only by their XML text.
TEST_P(PlistDescriptionTest, DescribesDatesIntegersAndCollectionsInFull) {
  const std::string xml = xmlPlist(
      "<dict>\n"
      "<key>epoch</key><date>2001-01-01T00:00:00Z</date>\n"
      "<key>when</key><date>2024-03-05T14:07:09Z</date>\n"
      "<key>before</key><date>1999-12-31T23:59:59Z</date>\n"
      "<key>far</key><date>2100-01-01T12:30:45Z</date>\n"
      "<key>early</key><date>1900-06-01T00:00:01Z</date>\n"
      "<key>last32</key><date>2069-01-19T03:14:07Z</date>\n"
      "<key>huge</key><integer>18446744073709551615</integer>\n"
      "<key>top</key><integer>9223372036854775808</integer>\n"
      "<key>minusOne</key><integer>-1</integer>\n"
      "<key>lowest</key><integer>-9223372036854775808</integer>\n"
      "<key>list</key><array><string>a</string><integer>2</integer></array>\n"
      "<key>empty</key><array/>\n"
      "<key>nested</key><dict><key>inner</key><array><true/></array>"
      "<key>k</key><string>v</string></dict>\n"
      "</dict>");
  // The binary run writes this same list after converting it, so both formats carry identical
  // dates and integers.
  writeBytes(companionFile(), binary() ? toBinary(xml) : xml);
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  // Nested collections are indented four blanks a level, and an empty array has no item line, only
  // "(\n)".
  EXPECT_EQ(domain->describedEntries(),
            (Described{{"epoch", "2001-01-01 00:00:00 +0000"},
                       {"when", "2024-03-05 14:07:09 +0000"},
                       {"before", "1999-12-31 23:59:59 +0000"},
                       {"far", "2100-01-01 12:30:45 +0000"},
                       {"early", "1900-06-01 00:00:01 +0000"},
                       {"last32", "2069-01-19 03:14:07 +0000"},
                       {"huge", "18446744073709551615"},
                       {"top", "9223372036854775808"},
                       {"minusOne", "-1"},
                       {"lowest", "-9223372036854775808"},
                       {"list", "(\n    a,\n    2\n)"},
                       {"empty", "(\n)"},
                       {"nested", "{\n    inner = (\n        1\n    );\n    k = v;\n}"}}));
}

TEST_P(PlistDescriptionTest, DescribesControlCharactersInTextsAndNestedKeysEscaped) {
  // The entry keys stay as they are (the caller prints them); every text and
  // nested key inside a value is escaped, the describer's own line breaks and
  // indentation are not.
  const std::string xml = xmlPlist(
      "<dict>\n"
      "<key>title&#x1B;]0;x&#x7;</key><string>a&#x1B;[2J&#xD;b&#x9B;c\td</string>\n"
      "<key>list</key><array><string>&#x8;x</string><integer>2</integer></array>\n"
      "<key>nested</key><dict><key>k&#x1B;[31m</key><array><string>v&#x7F;</string></array>"
      "</dict>\n"
      "</dict>");
  writeBytes(companionFile(), binary() ? toBinary(xml) : xml);
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->describedEntries(),
            (Described{{"title\x1b]0;x\a", "a\\x1b[2J\\x0db\\u009bc\td"},
                       {"list", "(\n    \\x08x,\n    2\n)"},
                       {"nested", "{\n    k\\x1b[31m = (\n        v\\x7f\n    );\n}"}}));
}

}  // namespace
}  // namespace quillory

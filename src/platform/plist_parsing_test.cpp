#include "platform/plist_parsing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/preferences.h"
#include "support/plist_samples.h"

namespace quillory {
namespace {

using testing::toBinary;
using testing::xmlPlist;

// {"a": x} where x is `depth` nested arrays, the innermost holding true.
std::string nestedXmlArrays(int depth) {
  std::string body = "<dict><key>a</key>";
  for (int i = 0; i < depth; ++i) body += "<array>";
  body += "<true/>";
  for (int i = 0; i < depth; ++i) body += "</array>";
  return xmlPlist(body + "</dict>");
}

// {"a": an array of `count` true values}.
std::string wideXmlArray(size_t count) {
  std::string body = "<dict><key>a</key><array>";
  for (size_t i = 0; i < count; ++i) body += "<true/>";
  return xmlPlist(body + "</array></dict>");
}

TEST(PlistParsingTest, SurvivesDamagedBytes) {
  const std::string xml = xmlPlist(
      "<dict><key>listFilePath</key><string>/home/u/list.txt</string>"
      "<key>n</key><integer>1</integer><key>d</key><date>2020-01-01T00:00:00Z</date>"
      "<key>a</key><array><data>AAEC</data><real>1.5</real></array></dict>");
  const std::string binary = toBinary(xml);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const std::string& original : {xml, binary}) {
    // Every prefix, and copies with bytes overwritten, must parse or fail cleanly.
    for (size_t length = 0; length <= original.size(); ++length) {
      const std::optional<PreferencesDomain> domain =
          PreferencesDomain::fromBytes(original.substr(0, length));
      if (domain) {
        EXPECT_LE(domain->keys().size(), 4u);
      }
    }
    for (int round = 0; round < 2000; ++round) {
      std::string damaged = original;
      for (int k = 0; k < 3; ++k) damaged[next() % damaged.size()] = static_cast<char>(next());
      const std::optional<PreferencesDomain> domain = PreferencesDomain::fromBytes(damaged);
      if (domain) {
        EXPECT_EQ(domain->keys().size(), domain->describedEntries().size());
        for (const std::string& key : domain->keys()) domain->truth(key);
      }
    }
  }
}

TEST(PlistParsingTest, RefusesListsBeyondTheLimits) {
  EXPECT_EQ(PreferencesDomain::fromBytes(nestedXmlArrays(5000)), std::nullopt) << "nested too deep";
  EXPECT_TRUE(PreferencesDomain::fromBytes(nestedXmlArrays(20)).has_value());

  // At the limits and one beyond: true lies one level below the innermost
  // array; the dictionary and the array count as values too and, in the
  // binary format, the dictionary's key as well.
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  };
  const Case cases[] = {
      {"deepest", nestedXmlArrays(kMaxPlistDepth - 1), true},
      {"one level deeper", nestedXmlArrays(kMaxPlistDepth), false},
      {"deepest, binary", toBinary(nestedXmlArrays(kMaxPlistDepth - 1)), true},
      {"one level deeper, binary", toBinary(nestedXmlArrays(kMaxPlistDepth)), false},
      {"most values", wideXmlArray(kMaxPlistValues - 2), true},
      {"one value more", wideXmlArray(kMaxPlistValues - 1), false},
      {"most values, binary", toBinary(wideXmlArray(kMaxPlistValues - 3)), true},
      {"one value more, binary", toBinary(wideXmlArray(kMaxPlistValues - 2)), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parsePlistDictionary(c.bytes) != nullptr, c.accepted) << c.name;
}

}  // namespace
}  // namespace quillory

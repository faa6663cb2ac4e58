#include "platform/plist_parsing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preferences.h"
#include "support/plist_samples.h"

namespace quillory {
namespace {

using testing::repeated;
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

// {"a": x} where x is `depth` nested dictionaries, each holding the next under
// the key "k", the innermost holding true.
std::string nestedXmlDictionaries(int depth) {
  std::string body = "<dict><key>a</key>";
  for (int i = 0; i < depth; ++i) body += "<dict><key>k</key>";
  body += "<true/>";
  for (int i = 0; i < depth; ++i) body += "</dict>";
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
  for (const Case& c : cases) {
    bool beyondLimits = false;
    EXPECT_EQ(parsePlistDictionary(c.bytes, &beyondLimits) != nullptr, c.accepted) << c.name;
    EXPECT_EQ(beyondLimits, !c.accepted) << c.name;
  }
}

TEST(PlistParsingTest, RefusesDeepXmlBeforeLibplistReadsIt) {
  // libplist frees a tree recursively, a stack frame a level: at 200,000
  // levels that overflowed the stack, whether the list parsed or not (an
  // unclosed one fails, and what it made is freed too).
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::string plistStart = xmlPlist("").substr(0, xmlPlist("").find("\n</plist>"));
  std::vector<Case> cases;
  for (const int depth : {200000, 500000}) {
    const std::string levels = std::to_string(depth);
    cases.push_back({"arrays, " + levels, nestedXmlArrays(depth)});
    cases.push_back({"dictionaries, " + levels, nestedXmlDictionaries(depth)});
    cases.push_back({"unclosed arrays, " + levels, plistStart + repeated("<array>", depth)});
    cases.push_back({"unclosed dictionaries, " + levels,
                     plistStart + "<dict>" + repeated("<key>k</key><dict>", depth)});
    cases.push_back(
        {"arrays after a byte-order mark, " + levels, "\xEF\xBB\xBF" + nestedXmlArrays(depth)});
  }
  for (const Case& c : cases) {
    bool beyondLimits = false;
    EXPECT_EQ(parsePlistDictionary(c.bytes, &beyondLimits), nullptr) << c.name;
    EXPECT_TRUE(beyondLimits) << c.name;
    EXPECT_EQ(PreferencesDomain::fromBytes(c.bytes), std::nullopt) << c.name;
  }
}

TEST(PlistParsingTest, ReadsTheShortestLists) {
  struct Case {
    const char* name;
    std::string bytes;
    bool dictionary;
  };
  const Case cases[] = {
      {"an empty dictionary, 7 bytes", "<dict/>", true},
      {"after a byte-order mark", "\xEF\xBB\xBF<dict/>", true},
      {"with its end tag", "<dict></dict>", true},
      {"unclosed", "<dict>", false},
      {"an array", "<array/>", false},
      {"nothing", "", false},
      {"a byte-order mark alone", "\xEF\xBB\xBF", false},
  };
  for (const Case& c : cases) {
    bool beyondLimits = true;
    EXPECT_EQ(parsePlistDictionary(c.bytes, &beyondLimits) != nullptr, c.dictionary) << c.name;
    EXPECT_FALSE(beyondLimits) << c.name;
  }
}

TEST(PlistParsingTest, ReadsAnXmlListAfterAByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string xml = xmlPlist(
      "<dict><key>listFilePath</key><string>/home/u/list.txt</string>"
      "<key>itemNumberPosition</key><true/></dict>");
  const std::optional<PreferencesDomain> plain = PreferencesDomain::fromBytes(xml);
  const std::optional<PreferencesDomain> marked = PreferencesDomain::fromBytes(bom + xml);
  ASSERT_TRUE(plain.has_value());
  ASSERT_TRUE(marked.has_value());
  EXPECT_EQ(marked->describedEntries(), plain->describedEntries());
  EXPECT_EQ(marked->text("listFilePath"), "/home/u/list.txt");
  EXPECT_EQ(marked->truth("itemNumberPosition"), true);

  // Read as it would be without the mark, at the limits too.
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"deepest", nestedXmlArrays(kMaxPlistDepth - 1)},
      {"one level deeper", nestedXmlArrays(kMaxPlistDepth)},
      {"seven bytes", "<dict/>"},
      {"eight bytes", "<dict/> "},
      {"array", xmlPlist("<array/>")},
      {"nothing after the mark", ""},
  };
  for (const Case& c : cases) {
    bool plainBeyond = false, markedBeyond = false;
    EXPECT_EQ(parsePlistDictionary(bom + c.bytes, &markedBeyond) != nullptr,
              parsePlistDictionary(c.bytes, &plainBeyond) != nullptr)
        << c.name;
    EXPECT_EQ(markedBeyond, plainBeyond) << c.name;
  }
  // The mark belongs to XML alone, and only one is passed over.
  EXPECT_EQ(parsePlistDictionary(bom + toBinary(xml)), nullptr);
  EXPECT_EQ(parsePlistDictionary(bom + bom + xml), nullptr);
}

}  // namespace
}  // namespace quillory

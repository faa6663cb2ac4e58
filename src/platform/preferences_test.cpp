#include "platform/preferences.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::PlistValue;
using testing::readBytes;
using testing::ScopedEnv;
using testing::TempHome;
using testing::writeBytes;
using testing::writePlist;

using Entries = std::vector<std::pair<std::string, PlistValue>>;
using Described = std::vector<std::pair<std::string, std::string>>;

constexpr char kCompanion[] = "com.quillory.Quillory";

std::string xmlPlist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

// The same property list in the binary format.
std::string toBinary(const std::string& xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  EXPECT_NE(root, nullptr);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string binary(bytes, length);
  plist_to_bin_free(bytes);
  plist_free(root);
  return binary;
}

bool isBinaryPlist(const std::string& bytes) { return bytes.rfind("bplist00", 0) == 0; }

class PreferencesTest : public ::testing::TestWithParam<bool> {
 protected:
  bool binary() const { return GetParam(); }
  std::string companionFile() const { return home_.configHome() + "/" + kCompanion + ".plist"; }
  std::string ownFile() const { return home_.configHome() + "/quillorycl.plist"; }
  void writeCompanion(const Entries& entries) { writePlist(companionFile(), entries, binary()); }

  TempHome home_;
};

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PreferencesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Binary" : "Xml";
                         });

TEST_P(PreferencesTest, KeysKeepTheFileOrder) {
  writeCompanion({{"zeta", PlistValue::Integer(1)},
                  {"listFilePath", PlistValue::Text("/home/u/list.txt")},
                  {"alpha", PlistValue::Boolean(true)},
                  {"mike", PlistValue::Real(0.5)},
                  {"bravo", PlistValue::Text("b")}});
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->keys(),
            (std::vector<std::string>{"zeta", "listFilePath", "alpha", "mike", "bravo"}));
}

TEST_P(PreferencesTest, TextOnlyForTextValues) {
  writeCompanion({{"listFilePath", PlistValue::Text("/home/u/My Tasks/caf\xC3\xA9.txt")},
                  {"empty", PlistValue::Text("")},
                  {"number", PlistValue::Integer(7)},
                  {"flag", PlistValue::Boolean(true)},
                  {"data", PlistValue::Data("abc")}});
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->text("listFilePath"), "/home/u/My Tasks/caf\xC3\xA9.txt");
  EXPECT_EQ(domain->text("empty"), "");
  EXPECT_EQ(domain->text("number"), std::nullopt);
  EXPECT_EQ(domain->text("flag"), std::nullopt);
  EXPECT_EQ(domain->text("data"), std::nullopt);
  EXPECT_EQ(domain->text("missing"), std::nullopt);
}

TEST_P(PreferencesTest, TruthOfNumbers) {
  struct Case {
    const char* key;
    PlistValue value;
    std::optional<bool> expected;
  };
  const std::vector<Case> cases = {
      {"true", PlistValue::Boolean(true), true},
      {"false", PlistValue::Boolean(false), false},
      {"zero", PlistValue::Integer(0), false},
      {"one", PlistValue::Integer(1), true},
      {"two", PlistValue::Integer(2), true},
      {"minusOne", PlistValue::Integer(-1), true},
      {"realZero", PlistValue::Real(0.0), false},
      {"realHalf", PlistValue::Real(0.5), true},
      {"textYes", PlistValue::Text("YES"), std::nullopt},
      {"textOne", PlistValue::Text("1"), std::nullopt},
      {"data", PlistValue::Data(std::string(1, '\1')), std::nullopt},
  };
  Entries entries;
  for (const Case& c : cases) entries.emplace_back(c.key, c.value);
  writeCompanion(entries);
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  for (const Case& c : cases) EXPECT_EQ(domain->truth(c.key), c.expected) << c.key;
  EXPECT_EQ(domain->truth("missing"), std::nullopt);
}

TEST_P(PreferencesTest, DescribesScalarValues) {
  std::string longData;
  for (int i = 0; i < 40; ++i) longData.push_back(static_cast<char>(i));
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

TEST_P(PreferencesTest, DescribesDatesIntegersAndCollectionsInFull) {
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
  writeBytes(companionFile(), binary() ? toBinary(xml) : xml);
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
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

TEST_P(PreferencesTest, DescribesControlCharactersInTextsAndNestedKeysEscaped) {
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

TEST_P(PreferencesTest, ReadsAfreshAtEveryCall) {
  writeCompanion({{"itemNumberPosition", PlistValue::Boolean(false)}});
  const std::optional<PreferencesDomain> first = PreferencesDomain::read(kCompanion);
  writeCompanion({{"itemNumberPosition", PlistValue::Boolean(true)}});
  const std::optional<PreferencesDomain> second = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(first->truth("itemNumberPosition"), false);
  EXPECT_EQ(second->truth("itemNumberPosition"), true);
}

TEST_P(PreferencesTest, RemovesOnlyTheListedKeysAndKeepsTheFormat) {
  writePlist(ownFile(),
             {{"listFilePath", PlistValue::Text("/x")},
              {"keep", PlistValue::Integer(3)},
              {"itemNumberPosition", PlistValue::Boolean(true)},
              {"last", PlistValue::Text("z")}},
             binary());
  writeCompanion({{"listFilePath", PlistValue::Text("/x")},
                  {"itemNumberPosition", PlistValue::Boolean(true)}});
  const std::string companionBefore = readBytes(companionFile());

  EXPECT_TRUE(removeKeysFromOwnDefaults({"listFilePath", "itemNumberPosition", "absent"}));

  const std::string own = readBytes(ownFile());
  EXPECT_EQ(isBinaryPlist(own), binary());
  const std::optional<PreferencesDomain> rewritten = PreferencesDomain::fromBytes(own);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->keys(), (std::vector<std::string>{"keep", "last"}));
  EXPECT_EQ(rewritten->describedEntries(), (Described{{"keep", "3"}, {"last", "z"}}));
  EXPECT_EQ(readBytes(companionFile()), companionBefore);
}

TEST_P(PreferencesTest, RemovingAbsentKeysLeavesTheFileAlone) {
  writePlist(ownFile(), {{"keep", PlistValue::Integer(3)}}, binary());
  const std::string before = readBytes(ownFile());
  ASSERT_EQ(::chmod(ownFile().c_str(), 0400), 0);  // a rewrite would replace this mode
  EXPECT_TRUE(removeKeysFromOwnDefaults({"absent"}));
  EXPECT_TRUE(removeKeysFromOwnDefaults({}));
  EXPECT_EQ(readBytes(ownFile()), before);
  struct stat info;
  ASSERT_EQ(::stat(ownFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0400u);
}

TEST(PreferencesDomainTest, MissingOrUnsuitableFilesGiveNothing) {
  TempHome home;
  const std::string path = home.configHome() + "/" + kCompanion + ".plist";
  EXPECT_EQ(PreferencesDomain::read(kCompanion), std::nullopt);  // missing

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"plain text", "listFilePath = /home/u/list.txt"},
      {"array root", xmlPlist("<array><string>a</string></array>")},
      {"text root", xmlPlist("<string>a</string>")},
      {"binary array root", toBinary(xmlPlist("<array><integer>1</integer></array>"))},
      {"cut-off XML", xmlPlist("<dict><key>a</key><string>b</string></dict>").substr(0, 150)},
      {"binary header alone", "bplist00"},
  };
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    EXPECT_EQ(PreferencesDomain::read(kCompanion), std::nullopt) << c.name;
    EXPECT_EQ(PreferencesDomain::fromBytes(c.bytes), std::nullopt) << c.name;
  }
  // A folder where the file would be.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_EQ(PreferencesDomain::read(kCompanion), std::nullopt);
  std::filesystem::remove(path);

  writePlist(path, {{"a", PlistValue::Text("b")}});
  EXPECT_TRUE(PreferencesDomain::read(kCompanion).has_value());
  ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_EQ(PreferencesDomain::read(kCompanion), std::nullopt);
}

TEST(PreferencesDomainTest, EmptyDictionaryIsADomainWithoutEntries) {
  for (const std::string& bytes : {xmlPlist("<dict/>"), toBinary(xmlPlist("<dict/>"))}) {
    const std::optional<PreferencesDomain> domain = PreferencesDomain::fromBytes(bytes);
    ASSERT_TRUE(domain.has_value());
    EXPECT_TRUE(domain->keys().empty());
    EXPECT_TRUE(domain->describedEntries().empty());
  }
}

TEST(PreferencesDomainTest, SurvivesDamagedBytes) {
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

TEST(PreferencesDomainTest, AKeyHoldingANulCharacterIsPassedOver) {
  // A binary property list whose dictionary has the UTF-16 key "a", U+0000,
  // "b" (true) and the key "k" (text "v"). libplist aborts when such a key is
  // read; the entry is left out and the others are read.
  const std::string binary(
      "bplist00\xd2\x01\x02\x03\x04\x63\x00"
      "a\x00\x00\x00"
      "b\x51k\x09\x51v\x08\x0d\x14\x16\x17"
      "\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x19",
      62);
  const std::optional<PreferencesDomain> domain = PreferencesDomain::fromBytes(binary);
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->keys(), std::vector<std::string>{"k"});
  EXPECT_EQ(domain->describedEntries(), (Described{{"k", "v"}}));
  EXPECT_EQ(domain->text("k"), "v");
}

// A binary property list of `objects` (encoded with one-byte references) whose
// top object is the first.
std::string binaryPlist(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::vector<size_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(out.size());
    out += object;
  }
  const size_t table = out.size();
  for (size_t offset : offsets) {
    out.push_back(static_cast<char>(offset >> 8));
    out.push_back(static_cast<char>(offset & 0xFF));
  }
  std::string trailer(6, '\0');
  trailer += '\x02';  // offset size
  trailer += '\x01';  // reference size
  for (uint64_t value : {uint64_t{objects.size()}, uint64_t{0}, uint64_t{table}})
    for (int shift = 56; shift >= 0; shift -= 8)
      trailer.push_back(static_cast<char>(value >> shift));
  return out + trailer;
}

// {"a": x} where x is `depth` nested arrays, each holding the next one twice
// (by reference) and the innermost holding true twice.
std::string sharedArrays(int depth) {
  std::vector<std::string> objects = {std::string("\xD1\x01\x02", 3),
                                      "\x51"
                                      "a"};
  for (int level = 0; level < depth; ++level) {
    const char next = static_cast<char>(objects.size() + 1);
    objects.push_back(std::string("\xA2") + next + next);
  }
  objects.push_back("\x09");
  return binaryPlist(objects);
}

std::string nestedXmlArrays(int depth) {
  std::string body = "<dict><key>a</key>";
  for (int i = 0; i < depth; ++i) body += "<array>";
  body += "<true/>";
  for (int i = 0; i < depth; ++i) body += "</array>";
  return xmlPlist(body + "</dict>");
}

TEST(PreferencesDomainTest, SharedObjectsAreReadAtEveryReference) {
  // Two keys referring to one text object, as uniquing writers store them.
  const std::optional<PreferencesDomain> uniqued =
      PreferencesDomain::fromBytes(binaryPlist({std::string("\xD2\x01\x02\x03\x03", 5),
                                                "\x51"
                                                "a",
                                                "\x51"
                                                "b",
                                                "\x51"
                                                "v"}));
  ASSERT_TRUE(uniqued.has_value());
  EXPECT_EQ(uniqued->describedEntries(), (Described{{"a", "v"}, {"b", "v"}}));

  const std::optional<PreferencesDomain> nested = PreferencesDomain::fromBytes(sharedArrays(2));
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->describedEntries(), (Described{{"a",
                                                    "(\n    (\n        1,\n        1\n    ),\n"
                                                    "    (\n        1,\n        1\n    )\n)"}}));
}

TEST(PreferencesDomainTest, RefusesPropertyListsThatWouldExpandWithoutBound) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      // A few hundred bytes that would expand to 2^40 values.
      {"shared nesting, deep", sharedArrays(40)},
      {"shared nesting, a million values", sharedArrays(20)},
      {"array holding itself", binaryPlist({std::string("\xD1\x01\x02", 3),
                                            "\x51"
                                            "a",
                                            std::string("\xA1\x02", 2)})},
      {"reference past the objects", binaryPlist({std::string("\xD1\x01\x07", 3),
                                                  "\x51"
                                                  "a"})},
      {"nested too deep", nestedXmlArrays(5000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferencesDomain::fromBytes(c.bytes), std::nullopt) << c.name;
  }
  EXPECT_TRUE(PreferencesDomain::fromBytes(nestedXmlArrays(20)).has_value());
}

TEST(RemoveKeysFromOwnDefaultsTest, NothingToDoWithoutADictionaryFile) {
  TempHome home;
  const std::string own = home.configHome() + "/quillorycl.plist";
  EXPECT_TRUE(removeKeysFromOwnDefaults({"listFilePath"}));
  EXPECT_FALSE(::access(own.c_str(), F_OK) == 0);

  const std::string array = xmlPlist("<array><string>listFilePath</string></array>");
  writeBytes(own, array);
  EXPECT_TRUE(removeKeysFromOwnDefaults({"listFilePath"}));
  EXPECT_EQ(readBytes(own), array);

  ScopedEnv noConfig("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_TRUE(removeKeysFromOwnDefaults({"listFilePath"}));
}

TEST(RemoveKeysFromOwnDefaultsTest, FailedRewriteReportsFalse) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  TempHome home;
  const std::string own = home.configHome() + "/quillorycl.plist";
  writePlist(own, {{"listFilePath", PlistValue::Text("/x")}});
  const std::string before = readBytes(own);
  ASSERT_EQ(::chmod(home.configHome().c_str(), 0500), 0);
  EXPECT_FALSE(removeKeysFromOwnDefaults({"listFilePath"}));
  ASSERT_EQ(::chmod(home.configHome().c_str(), 0700), 0);
  EXPECT_EQ(readBytes(own), before);
}

}  // namespace
}  // namespace quillory

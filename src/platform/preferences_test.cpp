/*
 * Exercises PreferencesDomain and removeKeysFromDomain against property-list files written under a
 * temporary home. The parameterized tests run once with XML files and once with binary ones: they
 * write the companion domain through the fixture and the removal target under kOwnDefaults, then
 * read the results back through the domain's accessors. The plain tests set up their own TempHome
 * and cover files that are missing, unsuitable, unreadable, nested too deep or impossible to
 * rewrite. Whenever a removal is refused or has nothing to do, they check that the file's bytes,
 * and in one case its mode, are left unchanged.
 */
#include "platform/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/plist_samples.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::CompanionDomainTest;
using testing::formatName;
using testing::kCompanion;
using testing::PlistValue;
using testing::readBytes;
using testing::ScopedEnv;
using testing::TempHome;
using testing::toBinary;
using testing::writeBytes;
using testing::writePlist;
using testing::xmlPlist;

using Entries = std::vector<std::pair<std::string, PlistValue>>;
using Described = std::vector<std::pair<std::string, std::string>>;

// The domain the removal tests rewrite: not the tool's own name, so that a file
// name fixed in the code instead of the caller's shows.
constexpr char kOwnDefaults[] = "own.defaults";

// A binary property list starts with the eight bytes "bplist00"; rfind with position 0 matches
// only at the start, so this is a prefix test that never scans the rest of the file.
bool isBinaryPlist(const std::string& bytes) { return bytes.rfind("bplist00", 0) == 0; }

// Adds the path of the removal target to the companion fixture; the tests also use that fixture's
// home_, writeCompanion, companionFile and binary().
class PreferencesTest : public CompanionDomainTest {
 protected:
  // Built the same way as the header's `<config home>/<name>.plist`, so a rewrite that went to any
  // other path would leave this file's bytes unchanged and fail the checks.
  std::string ownFile() const { return home_.configHome() + "/" + kOwnDefaults + ".plist"; }
};

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, PreferencesTest, ::testing::Bool(), formatName);

TEST_P(PreferencesTest, KeysKeepTheFileOrder) {
  // The keys are deliberately out of alphabetical order, so a domain that sorted them, or handed
  // them back in hash order, would fail the comparison below.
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
  // The UTF-8 "é" comes back byte for byte: text() returns the stored string, not its printable
  // form.
  writeCompanion({{"listFilePath", PlistValue::Text("/home/u/My Tasks/caf\xC3\xA9.txt")},
                  {"empty", PlistValue::Text("")},
                  {"number", PlistValue::Integer(7)},
                  {"flag", PlistValue::Boolean(true)},
                  {"data", PlistValue::Data("abc")}});
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(kCompanion);
  ASSERT_TRUE(domain.has_value());
  EXPECT_EQ(domain->text("listFilePath"), "/home/u/My Tasks/caf\xC3\xA9.txt");
  EXPECT_EQ(domain->text("empty"), "");
  // A number, a boolean and data are all "not a text", so each of them gives nullopt, the same as
  // a missing key.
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
  // The number cases show that any non-zero value counts as true, -1 and 0.5 included. The text
  // and data cases give nullopt even when they read like a truth value, such as "YES" or "1".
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
  // Streaming c.key labels a failure with the case's key.
  for (const Case& c : cases) EXPECT_EQ(domain->truth(c.key), c.expected) << c.key;
  EXPECT_EQ(domain->truth("missing"), std::nullopt);
}

TEST_P(PreferencesTest, ReadsAfreshAtEveryCall) {
  writeCompanion({{"itemNumberPosition", PlistValue::Boolean(false)}});
  // The file is written again between the two reads. The first domain still answers false
  // afterwards, which shows that each read takes its own snapshot and a domain does not follow
  // later changes to the file.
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
  // The companion domain holds the same keys. Its bytes are compared after the removal, so a
  // removal that reached past the named domain shows up.
  writeCompanion({{"listFilePath", PlistValue::Text("/x")},
                  {"itemNumberPosition", PlistValue::Boolean(true)}});
  const std::string companionBefore = readBytes(companionFile());

  // "absent" is in no file; listing it must neither fail the call nor stop the other two keys from
  // going.
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {"listFilePath", "itemNumberPosition", "absent"}));

  const std::string own = readBytes(ownFile());
  // The rewrite keeps the original format: binary runs must still start with "bplist00", and XML
  // runs must not.
  EXPECT_EQ(isBinaryPlist(own), binary());
  const std::optional<PreferencesDomain> rewritten = PreferencesDomain::fromBytes(own);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->keys(), (std::vector<std::string>{"keep", "last"}));
  // The surviving entries keep their order and values; the integer 3 is described as "3" and the
  // text "z" as itself.
  EXPECT_EQ(rewritten->describedEntries(), (Described{{"keep", "3"}, {"last", "z"}}));
  EXPECT_EQ(readBytes(companionFile()), companionBefore);
}

TEST_P(PreferencesTest, RemovingAbsentKeysLeavesTheFileAlone) {
  writePlist(ownFile(), {{"keep", PlistValue::Integer(3)}}, binary());
  const std::string before = readBytes(ownFile());
  ASSERT_EQ(::chmod(ownFile().c_str(), 0400), 0);  // a rewrite would replace this mode
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {"absent"}));
  // An empty key list is also a removal with nothing to do, so it too returns true without
  // touching the file.
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {}));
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
  // Each unsuitable content is written to the domain's file and also passed straight to fromBytes;
  // both paths must refuse it.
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
  // A directory at the file's path is no regular file, so read gives nullopt rather than failing
  // some other way.
  std::filesystem::create_directory(path);
  EXPECT_EQ(PreferencesDomain::read(kCompanion), std::nullopt);
  std::filesystem::remove(path);

  // A proper dictionary at the same path then reads. This shows the earlier nullopts came from the
  // contents, not from the path.
  writePlist(path, {{"a", PlistValue::Text("b")}});
  EXPECT_TRUE(PreferencesDomain::read(kCompanion).has_value());
}

TEST(PreferencesDomainTest, EmptyDictionaryIsADomainWithoutEntries) {
  // An empty dictionary, in either format, still gives a domain; only a root that is not a
  // dictionary is refused.
  for (const std::string& bytes : {xmlPlist("<dict/>"), toBinary(xmlPlist("<dict/>"))}) {
    const std::optional<PreferencesDomain> domain = PreferencesDomain::fromBytes(bytes);
    ASSERT_TRUE(domain.has_value());
    EXPECT_TRUE(domain->keys().empty());
    EXPECT_TRUE(domain->describedEntries().empty());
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
  // Only "k" survives: the entry whose key holds the NUL is dropped without costing the rest of
  // the dictionary.
  EXPECT_EQ(domain->keys(), std::vector<std::string>{"k"});
  EXPECT_EQ(domain->describedEntries(), (Described{{"k", "v"}}));
  EXPECT_EQ(domain->text("k"), "v");
}

TEST(RemoveKeysFromDomainTest, NothingToDoWithoutADictionaryFile) {
  TempHome home;
  const std::string own = home.configHome() + "/" + kOwnDefaults + ".plist";
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  // With no file present, removal returns true and creates no file.
  EXPECT_FALSE(::access(own.c_str(), F_OK) == 0);

  const std::string array = xmlPlist("<array><string>listFilePath</string></array>");
  writeBytes(own, array);
  // A root that is not a dictionary is left byte for byte, even though it contains the listed
  // word.
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  EXPECT_EQ(readBytes(own), array);
}

TEST(RemoveKeysFromDomainTest, NothingToDoWhenNothingIsThere) {
  TempHome home;
  std::filesystem::create_directories(home.configHome());
  const std::string own = home.configHome() + "/" + kOwnDefaults + ".plist";
  // A dangling symbolic link is treated as a missing file, giving true.
  std::filesystem::create_symlink(home.file("missing.plist"), own);  // dangling
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  // XDG_CONFIG_HOME now names a regular file, so the domain's path beneath it cannot exist;
  // removal still reports true.
  ScopedEnv configIsAFile("XDG_CONFIG_HOME", home.file("file"));
  writeBytes(home.file("file"), "");
  EXPECT_TRUE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
}

TEST(RemoveKeysFromDomainTest, AFileThatCannotBeReadReportsFalse) {
  TempHome home;
  std::filesystem::create_directories(home.configHome());
  const std::string own = home.configHome() + "/" + kOwnDefaults + ".plist";

  // A folder in the file's place.
  std::filesystem::create_directory(own);
  // A directory in the file's place exists but cannot be read as a file, so removal reports false.
  EXPECT_FALSE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  std::filesystem::remove(own);

  // A file its user may not read; root may read any, so then another user
  // tries.
  writePlist(own, {{"listFilePath", PlistValue::Text("/x")}});
  const std::string before = readBytes(own);
  ASSERT_EQ(::chmod(own.c_str(), 0), 0);
  // For root, the home and config directories are opened to others with 0755, so only the file's
  // mode 0 blocks the other user's read.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(home.home().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(home.configHome().c_str(), 0755), 0);
    EXPECT_EQ(
        testing::runInChildAs({65534, 65534, {}},
                              [] { return removeKeysFromDomain(kOwnDefaults, {"listFilePath"}); }),
        false);
  } else {
    EXPECT_FALSE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  }
  ASSERT_EQ(::chmod(own.c_str(), 0644), 0);
  EXPECT_EQ(readBytes(own), before);

  // A property list beyond the limits: libplist might read the keys in it.
  std::string deep = "<dict><key>listFilePath</key><string>/x</string><key>a</key>";
  // 200,000 nested arrays go far past fromBytes' depth limit of 100, so the file is refused,
  // although the key at its top is readable.
  for (int i = 0; i < 200000; ++i) deep += "<array>";
  deep = xmlPlist(deep);
  writeBytes(own, deep);
  EXPECT_FALSE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  // EXPECT_TRUE on a plain comparison keeps a failure from printing the whole nested document.
  EXPECT_TRUE(readBytes(own) == deep);
}

TEST(RemoveKeysFromDomainTest, FailedRewriteReportsFalse) {
  // Root ignores directory permission bits, so the read-only directory below would not make the
  // rewrite fail.
  if (::geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
  TempHome home;
  const std::string own = home.configHome() + "/" + kOwnDefaults + ".plist";
  writePlist(own, {{"listFilePath", PlistValue::Text("/x")}});
  const std::string before = readBytes(own);
  // Mode 0500 leaves the directory readable and searchable but not writable. The file still reads,
  // but no entry in the directory can be created or replaced, so the rewrite that removing
  // listFilePath needs fails.
  ASSERT_EQ(::chmod(home.configHome().c_str(), 0500), 0);
  EXPECT_FALSE(removeKeysFromDomain(kOwnDefaults, {"listFilePath"}));
  ASSERT_EQ(::chmod(home.configHome().c_str(), 0700), 0);
  EXPECT_EQ(readBytes(own), before);
}

}  // namespace
}  // namespace quillory

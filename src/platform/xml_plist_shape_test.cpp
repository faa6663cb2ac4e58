/*
 * Checks xmlPlistWithinDepth against libplist's own XML reader. libplistXmlDepth's result is taken
 * here as the depth libplist reached, and nullopt as a list it did not read. Hand-written cases
 * pin down how the scanner treats each kind of token at a limit of 3. A seeded random run then
 * builds lists from awkward pieces and requires the scan's count to lie between libplist's depth
 * and one more. A last test feeds inputs cut off mid-token, each of which must pass.
 */
#include "platform/xml_plist_shape.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/plist_depth.h"
#include "support/plist_samples.h"

namespace quillory {
namespace {

using testing::libplistXmlDepth;
using testing::repeated;
using testing::xmlPlist;

/// `count` arrays, each in the one before: the innermost lies count - 1
/// levels below the first.
std::string arrays(int count, const std::string& inside = "") {
  // For example, arrays(3) is three nested arrays: the top one at level 0 and the innermost at
  // level 2.
  return repeated("<array>", count) + inside + repeated("</array>", count);
}

TEST(XmlPlistShapeTest, OrdinaryPreferencesPass) {
  const std::string ordinary =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n"
      "<!-- written by hand -->\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "\t<key>listFilePath</key>\n\t<string>/home/u/a &amp; b &lt;list&gt;.txt</string>\n"
      "\t<key>itemNumberPosition</key>\n\t<true/>\n"
      "\t<key>off</key> <false />\n"
      "\t<key>n</key> <integer>-5</integer> <key>r</key> <real>1.5</real>\n"
      "\t<key>d</key> <date>2020-01-02T00:00:00Z</date>\n"
      "\t<key>b</key> <data>\n\tAAE=\n\t</data>\n"
      "\t<key>e</key> <string/> <key>a</key> <array/> <key>k</key> <dict/>\n"
      "\t<key>nested</key> <dict> <key>z</key> <array> <string>x</string> </array> </dict>\n"
      "</dict>\n"
      "</plist>\n";
  // The string "x" inside the nested dict and array lies 3 levels below the top dict. With a limit
  // of 2, that value meets parentDepth_ 3 > 2 and gives TooDeep.
  ASSERT_EQ(libplistXmlDepth(ordinary), 3);
  EXPECT_TRUE(xmlPlistWithinDepth(ordinary, 3));
  EXPECT_FALSE(xmlPlistWithinDepth(ordinary, 2));
  // A lone empty dict is the top value with nothing below it, so even a limit of 0 passes.
  EXPECT_TRUE(xmlPlistWithinDepth(xmlPlist("<dict/>"), 0));
}

TEST(XmlPlistShapeTest, ReadsTheTokensAsLibplistDoes) {
  constexpr int kLimit = 3;
  // arrays(5) puts its innermost array at level 4. That array meets parentDepth_ 4 > 3, so it
  // fails against kLimit.
  const std::string deep = arrays(kLimit + 2);  // one level beyond
  // Built from a length and a byte, because a "\0" inside a literal would end the C string there.
  const std::string nul(1, '\0');
  struct Case {
    const char* name;
    std::string xml;
    bool within;
  };
  // "A key counts at its value's level": the dict lies at level 3, and its key is checked against
  // parentDepth_ 4, so the list fails even though the key holds no value of its own.
  const Case cases[] = {
      // The limit itself.
      {"innermost array at the limit", xmlPlist(arrays(kLimit + 1)), true},
      {"innermost array one beyond", xmlPlist(deep), false},
      {"value at the limit", xmlPlist(arrays(kLimit, "<true/>")), true},
      {"value one beyond", xmlPlist(arrays(kLimit + 1, "<true/>")), false},
      {"dictionaries at the limit",
       xmlPlist(repeated("<dict><key>k</key>", kLimit) + "<dict/>" + repeated("</dict>", kLimit)),
       true},
      {"dictionaries one beyond",
       xmlPlist(repeated("<dict><key>k</key>", kLimit + 1) + "<dict/>" +
                repeated("</dict>", kLimit + 1)),
       false},
      {"never closed", repeated("<array>", kLimit + 2), false},
      {"a key counts at its value's level", xmlPlist(arrays(kLimit, "<dict><key>k</key></dict>")),
       false},
      // Self-closing and empty elements open nothing.
      {"self-closing arrays", xmlPlist(arrays(kLimit, repeated("<array/><dict />", 4))), true},
      {"empty arrays in a row", xmlPlist(arrays(kLimit, repeated("<array></array>", 4))), true},
      {"a slash in a quoted attribute is no self-closing",
       xmlPlist(repeated("<array a=\"/>\">", kLimit + 2)), false},
      {"a slash after a blank is", xmlPlist(arrays(kLimit, repeated("<array />", 4))), true},
      // Comments.
      {"comment holding tags", xmlPlist("<!-- " + deep + " -->" + arrays(2)), true},
      {"a quote does not stretch a comment", "<!-- \" -->" + deep + "<!-- \" -->", false},
      {"a comment does not end at <!-->", "<!-->" + deep + "-->" + xmlPlist(arrays(2)), true},
      {"comment inside a value holding tags",
       xmlPlist("<dict><key>k</key><string>a<!-- </string>" + deep + " -->b</string></dict>"),
       true},
      {"comment inside a key holding tags",
       xmlPlist("<dict><key>a<!-- </key>" + deep + " --></key><true/></dict>"), true},
      // CDATA.
      {"CDATA holding tags",
       xmlPlist("<array><string><![CDATA[</string>" + deep + "]]></string></array>"), true},
      {"CDATA at the top is the end", xmlPlist("<![CDATA[ x ]]>" + deep), true},
      // Processing instructions and the DOCTYPE.
      {"processing instruction holding tags", "<?pi " + deep + " ?>" + xmlPlist(arrays(2)), true},
      {"a quoted ?> does not end one", "<?pi \"?>" + deep + "\" ?>" + xmlPlist(arrays(2)), true},
      {"a single quote is no quote", "<?pi '?>" + deep + "' ?>", false},
      {"<?> is a whole one", "<?>" + deep, false},
      {"internal subset holding tags",
       "<!DOCTYPE plist [ <!ENTITY e \"]>\"> " + deep + " ]>" + xmlPlist(arrays(2)), true},
      {"a quote in the subset's comment runs on",
       "<!DOCTYPE plist [ <!-- \" --> ]> " + deep + " \" ]>" + xmlPlist(arrays(2)), true},
      {"after the DOCTYPE", "<!DOCTYPE plist PUBLIC \"a>b\" \"c\">" + deep, false},
      // Attributes.
      {"a quoted > inside a tag", repeated("<array a=\">\">", kLimit + 2), false},
      {"a quoted < inside a tag", repeated("<array a=\"<\">", kLimit + 2), false},
      // NUL bytes end a tag name where libplist copies it.
      {"a tag name ending at a NUL byte", repeated("<array" + nul + "x>", kLimit + 2), false},
      {"closing tags ending at a NUL byte",
       repeated("<array>", 2) + repeated("</array" + nul + "y>", 2) + deep, true},
      {"a value's end tag with a NUL byte",
       xmlPlist(arrays(2, "<string" + nul + "ab>x</string" + nul + "cd >" + arrays(kLimit))),
       false},
      // Where libplist stops reading.
      {"after the top value", xmlPlist(arrays(2)) + deep, true},
      {"a second plist", "<plist><array/></plist><plist>" + deep + "</plist>", true},
      {"text between tags", "<array> x " + deep + "</array>", true},
      {"an unknown tag", "<array><other>" + deep + "</array>", true},
      {"a top value that is no container", "<string>a</string>" + deep, true},
      {"an empty top array takes what follows it",
       "<plist><array/></plist>" + repeated("<array>", kLimit + 1), false},
      {"a plist inside an array adds no level", arrays(kLimit, "<plist>" + arrays(1) + "</plist>"),
       true},
      {"nor hides what it holds", arrays(2, "<plist>" + arrays(kLimit) + "</plist>"), false},
  };
  for (const Case& c : cases) {
    // c.name is printed so that a failure points to its case.
    EXPECT_EQ(xmlPlistWithinDepth(c.xml, kLimit), c.within) << c.name;
    // Where libplist reads the list whole, it agrees.
    if (const std::optional<int> depth = libplistXmlDepth(c.xml)) {
      // The scan may say "beyond" where libplist stays within, but never "within" where libplist
      // went deeper than the limit.
      EXPECT_TRUE(*depth <= kLimit || !c.within) << c.name << ": libplist reads " << *depth;
    }
  }
}

TEST(XmlPlistShapeTest, NeverCountsLessThanLibplistReads) {
  // Lists made of pieces that libplist's reader treats in special ways; where
  // libplist reads one, the scan counts at least the depth libplist reached
  // and at most one level more (a dictionary key at its value's level).
  const std::string pieces[] = {
      "<array>",
      "</array>",
      "<dict>",
      "</dict>",
      "<key>k</key>",
      "<key>",
      "</key>",
      "<string>",
      "</string>",
      "<true/>",
      "<array/>",
      "<dict/>",
      "<array />",
      "<!--",
      "-->",
      "<![CDATA[",
      "]]>",
      "\"",
      "'",
      "<?",
      "?>",
      "<!DOCTYPE plist ",
      "[",
      "]>",
      ">",
      "<",
      "/>",
      " ",
      "\n",
      "<plist>",
      "</plist>",
      std::string(1, '\0'),
      "x",
      "<integer>1</integer>",
      "&amp;",
      "<array a=\">\">",
      "<array a=\"/>\">",
      "</",
      "<!",
      "<array>",
      "<dict>",
  };
  uint32_t seed = 2024;
  // A fixed seed makes every run build the same lists. The unsigned arithmetic wraps modulo 2^32,
  // and the shift drops the low bits, which repeat with short periods in such a generator.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int read = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string xml;
    // Each list has 1 to 40 pieces. "<array>" and "<dict>" are listed twice, so they are drawn
    // twice as often as the other pieces.
    const int count = 1 + static_cast<int>(next() % 40);
    for (int i = 0; i < count; ++i) xml += pieces[next() % std::size(pieces)];
    const std::optional<int> depth = libplistXmlDepth(xml);
    // Only lists that libplist reads test the bound. The rest are skipped.
    if (!depth) continue;
    ++read;
    if (*depth > 0) {
      // The scan never counts less than libplist reached. A depth of 0 has no lower limit to test.
      EXPECT_FALSE(xmlPlistWithinDepth(xml, *depth - 1)) << ::testing::PrintToString(xml);
    }
    // The scan counts at most one level more, that of a dictionary key.
    EXPECT_TRUE(xmlPlistWithinDepth(xml, *depth + 1)) << ::testing::PrintToString(xml);
  }
  // Ensures the bound was checked on enough lists that libplist actually reads.
  EXPECT_GT(read, 1000);
}

TEST(XmlPlistShapeTest, AnyBytesAreSafe) {
  for (const std::string& bytes :
       {std::string(), std::string("<"), std::string("<!"), std::string("<!-"),
        std::string("<!DOCTYPE"), std::string("<!DOCTYPE ["), std::string("<?"),
        std::string("<array"), std::string("<array a=\""), std::string("<array><string>"),
        std::string("<array><string><!"), std::string("<array><string><![CDATA"),
        std::string("<array><string></"), std::string("<array><string></string")}) {
    // Each input ends mid-token, where a bound check returns Step::End. End counts as within, so
    // every one gives true.
    EXPECT_TRUE(xmlPlistWithinDepth(bytes, 1)) << bytes;
  }
}

}  // namespace
}  // namespace quillory

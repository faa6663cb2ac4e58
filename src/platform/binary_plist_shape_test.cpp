#include "platform/binary_plist_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/preferences.h"

namespace quillory {
namespace {

using Described = std::vector<std::pair<std::string, std::string>>;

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

TEST(BinaryPlistShapeTest, CountsSharedObjectsAtEveryReferenceUpToTheLimits) {
  // Six objects; copied at every reference, 17 values (the key "a" among
  // them), with true 4 levels below the top dictionary.
  const std::string bytes = sharedArrays(3);
  EXPECT_TRUE(binaryPlistWithinLimits(bytes, 4, 17));
  EXPECT_FALSE(binaryPlistWithinLimits(bytes, 3, 17));
  EXPECT_FALSE(binaryPlistWithinLimits(bytes, 4, 16));
}

TEST(BinaryPlistShapeTest, SharedObjectsAreReadAtEveryReference) {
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

TEST(BinaryPlistShapeTest, RefusesPropertyListsThatWouldExpandWithoutBound) {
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferencesDomain::fromBytes(c.bytes), std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace quillory

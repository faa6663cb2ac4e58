// The companion's preferences domain read from arbitrary bytes (XML or binary
// property lists): reading, looking up and describing any of them must be
// safe, and the keys and the described entries must agree. For XML, the
// nesting scan that guards libplist never counts less than the depth libplist
// reaches, and at most one level more (a dictionary key at its value's level).

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist_parsing.h"
#include "platform/preferences.h"
#include "platform/xml_plist_shape.h"
#include "support/plist_depth.h"

namespace {

// The scan of XML `bytes` against what libplist reads from them.
void checkNestingScan(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.empty() || bytes.starts_with("bplist00")) return;
  if (!quillory::xmlPlistWithinDepth(bytes, quillory::kMaxPlistDepth)) return;
  const std::optional<int> read = quillory::testing::libplistXmlDepth(bytes);
  if (!read) return;
  const int depth = *read;
  if (depth > 0 && quillory::xmlPlistWithinDepth(bytes, depth - 1)) std::abort();
  if (!quillory::xmlPlistWithinDepth(bytes, depth + 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkNestingScan(bytes);
  const std::optional<quillory::PreferencesDomain> domain =
      quillory::PreferencesDomain::fromBytes(bytes);
  if (!domain) return 0;
  const std::vector<std::string> keys = domain->keys();
  const auto entries = domain->describedEntries();
  if (entries.size() != keys.size()) std::abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (entries[i].first != keys[i]) std::abort();
    // Looking a key up is safe; its value need not be the entry's, since a
    // key that holds a NUL character (left out of the entries) is found under
    // the text before that character.
    (void)domain->text(keys[i]);
    (void)domain->truth(keys[i]);
  }
  return 0;
}

// The companion's preferences domain read from arbitrary bytes (XML or binary
// property lists): reading, looking up and describing any of them must be
// safe, and the keys and the described entries must agree. For XML, the
// nesting scan that guards libplist never counts less than the depth libplist
// reaches, and at most one level more (a dictionary key at its value's level).

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist_parsing.h"
#include "platform/preferences.h"
#include "platform/xml_plist_shape.h"

namespace {

// The depth of the deepest node below `node` (at `depth`); recursive, on a
// tree the scan has bounded.
int treeDepth(plist_t node, int depth) {
  int deepest = depth;
  if (plist_get_node_type(node) == PLIST_ARRAY) {
    for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
      deepest = std::max(deepest, treeDepth(plist_array_get_item(node, i), depth + 1));
  } else if (plist_get_node_type(node) == PLIST_DICT) {
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    for (;;) {
      plist_t value = nullptr;
      plist_dict_next_item(node, iterator, nullptr, &value);
      if (!value) break;
      deepest = std::max(deepest, treeDepth(value, depth + 1));
    }
    free(iterator);
  }
  return deepest;
}

// The scan of XML `bytes` against what libplist reads from them.
void checkNestingScan(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.empty() || bytes.starts_with("bplist00")) return;
  if (!quillory::xmlPlistWithinDepth(bytes, quillory::kMaxPlistDepth)) return;
  plist_t root = nullptr;
  plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return;
  const int depth = treeDepth(root, 0);
  plist_free(root);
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

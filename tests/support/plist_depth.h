#ifndef QUILLORYCL_TESTS_SUPPORT_PLIST_DEPTH_H_
#define QUILLORYCL_TESTS_SUPPORT_PLIST_DEPTH_H_

// How deep the tree is that libplist itself reads from XML property-list
// bytes: what the XML nesting scan is checked against, by its tests and by
// the preferences fuzzer. Header-only, free of GoogleTest.

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace quillory::testing {

/// The depth of the deepest node below `node` (at `depth`), dictionary keys
/// left out. Recursive: only for trees already bounded by the scan.
inline int plistTreeDepth(plist_t node, int depth) {
  int deepest = depth;
  if (plist_get_node_type(node) == PLIST_ARRAY) {
    for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
      deepest = std::max(deepest, plistTreeDepth(plist_array_get_item(node, i), depth + 1));
  } else if (plist_get_node_type(node) == PLIST_DICT) {
    // Every entry, also one whose key holds a NUL character.
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    for (;;) {
      plist_t value = nullptr;
      plist_dict_next_item(node, iterator, nullptr, &value);
      if (!value) break;
      deepest = std::max(deepest, plistTreeDepth(value, depth + 1));
    }
    std::free(iterator);
  }
  return deepest;
}

/// The depth of the deepest value libplist reads from the XML `xml`; nullopt
/// when it reads nothing.
inline std::optional<int> libplistXmlDepth(std::string_view xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  if (!root) return std::nullopt;
  const int depth = plistTreeDepth(root, 0);
  plist_free(root);
  return depth;
}

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_PLIST_DEPTH_H_

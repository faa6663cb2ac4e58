#include "platform/plist_parsing.h"

#include <limits>
#include <string>

#include "platform/binary_plist_shape.h"

namespace quillory {

namespace {

// Counts the values of `node` at `depth` into `values`; false when the tree
// goes beyond the limits.
bool treeWithinLimits(plist_t node, int depth, uint64_t& values) {
  if (depth > kMaxPlistDepth || ++values > kMaxPlistValues) return false;
  bool within = true;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
      forEachItem(node, [&](plist_t item) {
        within = within && treeWithinLimits(item, depth + 1, values);
      });
      break;
    case PLIST_DICT:
      forEachEntry(node, [&](const std::string&, plist_t value) {
        within = within && treeWithinLimits(value, depth + 1, values);
      });
      break;
    default:
      break;
  }
  return within;
}

}  // namespace

OwnedPlist parsePlistDictionary(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  const auto length = static_cast<uint32_t>(bytes.size());
  if (plist_is_binary(bytes.data(), length) &&
      !binaryPlistWithinLimits(bytes, kMaxPlistDepth, kMaxPlistValues))
    return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), length, &root);
  OwnedPlist owned(root);
  if (!owned || plist_get_node_type(root) != PLIST_DICT) return nullptr;
  uint64_t values = 0;
  if (!treeWithinLimits(root, 0, values)) return nullptr;
  return owned;
}

}  // namespace quillory

#include "platform/plist_parsing.h"

#include <limits>
#include <string>

#include "platform/binary_plist_shape.h"
#include "platform/xml_plist_shape.h"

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

// The UTF-8 byte-order mark, which libplist's XML reader takes for text
// before the first tag.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

OwnedPlist parsePlistDictionary(std::string_view bytes, bool* beyondLimits) {
  bool refused = false;
  if (!beyondLimits) beyondLimits = &refused;
  *beyondLimits = false;
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
    *beyondLimits = true;
    return nullptr;
  }
  plist_t root = nullptr;
  if (plist_is_binary(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
    if (!binaryPlistWithinLimits(bytes, kMaxPlistDepth, kMaxPlistValues)) {
      *beyondLimits = true;
      return nullptr;
    }
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  } else {
    // XML, after a UTF-8 byte-order mark if there is one. The nesting scan
    // reads exactly the bytes that libplist reads. plist_from_xml takes any
    // length: it reads nothing from none, and "<dict/>" (7 bytes) is the
    // shortest dictionary.
    std::string_view xml = bytes;
    if (xml.starts_with(kUtf8ByteOrderMark)) xml.remove_prefix(kUtf8ByteOrderMark.size());
    if (!xmlPlistWithinDepth(xml, kMaxPlistDepth)) {
      *beyondLimits = true;
      return nullptr;
    }
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  }
  OwnedPlist owned(root);
  if (!owned || plist_get_node_type(root) != PLIST_DICT) return nullptr;
  uint64_t values = 0;
  if (!treeWithinLimits(root, 0, values)) {
    *beyondLimits = true;
    return nullptr;
  }
  return owned;
}

}  // namespace quillory

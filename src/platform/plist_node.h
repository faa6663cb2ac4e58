#ifndef QUILLORYCL_PLATFORM_PLIST_NODE_H_
#define QUILLORYCL_PLATFORM_PLIST_NODE_H_

// libplist nodes as the preferences code holds and walks them. Internal to the
// platform layer: it brings in libplist's header, which the public headers
// keep out.

#include <plist/plist.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/malloc_owned.h"

namespace quillory {

/// Deleter of a libplist node tree.
struct FreePlist {
  /// Frees `node` and every node below it.
  void operator()(plist_t node) const { plist_free(node); }
};

/// A libplist node tree owned alone; null owns nothing.
using OwnedPlist = std::unique_ptr<void, FreePlist>;

/// libplist's XML form of `node`, whole (NUL characters included); empty when
/// libplist writes none. The XML writer holds values in full that libplist's
/// getters cut short.
inline std::string plistXml(plist_t node) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(node, &xml, &length);
  const std::unique_ptr<char, void (*)(char*)> owned(xml, plist_to_xml_free);
  return xml ? std::string(xml, length) : std::string();
}

/// True when the text of the dictionary key node `keyNode` holds a NUL
/// character, as a UTF-16 key of a binary property list can. libplist's key
/// accessors abort the process on such a key, so it is measured through its
/// XML form, which libplist writes with the key's full length.
inline bool keyHoldsNul(plist_t keyNode) {
  return plistXml(keyNode).find('\0') != std::string::npos;
}

/// Calls `visit(key, value)` with the key (a std::string) and value of each
/// entry of the dictionary `dict`, in stored order. An entry whose key holds a
/// NUL character cannot be named and is passed over.
template <typename Visit>
void forEachEntry(plist_t dict, Visit visit) {
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(dict, &iterator);
  const MallocOwned<void> ownedIterator(iterator);
  if (!iterator) return;
  for (;;) {
    plist_t value = nullptr;
    plist_dict_next_item(dict, iterator, nullptr, &value);
    if (!value) break;
    const plist_t keyNode = plist_dict_item_get_key(value);
    if (!keyNode || keyHoldsNul(keyNode)) continue;
    char* rawKey = nullptr;
    plist_get_key_val(keyNode, &rawKey);
    const MallocOwned<char> key(rawKey);
    visit(std::string(key ? key.get() : ""), value);
  }
}

/// Calls `visit(item)` for each item of the array `array`, in order.
template <typename Visit>
void forEachItem(plist_t array, Visit visit) {
  plist_array_iter iterator = nullptr;
  plist_array_new_iter(array, &iterator);
  const MallocOwned<void> ownedIterator(iterator);
  if (!iterator) return;
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(array, iterator, &item);
    if (!item) break;
    visit(item);
  }
}

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PLIST_NODE_H_

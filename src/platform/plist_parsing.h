#ifndef QUILLORYCL_PLATFORM_PLIST_PARSING_H_
#define QUILLORYCL_PLATFORM_PLIST_PARSING_H_

// The bounded parse of a preferences property list. Internal to the platform
// layer (see plist_node.h).

#include <cstdint>
#include <string_view>

#include "platform/plist_node.h"

namespace quillory {

/// Deepest nesting a property list may have: a value inside the top
/// dictionary lies at depth 1. No preferences domain comes near it.
inline constexpr int kMaxPlistDepth = 100;

/// Most values a property list may hold, its top dictionary included. A
/// binary list is held to it before libplist reads it, there with dictionary
/// keys counted too and a shared object counted at each reference.
inline constexpr uint64_t kMaxPlistValues = 100000;

/// The dictionary held in the XML or binary property-list bytes `bytes`; null
/// unless they parse to a dictionary within kMaxPlistDepth and
/// kMaxPlistValues. An XML list may start with a UTF-8 byte-order mark. Any
/// bytes are safe: before libplist reads them, a binary list passes
/// binaryPlistWithinLimits, so nothing expands beyond the limits on the way,
/// and an XML list passes xmlPlistWithinDepth, so libplist never builds (and
/// frees, recursively) a tree deeper than kMaxPlistDepth. When given,
/// `*beyondLimits` is set to whether the bytes were refused for going beyond
/// the limits (a list libplist might read, unlike one holding no dictionary).
OwnedPlist parsePlistDictionary(std::string_view bytes, bool* beyondLimits = nullptr);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PLIST_PARSING_H_

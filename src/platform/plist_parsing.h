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
/// kMaxPlistValues. Any bytes are safe: a binary list passes
/// binaryPlistWithinLimits before libplist reads it, so nothing expands
/// beyond the limits on the way.
OwnedPlist parsePlistDictionary(std::string_view bytes);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PLIST_PARSING_H_

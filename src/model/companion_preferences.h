#ifndef QUILLORYCL_MODEL_COMPANION_PREFERENCES_H_
#define QUILLORYCL_MODEL_COMPANION_PREFERENCES_H_

// The companion application's preferences as the tool uses them: the domain's
// identifier, its two keys, and the one setting that shapes the listing.

#include <string_view>

namespace quillory {

/// The companion application's identifier; names its preferences domain.
inline constexpr std::string_view companionIdentifier = "com.quillory.Quillory";

/// Preference key: true puts a task's number after its text.
inline constexpr std::string_view itemNumberPositionKey = "itemNumberPosition";
/// Preference key: the path of the list file.
inline constexpr std::string_view listFilePathKey = "listFilePath";

/// The companion's itemNumberPosition, read afresh: false when the domain or
/// the key is missing or the value is not a number.
bool readItemNumberPosition();

}  // namespace quillory

#endif  // QUILLORYCL_MODEL_COMPANION_PREFERENCES_H_

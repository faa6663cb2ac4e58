#ifndef QUILLORYCL_MODEL_DISPLAY_H_
#define QUILLORYCL_MODEL_DISPLAY_H_

// What the printed lines of a list are made of: the companion's identifier and
// preference keys, the task glyphs and the number position setting. The lines
// themselves are List::numbered and List::display, declared in model/list.h
// and defined in display.cpp beside these helpers.

#include <cstdint>
#include <string_view>

namespace quillory {

/// The companion application's identifier; names its preferences domain.
inline constexpr std::string_view companionIdentifier = "com.quillory.Quillory";

/// Preference key: true puts a task's number after its text.
inline constexpr std::string_view itemNumberPositionKey = "itemNumberPosition";
/// Preference key: the path of the list file.
inline constexpr std::string_view listFilePathKey = "listFilePath";

/// Glyph of a task at 0 percent: U+2B1C U+FE0E.
inline constexpr std::string_view openGlyph = "\u2B1C\uFE0E";
/// Glyph of a done task (100 percent): U+2714 U+FE0E.
inline constexpr std::string_view doneGlyph = "\u2714\uFE0E";
/// Glyph of any other percentage: U+2B1B U+FE0E.
inline constexpr std::string_view progressGlyph = "\u2B1B\uFE0E";

/// The glyph for a task at `percent`.
std::string_view glyphFor(int64_t percent);

/// The companion's itemNumberPosition, read afresh: false when the domain or
/// the key is missing or the value is not a number.
bool readItemNumberPosition();

}  // namespace quillory

#endif  // QUILLORYCL_MODEL_DISPLAY_H_

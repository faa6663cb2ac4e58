#ifndef QUILLORYCL_MODEL_DISPLAY_H_
#define QUILLORYCL_MODEL_DISPLAY_H_

// The glyphs that the printed lines of a list begin with. The lines
// themselves are List::numbered and List::display, declared in model/list.h
// and defined in display.cpp beside glyphFor; the number position they honour
// is read by model/companion_preferences.h.

#include <cstdint>
#include <string_view>

namespace quillory {

/// Glyph of a task at 0 percent: U+2B1C U+FE0E.
inline constexpr std::string_view openGlyph = "\u2B1C\uFE0E";
/// Glyph of a done task (100 percent): U+2714 U+FE0E.
inline constexpr std::string_view doneGlyph = "\u2714\uFE0E";
/// Glyph of any other percentage: U+2B1B U+FE0E.
inline constexpr std::string_view progressGlyph = "\u2B1B\uFE0E";

/// The glyph for a task at `percent`.
std::string_view glyphFor(int64_t percent);

}  // namespace quillory

#endif  // QUILLORYCL_MODEL_DISPLAY_H_

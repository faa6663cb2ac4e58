#ifndef QUILLORYCL_PLATFORM_PRINTABLE_TEXT_H_
#define QUILLORYCL_PLATFORM_PRINTABLE_TEXT_H_

#include <string>
#include <string_view>

namespace quillory {

/// `text` as it may be sent to a terminal: every control character in it is
/// replaced by a visible escape, so that text from outside the tool (task
/// texts, command words, preferences, paths) can neither move the cursor,
/// retitle the window, write the clipboard nor start any other terminal
/// sequence. C0 controls but tab (0x00-0x08, 0x0A-0x1F) and DEL become
/// "\x1b" (two lowercase hex digits); a C1 control code point (U+0080 to
/// U+009F, well-formed UTF-8 C2 80..C2 9F) becomes "\u009b"; a byte
/// 0x80-0x9F that is not part of well-formed UTF-8 becomes "\x9b".
/// Everything else is kept byte for byte: tabs, backslashes, well-formed
/// UTF-8 and ill-formed bytes outside 0x80-0x9F.
std::string printableText(std::string_view text);

/// How a control character is shown: appends its stand-in for the bytes
/// `control` (one byte, or two for a C1 code point) to `out`.
using ControlCharacterStandIn = void (*)(std::string& out, std::string_view control);

/// Appends `text` to `out` with each control character in the sense of
/// printableText (a C0 control but tab, DEL, a C1 code point, or a stray byte
/// 0x80-0x9F) replaced by what `standIn` appends for it; everything else is
/// kept byte for byte. A text without control characters is scanned once and
/// appended as it is.
void appendReplacingControlCharacters(std::string& out, std::string_view text,
                                      ControlCharacterStandIn standIn);

/// Appends printableText(text) to `out`. A text without control characters
/// is scanned once and appended as it is.
void appendPrintableText(std::string& out, std::string_view text);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PRINTABLE_TEXT_H_

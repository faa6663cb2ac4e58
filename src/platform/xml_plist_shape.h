#ifndef QUILLORYCL_PLATFORM_XML_PLIST_SHAPE_H_
#define QUILLORYCL_PLATFORM_XML_PLIST_SHAPE_H_

#include <string_view>

namespace quillory {

/// True when libplist's XML reader (that of libplist 2.2, Debian 12's), given
/// `bytes`, makes no value more than `maxDepth` levels below the top value,
/// also on the way to a parse that fails (libplist frees what it made so far).
/// libplist builds the tree in a loop but frees it recursively, a stack frame
/// a level, so a deep enough list overflows the stack whether it parses or
/// not; `bytes` within this bound free in at most maxDepth + 1 frames.
/// Reads `bytes` the way that reader does (processing instructions, comments,
/// the DOCTYPE and its internal subset, quoted attribute values, CDATA and
/// comments inside values, self-closing tags, a tag name ending at a NUL
/// byte) and may count more than it makes, never less: a dictionary key
/// counts at the level of its value, and text after a point where libplist
/// gives up on the contents of a value is read on. At the other points where
/// that reader fails (an unknown element, text between elements) the scan
/// stops, so the bound holds for that reader alone: the build accepts no
/// other libplist. One pass, no recursion, memory for the open elements; any
/// bytes are safe.
bool xmlPlistWithinDepth(std::string_view bytes, int maxDepth);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_XML_PLIST_SHAPE_H_

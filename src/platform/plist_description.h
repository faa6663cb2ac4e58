#ifndef QUILLORYCL_PLATFORM_PLIST_DESCRIPTION_H_
#define QUILLORYCL_PLATFORM_PLIST_DESCRIPTION_H_

// The text form in which "settings" prints a preferences value. Internal to
// the platform layer (see plist_node.h).

#include <string>

#include "platform/plist_node.h"

namespace quillory {

/// The textual description of the property-list value `node`:
/// - a text in its printable form (printableText), else unchanged;
/// - a boolean as 1 or 0;
/// - an integer in decimal, as libplist holds it: a signed 64-bit value, or
///   an unsigned one above 2^63 - 1 (up to 2^64 - 1) in full;
/// - a UID in decimal;
/// - a real in the shortest form that reads back ("1.5", "3", "0.1");
/// - a date in UTC as "YYYY-MM-DD HH:MM:SS +0000", its seconds cut towards
///   2001-01-01 (a fraction is dropped), the year as strftime's %Y writes it
///   (without leading zeros before year 1000, with a minus sign before year
///   0). Years from -999,999 to 9,999,999 are shown; a date beyond them, or a
///   binary date that is no number, shows libplist's 32-bit bound near
///   1932-12-13 20:45:52 instead;
/// - data as "{length = N, bytes = 0x0102ab}", in lowercase hex; longer than
///   32 bytes, its first 24 and last 8 bytes with " ... " between them;
/// - an array as "(\n    a,\n    b\n)" and an empty one as "(\n)";
/// - a dictionary as "{\n    key = value;\n}", its keys in their printable
///   form and in stored order, an entry whose key holds a NUL character left
///   out;
/// nested levels indented by four more blanks each.
std::string describePlist(plist_t node);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PLIST_DESCRIPTION_H_

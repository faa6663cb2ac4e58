#ifndef QUILLORYCL_PLATFORM_BINARY_PLIST_SHAPE_H_
#define QUILLORYCL_PLATFORM_BINARY_PLIST_SHAPE_H_

#include <cstdint>
#include <string_view>

namespace quillory {

/// True when the object graph of the binary property list `bytes` may be
/// handed to libplist: its trailer, offset table, container counts and
/// references lie inside the bytes, no object holds itself, nothing lies more
/// than `maxDepth` levels below the top object, and the whole expands to at
/// most `maxValues` values, dictionary keys included. The format lets
/// containers share objects and libplist copies a shared object at every
/// reference, so a few hundred bytes of nested sharing would expand to
/// gigabytes: each object is counted as often as libplist would copy it.
/// The references are the format's own, so the bounds hold for any reader of
/// the format, whichever libplist version it is. Reads the structure alone,
/// in time linear in the number of objects and references; any bytes are
/// safe.
bool binaryPlistWithinLimits(std::string_view bytes, int maxDepth, uint64_t maxValues);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_BINARY_PLIST_SHAPE_H_

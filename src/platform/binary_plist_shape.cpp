/*
 * Checks, before anything parses it, that a binary property list stays within a nesting depth and
 * a count of values, with shared objects counted at every reference. The public function builds
 * one BinaryPlistShape. Its withinLimits reads the trailer, checks that the offset table fits and
 * starts visit at the root. visit walks container references depth-first and stores two things per
 * object: in expanded_ how many values it turns into, and in height_ how deep it nests. Each
 * object is therefore expanded only once, however often it is referenced.
 */
#include "platform/binary_plist_shape.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quillory {

namespace {

// One walk over the object graph of a binary property list, each object
// visited once; what it expands to is remembered for the other references.
class BinaryPlistShape {
 public:
  BinaryPlistShape(std::string_view bytes, int maxDepth, uint64_t maxValues)
      : bytes_(bytes), maxDepth_(maxDepth), maxValues_(maxValues) {}

  bool withinLimits() {
    constexpr size_t kHeaderSize = 8, kTrailerSize = 32;
    if (bytes_.size() < kHeaderSize + kTrailerSize) return false;
    // The trailer takes the last 32 bytes, so the objects and the offset table must end before it,
    // and objectsEnd_ bounds every later read.
    objectsEnd_ = bytes_.size() - kTrailerSize;
    const size_t trailer = objectsEnd_;
    offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
    refSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
    const uint64_t objectCount = readUnsigned(trailer + 8, 8);
    const uint64_t root = readUnsigned(trailer + 16, 8);
    offsetTable_ = readUnsigned(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    // The table's objectCount entries must fit between the header and the trailer, which keeps
    // every offset read in visit in bounds. The test divides the room rather than multiplying the
    // count, so it cannot overflow.
    if (objectCount == 0 || root >= objectCount || offsetTable_ < kHeaderSize ||
        offsetTable_ > objectsEnd_ || objectCount > (objectsEnd_ - offsetTable_) / offsetSize_)
      return false;
    // kUnvisited can be zero because a finished object always counts at least one value.
    expanded_.assign(objectCount, kUnvisited);
    height_.assign(objectCount, 0);
    return visit(root, 0);
  }

 private:
  static constexpr uint64_t kUnvisited = 0;
  static constexpr uint64_t kInProgress = ~uint64_t{0};

  uint64_t readUnsigned(uint64_t offset, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
      value = (value << 8) | static_cast<unsigned char>(bytes_[offset + i]);
    return value;
  }

  // Visits `object` at `depth` below the root; false to refuse the input.
  bool visit(uint64_t object, int depth) {
    if (depth > maxDepth_) return false;
    if (expanded_[object] == kInProgress) return false;  // a cycle
    // A finished object is not walked again and its depth is not checked here, because the
    // caller's depth plus height test already includes its height.
    if (expanded_[object] != kUnvisited) return true;
    expanded_[object] = kInProgress;

    const uint64_t offset = readUnsigned(offsetTable_ + object * offsetSize_, offsetSize_);
    if (offset < 8 || offset >= objectsEnd_) return false;
    const unsigned marker = static_cast<unsigned char>(bytes_[offset]);
    const unsigned kind = marker & 0xF0;
    uint64_t values = 1;
    int height = 0;
    if (kind == 0xA0 || kind == 0xB0 || kind == 0xC0 || kind == 0xD0) {
      // Array, ordered set, set or dictionary: a count, then references.
      uint64_t count = marker & 0x0F;
      uint64_t position = offset + 1;
      // A low nibble of 0xF means the count follows as an integer object: a marker 0x1n, then 2^n
      // big-endian bytes, so 0x11 gives a two-byte count.
      if (count == 0x0F) {
        if (position >= objectsEnd_) return false;
        const unsigned countMarker = static_cast<unsigned char>(bytes_[position]);
        const size_t width = size_t{1} << (countMarker & 0x0F);
        if ((countMarker & 0xF0) != 0x10 || width > 8 || position + 1 + width > objectsEnd_)
          return false;
        count = readUnsigned(position + 1, width);
        position += 1 + width;
      }
      const uint64_t references = kind == 0xD0 ? 2 : 1;
      // A dictionary holds count key references and then count value references. Dividing the room
      // keeps every reference before the trailer without computing count times width.
      if (count > (objectsEnd_ - position) / refSize_ / references) return false;
      for (uint64_t i = 0; i < count * references; ++i) {
        const uint64_t child = readUnsigned(position + i * refSize_, refSize_);
        if (child >= expanded_.size() || !visit(child, depth + 1)) return false;
        // In sharedArrays(3), true counts 1, the arrays count 3, 7 and 15, and the dictionary
        // counts 1 + 1 for the key + 15 = 17. Their heights are 0, 1, 2, 3 and 4.
        values += expanded_[child];
        height = std::max(height, height_[child] + 1);
        if (values > maxValues_) return false;
      }
    }
    if (depth + height > maxDepth_) return false;
    expanded_[object] = values;
    height_[object] = height;
    return true;
  }

  std::string_view bytes_;
  int maxDepth_;
  uint64_t maxValues_;
  size_t objectsEnd_ = 0;
  uint64_t offsetTable_ = 0;
  size_t offsetSize_ = 0, refSize_ = 0;
  std::vector<uint64_t> expanded_;  // values after copying, per object
  std::vector<int> height_;         // nesting below each object
};

}  // namespace

bool binaryPlistWithinLimits(std::string_view bytes, int maxDepth, uint64_t maxValues) {
  return BinaryPlistShape(bytes, maxDepth, maxValues).withinLimits();
}

}  // namespace quillory

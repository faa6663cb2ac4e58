#ifndef QUILLORYCL_PLATFORM_MALLOC_OWNED_H_
#define QUILLORYCL_PLATFORM_MALLOC_OWNED_H_

#include <cstdlib>
#include <memory>

namespace quillory {

/// Deleter of memory that a C library hands over for the caller to free.
struct FreeWithFree {
  /// Releases `memory` with std::free; null is allowed.
  void operator()(void* memory) const { std::free(memory); }
};

/// Memory from malloc owned alone, freed with std::free on destruction.
template <typename T>
using MallocOwned = std::unique_ptr<T, FreeWithFree>;

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_MALLOC_OWNED_H_

// The companion's preferences domain read from arbitrary bytes (XML or binary
// property lists): reading, looking up and describing any of them must be
// safe, and the keys and the described entries must agree.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<quillory::PreferencesDomain> domain =
      quillory::PreferencesDomain::fromBytes(bytes);
  if (!domain) return 0;
  const std::vector<std::string> keys = domain->keys();
  const auto entries = domain->describedEntries();
  if (entries.size() != keys.size()) std::abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (entries[i].first != keys[i]) std::abort();
    // Looking a key up is safe; its value need not be the entry's, since a
    // key that holds a NUL character (left out of the entries) is found under
    // the text before that character.
    (void)domain->text(keys[i]);
    (void)domain->truth(keys[i]);
  }
  return 0;
}

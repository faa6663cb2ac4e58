/*
 * Reads the companion's number-position setting afresh from its preferences domain, falling back
 * to false.
 */
#include "model/companion_preferences.h"

#include <optional>

#include "platform/preferences.h"

namespace quillory {

bool readItemNumberPosition() {
  std::optional<PreferencesDomain> domain = PreferencesDomain::read(companionIdentifier);
  if (!domain) return false;
  return domain->truth(itemNumberPositionKey).value_or(false);
}

}  // namespace quillory

/*
 * Reads a named preferences domain from its property-list file in the configuration folder, and
 * removes keys from that file. read loads the file within kSettingsFileLimit and passes the bytes
 * to fromBytes, which keeps the tree only when parsePlistDictionary accepts it. keys, text, truth
 * and describedEntries then walk that tree or look keys up in it. removeKeysFromDomain parses the
 * file afresh, drops the keys and writes it back atomically in the format it was read in.
 */
#include "platform/preferences.h"

#include <plist/plist.h>

#include <errno.h>

#include <cstdint>

#include "platform/atomic_write.h"
#include "platform/file_reading.h"
#include "platform/plist_description.h"
#include "platform/plist_node.h"
#include "platform/plist_parsing.h"
#include "platform/unique_fd.h"
#include "platform/user_folders.h"

namespace quillory {

namespace {

// The file of the domain `name`; nullopt when there is no configuration folder.
std::optional<std::string> domainPath(std::string_view name) {
  const std::optional<std::string> folder = configHome();
  if (!folder) return std::nullopt;
  // A folder F and the name x give F/x.plist.
  return *folder + "/" + std::string(name) + ".plist";
}

}  // namespace

void PreferencesDomain::Free::operator()(void* node) const { plist_free(node); }

std::optional<PreferencesDomain> PreferencesDomain::read(std::string_view name) {
  const std::optional<std::string> path = domainPath(name);
  if (!path) return std::nullopt;
  const std::optional<std::string> bytes = readRegularFile(*path, kSettingsFileLimit);
  if (!bytes) return std::nullopt;
  return fromBytes(*bytes);
}

std::optional<PreferencesDomain> PreferencesDomain::fromBytes(std::string_view bytes) {
  OwnedPlist root = parsePlistDictionary(bytes);
  if (!root) return std::nullopt;
  // Ownership of the tree moves from the OwnedPlist into the domain's Node.
  return PreferencesDomain(Node(root.release()));
}

std::vector<std::string> PreferencesDomain::keys() const {
  std::vector<std::string> keys;
  // Keys holding a NUL character are passed over, so keys() and describedEntries() list the same
  // keys.
  forEachEntry(root_.get(), [&keys](const std::string& key, plist_t) { keys.push_back(key); });
  return keys;
}

std::optional<std::string> PreferencesDomain::text(std::string_view key) const {
  const plist_t value = plist_dict_get_item(root_.get(), std::string(key).c_str());
  if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(value, &length);
  if (!text) return std::nullopt;
  return std::string(text, length);
}

// Booleans, integers and reals count here. Any nonzero integer bits, even -1, are true, and a real
// 0.0 is false. A text such as "yes" gives nullopt, as does a missing key.
std::optional<bool> PreferencesDomain::truth(std::string_view key) const {
  const plist_t value = plist_dict_get_item(root_.get(), std::string(key).c_str());
  if (!value) return std::nullopt;
  switch (plist_get_node_type(value)) {
    case PLIST_BOOLEAN: {
      uint8_t flag = 0;
      plist_get_bool_val(value, &flag);
      return flag != 0;
    }
    case PLIST_UINT: {
      uint64_t number = 0;
      plist_get_uint_val(value, &number);
      return number != 0;
    }
    case PLIST_REAL: {
      double number = 0;
      plist_get_real_val(value, &number);
      return number != 0.0;
    }
    default:
      return std::nullopt;
  }
}

std::vector<std::pair<std::string, std::string>> PreferencesDomain::describedEntries() const {
  std::vector<std::pair<std::string, std::string>> entries;
  forEachEntry(root_.get(), [&entries](const std::string& key, plist_t value) {
    entries.emplace_back(key, describePlist(value));
  });
  return entries;
}

bool removeKeysFromDomain(std::string_view name, const std::vector<std::string>& keys) {
  const std::optional<std::string> path = domainPath(name);
  // Without a configuration folder there is no file, so no key is left to remove.
  if (!path) return true;
  const UniqueFd fd = openRegularFile(*path);
  // No file there: nothing to remove. A file that is there but cannot be
  // read (or is no regular file) may hold the keys: they cannot be removed.
  if (!fd) return errno == ENOENT || errno == ENOTDIR;
  const std::optional<std::string> bytes = readRegularFile(fd.get(), kSettingsFileLimit);
  if (!bytes) return false;
  bool beyondLimits = false;
  OwnedPlist root = parsePlistDictionary(*bytes, &beyondLimits);
  // Bytes holding no dictionary hold no keys either, but bytes refused for the limits might hold
  // them, so only that case fails.
  if (!root) return !beyondLimits;

  bool removed = false;
  for (const std::string& key : keys) {
    // Checking first tells whether anything changed, so a file with none of the keys is not
    // rewritten.
    if (plist_dict_get_item(root.get(), key.c_str())) {
      plist_dict_remove_item(root.get(), key.c_str());
      removed = true;
    }
  }
  if (!removed) return true;

  // The rewrite keeps the format the bytes were read in.
  const bool binary = plist_is_binary(bytes->data(), static_cast<uint32_t>(bytes->size())) != 0;
  char* rewritten = nullptr;
  uint32_t length = 0;
  if (binary)
    plist_to_bin(root.get(), &rewritten, &length);
  else
    plist_to_xml(root.get(), &rewritten, &length);
  const std::unique_ptr<char, void (*)(char*)> owned(
      rewritten, binary ? plist_to_bin_free : plist_to_xml_free);
  // When libplist writes nothing, the file is left as it was and the keys count as not removed.
  if (!rewritten) return false;
  return writeFileAtomically(*path, std::string_view(rewritten, length));
}

}  // namespace quillory

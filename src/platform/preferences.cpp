#include "platform/preferences.h"

#include <plist/plist.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/file_system.h"
#include "platform/text_file.h"

namespace quillory {

namespace {

struct FreeWithFree {
  void operator()(void* memory) const { std::free(memory); }
};
using MallocText = std::unique_ptr<char, FreeWithFree>;

struct FreePlist {
  void operator()(plist_t node) const { plist_free(node); }
};
using OwnedPlist = std::unique_ptr<void, FreePlist>;

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr int64_t kPlistEpochOffset = 978307200;

std::optional<std::string> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Parses XML or binary property-list bytes; null unless a dictionary.
OwnedPlist parseDictionary(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  OwnedPlist owned(root);
  if (!owned || plist_get_node_type(root) != PLIST_DICT) return nullptr;
  return owned;
}

// True when the key node's text holds a NUL character, as a UTF-16 key of a
// binary property list can. libplist's key accessors abort the process on
// such a key, so it is measured through its XML form, which libplist writes
// with the key's full length.
bool keyHoldsNul(plist_t keyNode) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(keyNode, &xml, &length);
  std::unique_ptr<char, void (*)(char*)> owned(xml, plist_to_xml_free);
  return xml && std::memchr(xml, '\0', length) != nullptr;
}

// Calls `visit(key, value)` for each entry of `dict`, in stored order. An
// entry whose key holds a NUL character cannot be named and is passed over.
template <typename Visit>
void forEachEntry(plist_t dict, Visit visit) {
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(dict, &iterator);
  std::unique_ptr<void, FreeWithFree> ownedIterator(iterator);
  if (!iterator) return;
  for (;;) {
    plist_t value = nullptr;
    plist_dict_next_item(dict, iterator, nullptr, &value);
    if (!value) break;
    const plist_t keyNode = plist_dict_item_get_key(value);
    if (!keyNode || keyHoldsNul(keyNode)) continue;
    char* rawKey = nullptr;
    plist_get_key_val(keyNode, &rawKey);
    MallocText key(rawKey);
    visit(std::string(key ? key.get() : ""), value);
  }
}

std::string describeReal(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string describeDate(plist_t node) {
  int32_t seconds = 0, microseconds = 0;
  plist_get_date_val(node, &seconds, &microseconds);
  int64_t unixSeconds = kPlistEpochOffset + seconds;
  if (microseconds < 0) --unixSeconds;  // round towards the earlier second
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  if (gmtime_r(&time, &parts) == nullptr) return "";
  char buffer[64];
  const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return std::string(buffer, length);
}

std::string describeData(plist_t node) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t length = 0;
  const char* bytes = plist_get_data_ptr(node, &length);
  auto appendHex = [&](std::string& out, uint64_t from, uint64_t to) {
    for (uint64_t i = from; i < to; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  };
  std::string out = "{length = " + std::to_string(length) + ", bytes = 0x";
  // Long data shows its first 24 and last 8 bytes.
  if (length <= 32) {
    appendHex(out, 0, length);
  } else {
    appendHex(out, 0, 24);
    out += " ... ";
    appendHex(out, length - 8, length);
  }
  out += "}";
  return out;
}

std::string describe(plist_t node, const std::string& indent) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return text ? std::string(text, length) : std::string();
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value ? "1" : "0";
    }
    case PLIST_UINT: {
      // Integers are stored unsigned; the bits are a signed value.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return std::to_string(static_cast<int64_t>(value));
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return std::to_string(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return describeReal(value);
    }
    case PLIST_DATE:
      return describeDate(node);
    case PLIST_DATA:
      return describeData(node);
    case PLIST_ARRAY: {
      const std::string inner = indent + "    ";
      std::string out = "(\n";
      const uint32_t size = plist_array_get_size(node);
      for (uint32_t i = 0; i < size; ++i) {
        out += inner + describe(plist_array_get_item(node, i), inner);
        out += i + 1 < size ? ",\n" : "\n";
      }
      return out + indent + ")";
    }
    case PLIST_DICT: {
      const std::string inner = indent + "    ";
      std::string out = "{\n";
      forEachEntry(node, [&](const std::string& key, plist_t value) {
        out += inner + key + " = " + describe(value, inner) + ";\n";
      });
      return out + indent + "}";
    }
    default:
      return "";
  }
}

}  // namespace

void PreferencesDomain::Free::operator()(void* node) const { plist_free(node); }

std::optional<PreferencesDomain> PreferencesDomain::read(std::string_view name) {
  const std::optional<std::string> folder = configHome();
  if (!folder) return std::nullopt;
  const std::optional<std::string> bytes =
      readFileBytes(*folder + "/" + std::string(name) + ".plist");
  if (!bytes) return std::nullopt;
  return fromBytes(*bytes);
}

std::optional<PreferencesDomain> PreferencesDomain::fromBytes(std::string_view bytes) {
  OwnedPlist root = parseDictionary(bytes);
  if (!root) return std::nullopt;
  return PreferencesDomain(Node(root.release()));
}

std::vector<std::string> PreferencesDomain::keys() const {
  std::vector<std::string> keys;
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
    entries.emplace_back(key, describe(value, ""));
  });
  return entries;
}

bool removeKeysFromOwnDefaults(const std::vector<std::string>& keys) {
  const std::optional<std::string> folder = configHome();
  if (!folder) return true;
  const std::string path = *folder + "/quillorycl.plist";
  const std::optional<std::string> bytes = readFileBytes(path);
  if (!bytes) return true;
  OwnedPlist root = parseDictionary(*bytes);
  if (!root) return true;

  bool removed = false;
  for (const std::string& key : keys) {
    if (plist_dict_get_item(root.get(), key.c_str())) {
      plist_dict_remove_item(root.get(), key.c_str());
      removed = true;
    }
  }
  if (!removed) return true;

  const bool binary = plist_is_binary(bytes->data(), static_cast<uint32_t>(bytes->size())) != 0;
  char* rewritten = nullptr;
  uint32_t length = 0;
  if (binary)
    plist_to_bin(root.get(), &rewritten, &length);
  else
    plist_to_xml(root.get(), &rewritten, &length);
  std::unique_ptr<char, void (*)(char*)> owned(rewritten,
                                               binary ? plist_to_bin_free : plist_to_xml_free);
  if (!rewritten) return false;
  return writeFileAtomically(path, std::string_view(rewritten, length));
}

}  // namespace quillory

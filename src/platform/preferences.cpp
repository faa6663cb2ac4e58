#include "platform/preferences.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/atomic_write.h"
#include "platform/file_reading.h"
#include "platform/malloc_owned.h"
#include "platform/printable_text.h"
#include "platform/user_folders.h"

namespace quillory {

namespace {

struct FreePlist {
  void operator()(plist_t node) const { plist_free(node); }
};
using OwnedPlist = std::unique_ptr<void, FreePlist>;

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr int64_t kPlistEpochOffset = 978307200;

// Property lists nested deeper, or holding more values, than any preferences
// domain does are refused rather than parsed and described.
constexpr int kMaxNestingDepth = 100;
constexpr uint64_t kMaxValues = 100000;

// Checks the object graph of a binary property list before libplist parses
// it. The format lets containers share objects; libplist copies a shared
// object at every reference, so a few hundred bytes of nested sharing would
// expand to gigabytes. Counts each object as often as libplist would copy it
// and refuses graphs beyond the limits, cycles and malformed structure.
class BinaryPlistShape {
 public:
  explicit BinaryPlistShape(std::string_view bytes) : bytes_(bytes) {}

  bool withinLimits() {
    constexpr size_t kHeaderSize = 8, kTrailerSize = 32;
    if (bytes_.size() < kHeaderSize + kTrailerSize) return false;
    objectsEnd_ = bytes_.size() - kTrailerSize;
    const size_t trailer = objectsEnd_;
    offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
    refSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
    const uint64_t objectCount = readUnsigned(trailer + 8, 8);
    const uint64_t root = readUnsigned(trailer + 16, 8);
    offsetTable_ = readUnsigned(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (objectCount == 0 || root >= objectCount || offsetTable_ < kHeaderSize ||
        offsetTable_ > objectsEnd_ || objectCount > (objectsEnd_ - offsetTable_) / offsetSize_)
      return false;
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
    if (depth > kMaxNestingDepth) return false;
    if (expanded_[object] == kInProgress) return false;  // a cycle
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
      if (count > (objectsEnd_ - position) / refSize_ / references) return false;
      for (uint64_t i = 0; i < count * references; ++i) {
        const uint64_t child = readUnsigned(position + i * refSize_, refSize_);
        if (child >= expanded_.size() || !visit(child, depth + 1)) return false;
        values += expanded_[child];
        height = std::max(height, height_[child] + 1);
        if (values > kMaxValues) return false;
      }
    }
    if (depth + height > kMaxNestingDepth) return false;
    expanded_[object] = values;
    height_[object] = height;
    return true;
  }

  std::string_view bytes_;
  size_t objectsEnd_ = 0;
  uint64_t offsetTable_ = 0;
  size_t offsetSize_ = 0, refSize_ = 0;
  std::vector<uint64_t> expanded_;  // values after copying, per object
  std::vector<int> height_;         // nesting below each object
};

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
  const MallocOwned<void> ownedIterator(iterator);
  if (!iterator) return;
  for (;;) {
    plist_t value = nullptr;
    plist_dict_next_item(dict, iterator, nullptr, &value);
    if (!value) break;
    const plist_t keyNode = plist_dict_item_get_key(value);
    if (!keyNode || keyHoldsNul(keyNode)) continue;
    char* rawKey = nullptr;
    plist_get_key_val(keyNode, &rawKey);
    const MallocOwned<char> key(rawKey);
    visit(std::string(key ? key.get() : ""), value);
  }
}

// Calls `visit(item)` for each item of the array `array`, in order.
template <typename Visit>
void forEachItem(plist_t array, Visit visit) {
  plist_array_iter iterator = nullptr;
  plist_array_new_iter(array, &iterator);
  const MallocOwned<void> ownedIterator(iterator);
  if (!iterator) return;
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(array, iterator, &item);
    if (!item) break;
    visit(item);
  }
}

// Counts the values of `node` into `values`; false when the tree goes beyond
// the limits.
bool treeWithinLimits(plist_t node, int depth, uint64_t& values) {
  if (depth > kMaxNestingDepth || ++values > kMaxValues) return false;
  bool within = true;
  switch (plist_get_node_type(node)) {
    case PLIST_ARRAY:
      forEachItem(node, [&](plist_t item) {
        within = within && treeWithinLimits(item, depth + 1, values);
      });
      break;
    case PLIST_DICT:
      forEachEntry(node, [&](const std::string&, plist_t value) {
        within = within && treeWithinLimits(value, depth + 1, values);
      });
      break;
    default:
      break;
  }
  return within;
}

// Parses XML or binary property-list bytes; null unless a dictionary within
// the limits.
OwnedPlist parseDictionary(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  const auto length = static_cast<uint32_t>(bytes.size());
  if (plist_is_binary(bytes.data(), length) && !BinaryPlistShape(bytes).withinLimits())
    return nullptr;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), length, &root);
  OwnedPlist owned(root);
  if (!owned || plist_get_node_type(root) != PLIST_DICT) return nullptr;
  uint64_t values = 0;
  if (!treeWithinLimits(root, 0, values)) return nullptr;
  return owned;
}

std::string describeReal(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

// The text between the tags `tag` of the scalar `node` in libplist's XML form
// (such as "2100-01-01T00:00:00Z" for a date); empty when there is none. The
// XML writer holds values in full that libplist's getters cut short: dates to
// 32-bit seconds, integers to 64 bits without their sign.
std::string xmlValueText(plist_t node, std::string_view tag) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(node, &xml, &length);
  const std::unique_ptr<char, void (*)(char*)> owned(xml, plist_to_xml_free);
  if (xml == nullptr) return "";
  const std::string_view text(xml, length);
  const std::string open = "<" + std::string(tag) + ">";
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return "";
  const size_t end = text.find('<', start + open.size());
  if (end == std::string_view::npos) return "";
  return std::string(text.substr(start + open.size(), end - start - open.size()));
}

std::string describeDate(plist_t node) {
  int32_t seconds = 0, microseconds = 0;
  plist_get_date_val(node, &seconds, &microseconds);
  if (seconds == std::numeric_limits<int32_t>::min() ||
      seconds == std::numeric_limits<int32_t>::max()) {
    // Beyond 32-bit seconds (before 1933 or after 2069): the XML form, as
    // "YYYY-MM-DDTHH:MM:SSZ", has the date whole.
    std::string text = xmlValueText(node, "date");
    const size_t time = text.find('T');
    if (time != std::string::npos && text.size() == time + 10 && text.back() == 'Z') {
      text[time] = ' ';
      text.pop_back();
      return text + " +0000";
    }
  }
  int64_t unixSeconds = kPlistEpochOffset + seconds;
  if (microseconds < 0) --unixSeconds;  // round towards the earlier second
  const std::time_t time = static_cast<std::time_t>(unixSeconds);
  std::tm parts{};
  if (gmtime_r(&time, &parts) == nullptr) return "";
  char buffer[64];
  const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return std::string(buffer, length);
}

// An integer in decimal. libplist keeps 64 bits and whether they are
// unsigned; its getter gives the bits alone, so a value whose top bit is set
// is either negative or an unsigned one above 2^63 - 1, which the XML form
// tells apart.
std::string describeInteger(plist_t node) {
  uint64_t value = 0;
  plist_get_uint_val(node, &value);
  if (static_cast<int64_t>(value) < 0 && xmlValueText(node, "integer") == std::to_string(value))
    return std::to_string(value);
  return std::to_string(static_cast<int64_t>(value));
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

// Appends the description of `node` to `out`; nested lines are indented by
// four blanks a level below `indent` blanks. Texts and nested keys are
// appended as printable text.
void describeInto(plist_t node, size_t indent, std::string& out) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (text) appendPrintableText(out, std::string_view(text, length));
      return;
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      out += value ? "1" : "0";
      return;
    }
    case PLIST_UINT:
      out += describeInteger(node);
      return;
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      out += std::to_string(value);
      return;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      out += describeReal(value);
      return;
    }
    case PLIST_DATE:
      out += describeDate(node);
      return;
    case PLIST_DATA:
      out += describeData(node);
      return;
    case PLIST_ARRAY: {
      out += "(\n";
      bool first = true;
      forEachItem(node, [&](plist_t item) {
        if (!first) out += ",\n";
        first = false;
        out.append(indent + 4, ' ');
        describeInto(item, indent + 4, out);
      });
      if (!first) out += "\n";
      out.append(indent, ' ');
      out += ")";
      return;
    }
    case PLIST_DICT: {
      out += "{\n";
      forEachEntry(node, [&](const std::string& key, plist_t value) {
        out.append(indent + 4, ' ');
        appendPrintableText(out, key);
        out += " = ";
        describeInto(value, indent + 4, out);
        out += ";\n";
      });
      out.append(indent, ' ');
      out += "}";
      return;
    }
    default:
      return;
  }
}

}  // namespace

void PreferencesDomain::Free::operator()(void* node) const { plist_free(node); }

std::optional<PreferencesDomain> PreferencesDomain::read(std::string_view name) {
  const std::optional<std::string> folder = configHome();
  if (!folder) return std::nullopt;
  const std::optional<std::string> bytes =
      readRegularFile(*folder + "/" + std::string(name) + ".plist", kSettingsFileLimit);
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
    std::string description;
    describeInto(value, 0, description);
    entries.emplace_back(key, std::move(description));
  });
  return entries;
}

bool removeKeysFromOwnDefaults(const std::vector<std::string>& keys) {
  const std::optional<std::string> folder = configHome();
  if (!folder) return true;
  const std::string path = *folder + "/quillorycl.plist";
  const std::optional<std::string> bytes = readRegularFile(path, kSettingsFileLimit);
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

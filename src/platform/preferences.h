#ifndef QUILLORYCL_PLATFORM_PREFERENCES_H_
#define QUILLORYCL_PLATFORM_PREFERENCES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {

/// A persistent preferences domain: a property-list dictionary read from
/// `<config home>/<name>.plist` (XML or binary). Read-only; its entries keep
/// the file's order.
class PreferencesDomain {
 public:
  /// Reads the domain `name` afresh; nullopt when its file is missing, no
  /// regular file (a FIFO, a device), unreadable, larger than
  /// kSettingsFileLimit or does not hold a dictionary (see fromBytes).
  static std::optional<PreferencesDomain> read(std::string_view name);

  /// Parses a property list held in memory, XML (a UTF-8 byte-order mark
  /// before it is passed over) or binary; nullopt unless it is a dictionary.
  /// Any bytes are safe: lists nested more than 100 levels
  /// deep or holding more than 100,000 values (shared binary objects counted
  /// at each reference) are refused (see plist_parsing.h). An entry whose key
  /// holds a NUL character is passed over.
  static std::optional<PreferencesDomain> fromBytes(std::string_view bytes);

  /// The keys, in file order.
  std::vector<std::string> keys() const;

  /// The text stored under `key`; nullopt when missing or not a text.
  std::optional<std::string> text(std::string_view key) const;

  /// The truth of the number under `key`: a boolean's value, a non-zero
  /// integer or real is true; nullopt when missing or not a number.
  std::optional<bool> truth(std::string_view key) const;

  /// Each entry as its key and its value's description (describePlist in
  /// plist_description.h), in file order: a text as it is, an integer in
  /// decimal (unsigned ones above 2^63 - 1 in full), a boolean as 1 or 0, a
  /// real in the shortest form that reads back, a date as
  /// "YYYY-MM-DD HH:MM:SS +0000" in UTC (years from -999,999 to 9,999,999),
  /// data by its length and bytes, arrays and dictionaries over indented
  /// lines. Every text and nested key inside a value is in its printable form
  /// (printableText); the entry keys are given as they are.
  std::vector<std::pair<std::string, std::string>> describedEntries() const;

 private:
  /// Frees a libplist node tree; libplist's header stays out of this one.
  struct Free {
    void operator()(void* node) const;
  };
  /// The owned top dictionary.
  using Node = std::unique_ptr<void, Free>;
  /// A domain over the dictionary `root`.
  explicit PreferencesDomain(Node root) : root_(std::move(root)) {}

  Node root_;
};

/// Removes `keys` from the domain `name`, `<config home>/<name>.plist`,
/// rewriting that file atomically in its own format (XML or binary; an XML
/// file loses a byte-order mark). Does nothing when the file does not exist or
/// holds no dictionary, or when none of `keys` is in it. False, leaving the
/// file as it is, when it exists but cannot be read (no permission, no regular
/// file, larger than kSettingsFileLimit), is a property list beyond the limits
/// of fromBytes, or when a needed rewrite failed.
bool removeKeysFromDomain(std::string_view name, const std::vector<std::string>& keys);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PREFERENCES_H_

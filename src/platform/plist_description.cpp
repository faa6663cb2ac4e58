#include "platform/plist_description.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>

#include "platform/printable_text.h"

namespace quillory {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr int64_t kPlistEpochOffset = 978307200;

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
  const std::string xml = plistXml(node);
  const std::string open = "<" + std::string(tag) + ">";
  const size_t start = xml.find(open);
  if (start == std::string::npos) return "";
  const size_t end = xml.find('<', start + open.size());
  if (end == std::string::npos) return "";
  return xml.substr(start + open.size(), end - start - open.size());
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
  // Towards the earlier second where the microseconds carry a sign. libplist
  // gives their size alone, so its dates before 2001 are cut towards 2001 like
  // their seconds.
  int64_t unixSeconds = kPlistEpochOffset + seconds;
  if (microseconds < 0) --unixSeconds;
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

std::string describePlist(plist_t node) {
  std::string description;
  describeInto(node, 0, description);
  return description;
}

}  // namespace quillory

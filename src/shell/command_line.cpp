#include "shell/command_line.h"

#include <string_view>

#include "platform/unicode.h"

namespace quillory {

std::vector<std::string> decodeArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  if (argc > 1) arguments.reserve(static_cast<size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) {
    // A file name need not be UTF-8, and a repaired one would name another
    // file: the one after "path" or "create" keeps its bytes.
    const bool isFileName =
        i == 2 && (std::string_view(argv[1]) == "path" || std::string_view(argv[1]) == "create");
    arguments.push_back(isFileName ? std::string(argv[i]) : toValidUtf8(argv[i]));
  }
  return arguments;
}

std::string commandLineFromWords(const std::vector<std::string>& words) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined.push_back(' ');
    joined.append(words[i]);
  }
  const std::string_view trimmed = trimWhitespaceAndNewlines(joined);
  if (trimmed.empty()) return "l";
  return std::string(trimmed);
}

}  // namespace quillory

#ifndef QUILLORYCL_SHELL_COMMAND_LINE_H_
#define QUILLORYCL_SHELL_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace quillory {

/// The process arguments after the program's name, each as UTF-8 text with
/// every ill-formed byte sequence replaced by U+FFFD; only the file name after
/// a first argument "path" or "create" keeps its bytes as they are.
std::vector<std::string> decodeArguments(int argc, const char* const* argv);

/// The one command line that `words` make: joined with a single blank
/// between each two, trimmed of white space and line breaks at both ends,
/// and "l" when nothing is left.
std::string commandLineFromWords(const std::vector<std::string>& words);

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_COMMAND_LINE_H_

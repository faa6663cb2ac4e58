#ifndef QUILLORYCL_SHELL_HELP_TEXT_H_
#define QUILLORYCL_SHELL_HELP_TEXT_H_

#include <string_view>

namespace quillory {

/// The help of the commands: a banner, the change log and the commands
/// section. Every line ends with "\n"; ASCII only.
extern const std::string_view helpText;

/// The help of the command-line forms "path" and "create", which the tool
/// adds after helpText when it runs without arguments.
extern const std::string_view commandLineHelpText;

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_HELP_TEXT_H_

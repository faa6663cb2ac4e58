#ifndef QUILLORYCL_SHELL_ENTRY_POINT_H_
#define QUILLORYCL_SHELL_ENTRY_POINT_H_

#include <string>
#include <vector>

#include "shell/logger.h"

namespace quillory {

/// Exit status of a run that went through (a command ran, the help, "create").
inline constexpr int kExitSuccess = 0;
/// Exit status of "path" or "create" without a path.
inline constexpr int kExitMissingPath = 1;
/// Exit status when the companion application's preferences domain is missing.
inline constexpr int kExitNoPreferences = 2;
/// Exit status of a run that could not go on: it ran out of memory, or a
/// closed standard stream could not be given /dev/null.
inline constexpr int kExitCannotRun = 3;

/// Runs the tool on `arguments` (the process arguments after the program's
/// name) and returns the exit status: no arguments logs the help; "path" FILE
/// [WORD...] runs the words on FILE; "create" FILE makes an empty file there;
/// any other words run as one command line on the list file of the
/// companion's preferences (or the default list file).
int runEntryPoint(const std::vector<std::string>& arguments, Logger& logger);

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_ENTRY_POINT_H_

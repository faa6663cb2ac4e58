#ifndef QUILLORYCL_SHELL_LOGGER_H_
#define QUILLORYCL_SHELL_LOGGER_H_

#include <string_view>
#include <vector>

#include "model/task.h"

namespace quillory {

/// Where the command shell sends every message and every listing. The
/// command processor refers to one without owning it.
class Logger {
 public:
  virtual ~Logger() = default;

  /// Writes one message.
  virtual void log(std::string_view message) = 0;

  /// Writes a listing of `lines`, in the order given.
  virtual void printList(const std::vector<DisplayLine>& lines) = 0;

  /// Asks the output to clear itself (before the "c" command lists again).
  virtual void clear() = 0;

  /// Tells the output that the run quits after a successful save.
  virtual void quit() = 0;

  /// Tells the output which list file was set up as the default one.
  virtual void updateListPath(std::string_view path) = 0;
};

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_LOGGER_H_

#ifndef QUILLORYCL_MODEL_TASK_H_
#define QUILLORYCL_MODEL_TASK_H_

#include <cstdint>
#include <string>

namespace quillory {

/// One to-do entry: its wording and its progress in percent (100 done, 0 not
/// started, any other value in progress).
struct Task {
  std::string text;
  int64_t percent = 0;

  friend bool operator==(const Task&, const Task&) = default;
};

/// A task prepared for printing: `text` is the finished line (glyph, number
/// and task text), `percent` the task's percentage.
using DisplayLine = Task;

/// The outcome of a list operation: carried out, or refused/failed.
enum class Result { Success, Error };

}  // namespace quillory

#endif  // QUILLORYCL_MODEL_TASK_H_

#ifndef QUILLORYCL_MODEL_LIST_H_
#define QUILLORYCL_MODEL_LIST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/task.h"
#include "platform/file_lock.h"

namespace quillory {

/// The tasks of one list file, in file order, with the operations the
/// commands apply to them. Positions are 1-based and given as text; a text
/// that is not a decimal integer from 1 to count() is refused with
/// Result::Error and leaves the list unchanged. Only construction and save()
/// touch the file.
///
/// The members are defined in three sources, one for each group below:
/// list.cpp (construction and the task operations), display.cpp (the numbered
/// and printed lines) and list_file.cpp (reading and writing the file).
class List {
 public:
  // Construction and the task operations (list.cpp).

  /// Makes a list for the file at `path` and loads it (see load()).
  static std::shared_ptr<List> create(std::string path);

  /// Sets the fields and loads the file at `path`; never fails.
  explicit List(std::string path);

  /// The list file's path, as given to the constructor.
  std::optional<std::string> path() const { return path_; }

  /// The number of tasks.
  int64_t count() const { return static_cast<int64_t>(items.size()); }

  /// Stable partition: the done tasks (percent exactly 100) first when
  /// `doneFirst`, else last.
  void sort(bool doneFirst = false);

  /// A copy of all tasks when `includeAll`, else of those not done.
  std::vector<Task> filtered(bool includeAll = false) const;

  /// Appends (text, 0) unless `text` is empty; the text is stored unchanged.
  void add(std::string text);

  /// Removes the task at `position`.
  Result remove(std::string_view position);

  /// Sets the progress of the task at `position`: a done task goes back to
  /// 0, any other takes `percent` bounded to 0..100. Error when the position
  /// is refused or `percent` is absent.
  Result setPercent(std::string_view position, std::optional<int64_t> percent = 100);

  /// Exchanges the tasks at the two positions; equal positions change nothing.
  Result swap(std::string_view first, std::string_view second);

  /// Removes every task.
  void clear();

  // The numbered and printed lines (display.cpp).

  /// The tasks given, in order, with their 1-based index plus `offset`
  /// written before ("(n)\t" text) or after (text "\t(n)") their text.
  static std::vector<Task> numbered(const std::vector<Task>& tasks, bool numberAtEnd,
                                    int64_t offset = 0);

  /// The lines to print: every task numbered by its position in the whole
  /// list, the done ones left out unless `includeAll`, each preceded by its
  /// glyph and a blank. Reads the companion's itemNumberPosition afresh.
  std::vector<DisplayLine> display(bool includeAll = false) const;

  // The list file (list_file.cpp).

  /// Fills `items` from the file at path(): creates it empty when missing,
  /// locks it against other runs of the tool (see releaseLock()), reads it
  /// with its encoding detected and splits it into lines at "\n" (a "\r"
  /// right before it belongs to the line break), skipping empty lines. A
  /// path that names no regular file, a file that cannot be read or decoded,
  /// holds a NUL character or does not fit in memory prints "Error loading
  /// file."; a list that another run holds for more than a few seconds
  /// prints that the list is in use. Either way no tasks are left.
  void load();

  /// Writes every task as a line of the file format, atomically, in UTF-8,
  /// removing the temporary files that ended runs left beside it, then lets
  /// the lock go (see releaseLock()). Prints "Error writing file." and
  /// returns Error when it cannot; a file that failed to load in this run,
  /// and one the user may not write, is never written over.
  Result save();

  /// Lets other runs of the tool at the list file; load() took the lock, and
  /// save() and destruction let it go too. Call when the list will not be
  /// saved, before slow work.
  void releaseLock() { lock_.release(); }

  /// The task of one file line: the text before the last "\t%", the
  /// percentage after it (0 when it does not read). A line without "\t%" is
  /// all text, at 0 percent.
  Task parseTaskLine(std::string_view line) const;

  /// The file line of `task`: its text (line feeds as blanks), "\t%", the
  /// percentage in decimal.
  std::string formatTaskLine(const Task& task) const;

  /// The tasks in file order.
  std::vector<Task> items;
  /// The line separator of the list file.
  const std::string separator;
  /// The separator between a task's text and its percentage.
  const std::string percentSeparator;

 private:
  /// Resolves a position text to an index into `items`, or nullopt.
  std::optional<size_t> indexOf(std::string_view position) const;

  /// Fills `items` with the tasks of the lines of `text`; false, with some
  /// tasks left, when memory runs out.
  bool splitIntoTasks(std::string_view text);

  std::optional<std::string> path_;
  bool loadFailed_ = false;
  /// The lock on the list file, held from load() to releaseLock().
  FileLock lock_;
};

}  // namespace quillory

#endif  // QUILLORYCL_MODEL_LIST_H_

// List's construction and the operations the commands apply to its tasks. The
// file is read and written in list_file.cpp, the printed lines made in
// display.cpp.

#include "model/list.h"

#include <algorithm>
#include <utility>

#include "platform/decimal.h"

namespace quillory {

std::shared_ptr<List> List::create(std::string path) {
  return std::make_shared<List>(std::move(path));
}

// load() runs in the body, after every member has been initialized, so the list holds the file's
// tasks as soon as it exists.
List::List(std::string path) : separator("\n"), percentSeparator("\t%"), path_(std::move(path)) {
  load();
}

// Positions are 1-based text; unparsable text, 0, a negative number or one past count() gives
// nullopt. For example, "3" on five tasks gives index 2.
std::optional<size_t> List::indexOf(std::string_view position) const {
  std::optional<int64_t> n = parseDecimalInteger(position);
  if (!n || *n < 1 || *n > count()) return std::nullopt;
  return static_cast<size_t>(*n - 1);
}

void List::sort(bool doneFirst) {
  // stable_partition keeps the order within each group; doneFirst moves tasks at exactly 100 to
  // the front, and otherwise moves them to the back.
  std::stable_partition(items.begin(), items.end(), [doneFirst](const Task& task) {
    return (task.percent == 100) == doneFirst;
  });
}

std::vector<Task> List::filtered(bool includeAll) const {
  if (includeAll) return items;
  std::vector<Task> open;
  for (const Task& task : items)
    if (task.percent != 100) open.push_back(task);
  return open;
}

void List::add(std::string text) {
  // Empty text adds nothing; a new task starts at 0 percent.
  if (text.empty()) return;
  items.push_back(Task{std::move(text), 0});
}

Result List::remove(std::string_view position) {
  std::optional<size_t> index = indexOf(position);
  if (!index) return Result::Error;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(*index));
  return Result::Success;
}

Result List::setPercent(std::string_view position, std::optional<int64_t> percent) {
  std::optional<size_t> index = indexOf(position);
  if (!index || !percent) return Result::Error;
  Task& task = items[*index];
  // A done task goes back to 0 whatever percent is given; any other task is clamped, so 150
  // becomes 100 and -5 becomes 0.
  task.percent = task.percent == 100 ? 0 : std::clamp<int64_t>(*percent, 0, 100);
  return Result::Success;
}

Result List::swap(std::string_view first, std::string_view second) {
  std::optional<size_t> a = indexOf(first);
  std::optional<size_t> b = indexOf(second);
  // Both positions must be valid; giving the same position twice leaves the list as it was.
  if (!a || !b) return Result::Error;
  std::swap(items[*a], items[*b]);
  return Result::Success;
}

void List::clear() { items.clear(); }

}  // namespace quillory

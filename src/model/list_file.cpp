// Reading and writing the list file: one task a line, its text, "\t%" and its
// percentage in decimal, lines joined by "\n" without a final line break.

#include <charconv>
#include <string>

#include "model/list.h"
#include "platform/decimal.h"
#include "platform/file_system.h"
#include "platform/output.h"
#include "platform/text_file.h"

namespace quillory {

void List::load() {
  items.clear();
  loadFailed_ = false;
  const std::string& file = *path_;
  if (!fileExists(file)) createEmptyFile(file);
  std::optional<std::string> text = readTextFile(file);
  if (!text) {
    // The file may still hold tasks that we could not decode; remember it so
    // that no save of this run writes the empty list over them.
    loadFailed_ = true;
    writeLine("Error loading file.");
    return;
  }
  std::string_view rest = *text;
  // One task a line at most: room for all of them at once.
  size_t lines = 1;
  for (size_t at = rest.find(separator); at != std::string_view::npos;
       at = rest.find(separator, at + separator.size()))
    ++lines;
  items.reserve(lines);
  while (!rest.empty()) {
    size_t end = rest.find(separator);
    std::string_view line = rest.substr(0, end);
    if (!line.empty()) items.push_back(parseTaskLine(line));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + separator.size());
  }
}

Task List::parseTaskLine(std::string_view line) const {
  size_t last = line.rfind(percentSeparator);
  if (last == std::string_view::npos) return Task{std::string(line), 0};
  std::string_view percent = line.substr(last + percentSeparator.size());
  return Task{std::string(line.substr(0, last)), parseDecimalInteger(percent).value_or(0)};
}

std::string List::formatTaskLine(const Task& task) const {
  std::string line = task.text;
  // The format has no escapes: a line feed inside a text would split the task
  // in two on the next reading, so it is written as a blank.
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += percentSeparator;
  char digits[24];
  auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, task.percent);
  line.append(digits, end);
  return line;
}

Result List::save() {
  std::string contents;
  if (!loadFailed_) {
    size_t size = 0;
    for (const Task& task : items) size += task.text.size() + 24;
    contents.reserve(size);
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) contents += separator;
      contents += formatTaskLine(items[i]);
    }
  }
  // Reading drops one leading U+FEFF as a byte-order mark; a first text that
  // begins with that character gets a mark of its own in front, so that it
  // reads back whole.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (contents.starts_with(kByteOrderMark)) contents.insert(0, kByteOrderMark);
  if (loadFailed_ || !writeFileAtomically(*path_, contents)) {
    writeLine("Error writing file.");
    return Result::Error;
  }
  return Result::Success;
}

}  // namespace quillory

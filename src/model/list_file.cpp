// Reading and writing the list file: one task a line, its text, "\t%" and its
// percentage in decimal, lines joined by "\n" without a final line break.

#include <charconv>
#include <chrono>
#include <new>
#include <string>

#include "model/list.h"
#include "platform/atomic_write.h"
#include "platform/decimal.h"
#include "platform/file_reading.h"
#include "platform/file_system.h"
#include "platform/output.h"
#include "platform/text_decoding.h"

namespace quillory {
namespace {

/// How long a run waits for another run that holds the list.
constexpr std::chrono::seconds kLockWait(5);

}  // namespace

void List::load() {
  items.clear();
  loadFailed_ = false;
  lock_.release();
  const std::string& file = *path_;
  if (!fileExists(file)) createEmptyFile(file);
  // Held until the save: another run of the tool that saves in between would
  // otherwise have its tasks saved over.
  lock_ = FileLock::acquire(file, kLockWait);
  if (lock_.status() == FileLock::Status::Busy) {
    loadFailed_ = true;
    writeLine("The list file is locked by another program. Please try again.");
    return;
  }
  std::optional<std::string> text;
  if (lock_.fd() >= 0) {
    if (std::optional<std::string> bytes = readRegularFile(lock_.fd(), kListFileLimit))
      text = decodeText(std::move(*bytes));
  }
  // The file may still hold tasks that could not be read; no save of this run
  // writes the empty list over them.
  if (!text || !splitIntoTasks(*text)) {
    items.clear();
    items.shrink_to_fit();
    loadFailed_ = true;
    writeLine("Error loading file.");
  }
}

bool List::splitIntoTasks(std::string_view text) {
  try {
    // One task a line at most: room for all of them at once.
    size_t lines = 1;
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, at + separator.size()))
      ++lines;
    items.reserve(lines);
    while (!text.empty()) {
      const size_t end = text.find(separator);
      std::string_view line = text.substr(0, end);
      // A carriage return before the line feed is part of the line break (a
      // list saved by a Windows editor); anywhere else it stays in the text.
      if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      if (!line.empty()) items.push_back(parseTaskLine(line));
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + separator.size());
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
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
  // in two on the next reading, and a NUL would make the file unreadable, so
  // each is written as a blank.
  for (char& c : line)
    if (c == '\n' || c == '\0') c = ' ';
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
  AtomicWriteOptions options;
  options.removeLeftovers = lock_.held();
  const bool written = !loadFailed_ && writeFileAtomically(*path_, contents, options);
  // The file is done with: other runs may read it now, this save included.
  lock_.release();
  if (!written) {
    writeLine("Error writing file.");
    return Result::Error;
  }
  return Result::Success;
}

}  // namespace quillory

// The glyphs of model/display.h, and the members of List (model/list.h) that
// build the numbered and printed lines with them.

#include "model/display.h"

#include <charconv>
#include <string>

#include "model/companion_preferences.h"
#include "model/list.h"

namespace quillory {

std::string_view glyphFor(int64_t percent) {
  if (percent == 0) return openGlyph;
  if (percent == 100) return doneGlyph;
  return progressGlyph;
}

namespace {

/// `n` in decimal.
std::string_view decimal(int64_t n, char (&buffer)[24]) {
  auto [end, ignored] = std::to_chars(buffer, buffer + sizeof buffer, n);
  return std::string_view(buffer, static_cast<size_t>(end - buffer));
}

/// Appends the numbered form of `text` with number `n` to `out`.
void appendNumbered(std::string& out, std::string_view text, int64_t n, bool numberAtEnd) {
  char buffer[24];
  std::string_view number = decimal(n, buffer);
  if (numberAtEnd) {
    out.append(text).append("\t(").append(number).append(")");
  } else {
    out.append("(").append(number).append(")\t").append(text);
  }
}

}  // namespace

std::vector<Task> List::numbered(const std::vector<Task>& tasks, bool numberAtEnd, int64_t offset) {
  std::vector<Task> result;
  result.reserve(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) {
    Task task{std::string(), tasks[i].percent};
    appendNumbered(task.text, tasks[i].text, static_cast<int64_t>(i) + 1 + offset, numberAtEnd);
    result.push_back(std::move(task));
  }
  return result;
}

std::vector<DisplayLine> List::display(bool includeAll) const {
  const bool numberAtEnd = readItemNumberPosition();
  // Numbering, filtering and decorating in one pass: each line is the glyph,
  // a blank and the task numbered by its position in the whole list.
  std::vector<DisplayLine> lines;
  lines.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const Task& task = items[i];
    if (!includeAll && task.percent == 100) continue;
    DisplayLine line{std::string(), task.percent};
    std::string_view glyph = glyphFor(task.percent);
    line.text.reserve(glyph.size() + task.text.size() + 26);
    line.text.append(glyph).append(" ");
    appendNumbered(line.text, task.text, static_cast<int64_t>(i) + 1, numberAtEnd);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace quillory

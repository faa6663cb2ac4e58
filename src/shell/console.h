#ifndef QUILLORYCL_SHELL_CONSOLE_H_
#define QUILLORYCL_SHELL_CONSOLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/task.h"
#include "shell/logger.h"

namespace quillory {

/// The terminal Logger: writes to standard output, one call of writeLine per
/// message or listing, styled with ANSI SGR sequences (faint 2, reset 0,
/// reverse 7, red 31). Holds no state.
class Console final : public Logger {
 public:
  Console() = default;

  /// Writes ESC[2m, the message unchanged, ESC[0m and a line break. The
  /// message is not escaped (the help text holds line breaks): whoever puts
  /// text from outside the tool into a message escapes it (printableText).
  void log(std::string_view message) override;

  /// Writes every line rendered by progressLine, each followed by "\n", as
  /// one piece; no lines write a single "\n". The control characters of the
  /// lines are printed escaped.
  void printList(const std::vector<DisplayLine>& lines) override;

  /// Does nothing.
  void clear() override {}

  /// Does nothing.
  void quit() override {}

  /// Ignores `path` and writes the red notice that updating is not
  /// implemented.
  void updateListPath(std::string_view path) override;

  /// The text printed for a display line `text` at `percent`: plain at 0;
  /// faint at 100; otherwise the share `percent` of the characters after the
  /// first ")" and the one character after it (the task text, with the
  /// number in front) in reverse video. A line without such a ")" gets the
  /// share of its task text (after the glyph and its blank, before a closing
  /// "\t(n)"); a percentage outside 0..100 counts as its nearest bound.
  /// Counts user-perceived characters of `text` and never cuts one apart.
  /// The line's control characters are printed escaped (printableText): a
  /// control character counts as one character (CR LF as one, as it is one
  /// user-perceived character) and the span never ends inside its escape.
  static std::string progressLine(std::string_view text, int64_t percent);
};

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_CONSOLE_H_

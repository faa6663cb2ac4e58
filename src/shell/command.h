#ifndef QUILLORYCL_SHELL_COMMAND_H_
#define QUILLORYCL_SHELL_COMMAND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillory {

/// The empty command line: nothing happens.
struct NoCommand {
  friend bool operator==(const NoCommand&, const NoCommand&) = default;
};

/// A first word that names no command; `line` is the whole command line.
struct UnknownCommand {
  std::string line;
  friend bool operator==(const UnknownCommand&, const UnknownCommand&) = default;
};

/// "quit": save, then tell the output that the run quits.
struct QuitCommand {
  friend bool operator==(const QuitCommand&, const QuitCommand&) = default;
};

/// ".", "ls", "l": print the list, sorted in memory first when `sortDoneFirst`
/// holds a value, done tasks included when `includeAll`.
struct ListCommand {
  std::optional<bool> sortDoneFirst;
  bool includeAll = false;
  friend bool operator==(const ListCommand&, const ListCommand&) = default;
};

/// "s" with exactly two positions: exchange those tasks.
struct SwapCommand {
  std::string first;
  std::string second;
  friend bool operator==(const SwapCommand&, const SwapCommand&) = default;
};

/// "s" with a number of words other than three.
struct UnclearSwapCommand {
  friend bool operator==(const UnclearSwapCommand&, const UnclearSwapCommand&) = default;
};

/// ">" (done last) and "<" (done first): sort, save and print.
struct SortCommand {
  bool doneFirst = false;
  friend bool operator==(const SortCommand&, const SortCommand&) = default;
};

/// "save".
struct SaveCommand {
  friend bool operator==(const SaveCommand&, const SaveCommand&) = default;
};

/// "help".
struct HelpCommand {
  friend bool operator==(const HelpCommand&, const HelpCommand&) = default;
};

/// "c": clear the output and print the list again.
struct ClearScreenCommand {
  friend bool operator==(const ClearScreenCommand&, const ClearScreenCommand&) = default;
};

/// "p": export the tasks not done (all of them when `includeAll`) as a PDF
/// document at `path` (empty for the default destination).
struct PdfExportCommand {
  bool includeAll = false;
  std::string path;
  friend bool operator==(const PdfExportCommand&, const PdfExportCommand&) = default;
};

/// "clean": remove every task and save.
struct CleanCommand {
  friend bool operator==(const CleanCommand&, const CleanCommand&) = default;
};

/// "settings": print the companion's preferences, or remove their keys from
/// the tool's own defaults when `clear`.
struct SettingsCommand {
  bool clear = false;
  friend bool operator==(const SettingsCommand&, const SettingsCommand&) = default;
};

/// A first word beginning with "+": add `text` (nothing when empty).
struct AddCommand {
  std::string text;
  friend bool operator==(const AddCommand&, const AddCommand&) = default;
};

/// A first word beginning with "-": delete the task at `position`.
struct DeleteCommand {
  std::string position;
  friend bool operator==(const DeleteCommand&, const DeleteCommand&) = default;
};

/// A first word beginning with "/": set the progress of the task at
/// `position` to `percent` (absent when the typed percentage does not read).
struct ProgressCommand {
  std::string position;
  std::optional<int64_t> percent;
  friend bool operator==(const ProgressCommand&, const ProgressCommand&) = default;
};

/// One command line, understood.
using Command = std::variant<NoCommand, UnknownCommand, QuitCommand, ListCommand, SwapCommand,
                             UnclearSwapCommand, SortCommand, SaveCommand, HelpCommand,
                             ClearScreenCommand, PdfExportCommand, CleanCommand, SettingsCommand,
                             AddCommand, DeleteCommand, ProgressCommand>;

/// True when running `command` may write the list file: quit, save, sort,
/// clean, swap, add, delete and progress; the others only read it.
bool writesTheList(const Command& command);

/// The pieces of `line` between its blanks (U+0020 only), empty pieces
/// included; at least one piece.
std::vector<std::string_view> splitWords(std::string_view line);

/// True when `word` is `expected` or canonically equivalent to it.
bool sameWord(std::string_view word, std::string_view expected);

/// Chooses the command of `line` by its first word (an exact command word,
/// else the prefix "+", "-" or "/") and reads its arguments.
Command parseCommand(std::string_view line);

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_COMMAND_H_

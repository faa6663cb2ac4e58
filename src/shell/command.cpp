/*
 * Turns one typed line into a Command value. The line is cut at each blank, and the first word is
 * compared with the exact command words, after canonical composition when it is not ASCII. Only
 * when no word matches do the prefixes "+", "-" and "/" choose an add, delete or progress command.
 * The helpers above read each command's arguments, from the split words or from the raw line.
 * writesTheList then separates the commands that may write the list file from those that only read
 * it.
 */
#include "shell/command.h"

#include "platform/decimal.h"
#include "platform/unicode.h"

namespace quillory {
namespace {

/// `text` without the characters of `set` (ASCII) at both ends.
std::string_view trimCharacters(std::string_view text, std::string_view set) {
  // Yields the empty view when every character is in `set`, so `last` is found only when something
  // survives; "- 3 -" with set "- " gives "3".
  const size_t first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

/// The text of an add: the line without its leading "+" signs and blanks and
/// without trailing blanks. Trailing "+" signs are the task's own ("learn C++").
std::string addedText(std::string_view line) {
  // Skips any mix of "+" and blanks, so "+ + buy milk" and "+buy milk" both give "buy milk", and a
  // lone "+" gives the empty text.
  const size_t first = line.find_first_not_of("+ ");
  if (first == std::string_view::npos) return {};
  return std::string(trimCharacters(line.substr(first), " "));
}

/// The words from `first` on, joined with one blank between each two.
std::string joinWords(const std::vector<std::string_view>& words, size_t first) {
  std::string joined;
  for (size_t i = first; i < words.size(); ++i) {
    // Empty words from runs of blanks are joined too, so splitting "my  file.pdf" and joining it
    // gives both blanks back.
    if (i > first) joined.push_back(' ');
    joined.append(words[i]);
  }
  return joined;
}

/// A command word as typed, in the form it is compared in: canonically
/// composed, so that equivalent spellings match the (ASCII) command words.
std::string comparableWord(std::string_view word) {
  return isAscii(word) ? std::string(word) : toNfc(word);
}

ListCommand parseListing(const std::vector<std::string_view>& words) {
  // With no option, or an unknown one such as the empty word a trailing blank leaves, the listing
  // neither sorts nor includes done tasks.
  if (words.size() < 2) return {};
  const std::string option = comparableWord(words[1]);
  if (option == "a") return {.sortDoneFirst = true, .includeAll = true};
  if (option == "<") return {.sortDoneFirst = true};
  if (option == ">") return {.sortDoneFirst = false};
  return {};
}

Command parseSwap(const std::vector<std::string_view>& words) {
  // Empty words count too: "s 1  2" splits into four words and is unclear.
  if (words.size() != 3) return UnclearSwapCommand{};
  return SwapCommand{std::string(words[1]), std::string(words[2])};
}

PdfExportCommand parsePdfExport(const std::vector<std::string_view>& words) {
  // Only a second word equal to "a" is the option: "p a" gives includeAll with an empty path, and
  // "p x.pdf" gives the path "x.pdf".
  const bool includeAll = words.size() >= 2 && sameWord(words[1], "a");
  return {.includeAll = includeAll, .path = joinWords(words, includeAll ? 2 : 1)};
}

ProgressCommand parseProgress(std::string_view line) {
  // Trimming "/" and blanks first makes "/1 50" and "/ 1 50" both give "1" and "50"; splitWords
  // yields at least one piece, so parts[0] exists even for "/".
  const std::vector<std::string_view> parts = splitWords(trimCharacters(line, "/ "));
  ProgressCommand command{.position = std::string(parts[0]), .percent = 100};
  if (parts.size() >= 2) command.percent = parseDecimalInteger(parts[1]);
  return command;
}

}  // namespace

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t begin = 0;
  for (size_t blank = line.find(' '); blank != std::string_view::npos;
       blank = line.find(' ', begin)) {
    // Cuts at every blank, so "a  b" gives "a", "" and "b".
    words.push_back(line.substr(begin, blank - begin));
    begin = blank + 1;
  }
  words.push_back(line.substr(begin));
  return words;
}

bool sameWord(std::string_view word, std::string_view expected) {
  if (word == expected) return true;
  // Two different ASCII words are never canonically equal, so the Unicode comparison is skipped.
  if (isAscii(word) && isAscii(expected)) return false;
  return canonicallyEqual(word, expected);
}

bool writesTheList(const Command& command) {
  return std::holds_alternative<QuitCommand>(command) ||
         std::holds_alternative<SaveCommand>(command) ||
         std::holds_alternative<SortCommand>(command) ||
         std::holds_alternative<CleanCommand>(command) ||
         std::holds_alternative<SwapCommand>(command) ||
         std::holds_alternative<AddCommand>(command) ||
         std::holds_alternative<DeleteCommand>(command) ||
         std::holds_alternative<ProgressCommand>(command);
}

Command parseCommand(std::string_view line) {
  if (line.empty()) return NoCommand{};
  const std::vector<std::string_view> words = splitWords(line);
  const std::string first = comparableWord(words[0]);

  // Exact words come before the prefixes, so ">" and "<" sort, and words like "save2" are unknown.
  if (first == "quit") return QuitCommand{};
  if (first == "." || first == "ls" || first == "l") return parseListing(words);
  if (first == "s") return parseSwap(words);
  if (first == ">") return SortCommand{.doneFirst = false};
  if (first == "<") return SortCommand{.doneFirst = true};
  if (first == "save") return SaveCommand{};
  if (first == "help") return HelpCommand{};
  if (first == "c") return ClearScreenCommand{};
  if (first == "p") return parsePdfExport(words);
  if (first == "clean") return CleanCommand{};
  if (first == "settings") {
    return SettingsCommand{.clear = words.size() >= 2 && sameWord(words[1], "clear")};
  }

  // The prefix is tested on the first word, but the argument is read from the whole line.
  if (words[0].starts_with('+')) return AddCommand{addedText(line)};
  if (words[0].starts_with('-')) return DeleteCommand{std::string(trimCharacters(line, "- "))};
  if (words[0].starts_with('/')) return parseProgress(line);
  return UnknownCommand{std::string(line)};
}

}  // namespace quillory

#ifndef QUILLORYCL_SHELL_COMMAND_PROCESSOR_H_
#define QUILLORYCL_SHELL_COMMAND_PROCESSOR_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/list.h"
#include "shell/command.h"
#include "shell/logger.h"

namespace quillory {

/// Runs commands on one task list and reports through a Logger. Opens the
/// list at a given path, or sets up the default list file
/// (<data folder>/Quillory/Liste.txt) when there is none; after a failed
/// set-up it holds no list, and every command that needs one says so and
/// writes nothing.
class CommandProcessor {
 public:
  /// Makes a processor (see the constructor).
  static std::shared_ptr<CommandProcessor> create(Logger& logger, std::optional<std::string> path);

  /// Opens the list at `path` (the empty text too), or sets up and opens the
  /// default list file when `path` is absent, logging its messages. `logger`
  /// must outlive the processor.
  CommandProcessor(Logger& logger, std::optional<std::string> path);

  CommandProcessor(const CommandProcessor&) = delete;
  CommandProcessor& operator=(const CommandProcessor&) = delete;

  /// Runs one command line; the empty line does nothing. Every problem
  /// becomes a message.
  void execute(std::string_view commandLine);

  /// Saves the list; logs a message when that fails.
  void save();

  /// Logs helpText.
  void help();

  /// The list the commands work on; null after a failed default set-up.
  const std::shared_ptr<List>& list() const { return list_; }

 private:
  void setUpDefaultList();
  /// True when there is a list; otherwise logs that no list is open.
  bool hasList();
  void printList(bool includeAll = false);

  void run(const NoCommand&) {}
  void run(const UnknownCommand& command);
  void run(const QuitCommand&);
  void run(const ListCommand& command);
  void run(const SwapCommand& command);
  void run(const UnclearSwapCommand&);
  void run(const SortCommand& command);
  void run(const SaveCommand&);
  void run(const HelpCommand&) { help(); }
  void run(const ClearScreenCommand&);
  void run(const PdfExportCommand& command);
  void run(const CleanCommand&);
  void run(const SettingsCommand& command);
  void run(const AddCommand& command);
  void run(const DeleteCommand& command);
  void run(const ProgressCommand& command);

  std::shared_ptr<List> list_;
  Logger& logger_;
};

}  // namespace quillory

#endif  // QUILLORYCL_SHELL_COMMAND_PROCESSOR_H_

// Text from outside the tool (command words, paths, preference keys and
// values) enters the messages through printableText: Console::log writes a
// message as it is, and its control characters would reach the terminal.

#include "shell/command_processor.h"

#include <utility>
#include <vector>

#include "model/companion_preferences.h"
#include "pdf/pdf_module.h"
#include "pdf/renderer_error.h"
#include "platform/file_system.h"
#include "platform/preferences.h"
#include "platform/printable_text.h"
#include "platform/user_folders.h"
#include "shell/help_text.h"

namespace quillory {
namespace {

constexpr std::string_view kNoListMessage =
    "No list is open. Set the list file in the app's preferences, or give one with the 'path' "
    "argument.";
constexpr std::string_view kIndexMessage = "Error: there is no item at the designated index.";
constexpr std::string_view kSaveFailedPrefix = "Error: unable to save the list to file at path ";
constexpr std::string_view kSetUpFailedMessage =
    "Error when initialising the list. Please specify your own location in the Preferences pane "
    "of the app.";

// The tool's own defaults domain, from which "settings clear" removes the
// companion's keys.
constexpr std::string_view kOwnDefaultsDomain = "quillorycl";

}  // namespace

std::shared_ptr<CommandProcessor> CommandProcessor::create(Logger& logger,
                                                           std::optional<std::string> path) {
  return std::make_shared<CommandProcessor>(logger, std::move(path));
}

CommandProcessor::CommandProcessor(Logger& logger, std::optional<std::string> path)
    : logger_(logger) {
  // A given path, even the empty one, is opened as it is: no welcome, no folder created and no
  // updateListPath call.
  if (path) {
    list_ = List::create(std::move(*path));
    return;
  }
  setUpDefaultList();
}

void CommandProcessor::setUpDefaultList() {
  logger_.log("Welcome in Quillory!");

  const std::optional<std::string> dataHome = dataFolder();
  if (!dataHome) {
    logger_.log(kSetUpFailedMessage);
    return;
  }
  // A data folder of "/" becomes "", so the folder is "/Quillory" rather than "//Quillory".
  const std::string folder = (*dataHome == "/" ? "" : *dataHome) + "/Quillory";
  // On a set-up failure list_ stays null, and every command that needs a list then only reports
  // that none is open.
  if (!createDirectories(folder)) {
    logger_.log(kSetUpFailedMessage);
    return;
  }

  const std::string file = folder + "/Liste.txt";
  // An existing entry is kept as it is, even when it is a folder; opening it is left to
  // List::create.
  if (fileExists(file)) {
    logger_.log("File already exists at path " + printableText(file));
  } else {
    createEmptyFile(file);
  }
  // The logger learns the path before the list is opened.
  logger_.updateListPath(file);
  list_ = List::create(file);
}

void CommandProcessor::execute(std::string_view commandLine) {
  const Command command = parseCommand(commandLine);
  // Only a command that writes the list keeps other runs out until its save;
  // any other lets them in before its work (a PDF export, a listing into a
  // slow pipe) begins.
  if (list_ && !writesTheList(command)) list_->releaseLock();
  // Each variant goes to its own run overload; NoCommand's does nothing.
  std::visit([this](const auto& chosen) { run(chosen); }, command);
}

void CommandProcessor::save() {
  if (!hasList()) return;
  // The path is shown escaped and without a full stop, unlike the quit message.
  if (list_->save() == Result::Error)
    logger_.log(std::string(kSaveFailedPrefix) + printableText(list_->path().value_or("")));
}

void CommandProcessor::help() { logger_.log(helpText); }

bool CommandProcessor::hasList() {
  if (list_) return true;
  // A command that needs a list stops right after this, so a missing list yields exactly one
  // message.
  logger_.log(kNoListMessage);
  return false;
}

void CommandProcessor::printList(bool includeAll) { logger_.printList(list_->display(includeAll)); }

void CommandProcessor::run(const UnknownCommand& command) {
  logger_.log("Unknown command: " + printableText(command.line) +
              ". Type 'help' to display the available commands.");
}

void CommandProcessor::run(const QuitCommand&) {
  if (!hasList()) return;
  // The logger is told to quit only after a successful save, so a failed save keeps the run going.
  if (list_->save() == Result::Error) {
    logger_.log(std::string(kSaveFailedPrefix) + printableText(list_->path().value_or("")) + ".");
    return;
  }
  logger_.quit();
}

void CommandProcessor::run(const ListCommand& command) {
  if (!hasList()) return;
  // The sort is in memory only and nothing is saved, which is why a listing does not count as
  // writing.
  if (command.sortDoneFirst) list_->sort(*command.sortDoneFirst);
  printList(command.includeAll);
}

void CommandProcessor::run(const SwapCommand& command) {
  if (!hasList()) return;
  // A refused swap returns before saving or printing, so the file keeps its bytes.
  if (list_->swap(command.first, command.second) == Result::Error) {
    logger_.log(kIndexMessage);
    return;
  }
  save();
  printList();
}

void CommandProcessor::run(const UnclearSwapCommand&) {
  logger_.log("Error: arguments are unclear.");
}

void CommandProcessor::run(const SortCommand& command) {
  if (!hasList()) return;
  list_->sort(command.doneFirst);
  save();
  printList();
}

void CommandProcessor::run(const SaveCommand&) { save(); }

void CommandProcessor::run(const ClearScreenCommand&) {
  // The clear and the blank line come before the list check, so they happen even without a list.
  logger_.clear();
  logger_.log(" ");
  if (!hasList()) return;
  printList();
}

void CommandProcessor::run(const PdfExportCommand& command) {
  if (!hasList()) return;
  try {
    // Only the filtered tasks are passed on; an empty path leaves the destination to the module.
    switch (renderWithPdfModule(list_->filtered(command.includeAll), command.path)) {
      case PdfModuleResult::Rendered:
        break;
      case PdfModuleResult::NotWritten:
        logger_.log("Error: the PDF document could not be written.");
        break;
      case PdfModuleResult::Unavailable:
        logger_.log("The PDF export is not available: its module could not be loaded.");
        break;
    }
  } catch (RendererError error) {
    // Any renderer error other than FileExists is reported as a missing destination folder.
    if (error == RendererError::FileExists)
      logger_.log("The file already exists.");
    else
      logger_.log("The destination directory containing the ouput file doesn't exists.");
  }
}

void CommandProcessor::run(const CleanCommand&) {
  if (!hasList()) return;
  // Clearing saves but prints no list.
  list_->clear();
  save();
}

void CommandProcessor::run(const SettingsCommand& command) {
  // Needs no list. When the companion's preferences cannot be read, nothing is logged at all.
  const std::optional<PreferencesDomain> domain = PreferencesDomain::read(companionIdentifier);
  if (!domain) return;
  if (command.clear) {
    // Removes the companion's keys from the tool's own domain, not from the companion's.
    if (removeKeysFromDomain(kOwnDefaultsDomain, domain->keys()))
      logger_.log("Preferences cleaned.");
    else
      logger_.log("Error: unable to clean the preferences.");
    return;
  }
  // The description holds its texts escaped already.
  for (const auto& [key, description] : domain->describedEntries())
    logger_.log(printableText(key) + ": " + description);
}

void CommandProcessor::run(const AddCommand& command) {
  if (!hasList()) return;
  list_->add(command.text);
  save();
  printList();
}

void CommandProcessor::run(const DeleteCommand& command) {
  if (!hasList()) return;
  // A failed delete still saves and prints; the index message is just logged first.
  if (list_->remove(command.position) == Result::Error) logger_.log(kIndexMessage);
  save();
  printList();
}

void CommandProcessor::run(const ProgressCommand& command) {
  if (!hasList()) return;
  // As with delete, a refused position logs the index message and the list is still saved and
  // printed.
  if (list_->setPercent(command.position, command.percent) == Result::Error)
    logger_.log(kIndexMessage);
  save();
  printList();
}

}  // namespace quillory

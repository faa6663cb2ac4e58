/*
 * Turns the process arguments into one run. With no arguments it logs the command help followed by
 * the command-line help. "path" takes the list file from the second argument and runs the words
 * after it, while "create" makes an empty file and stops. Any other first word reads the list path
 * from the companion's preferences and runs every argument. The chosen path and words then go to
 * one CommandProcessor.
 */
#include "shell/entry_point.h"

#include <optional>
#include <utility>

#include "model/companion_preferences.h"
#include "platform/file_system.h"
#include "platform/preferences.h"
#include "shell/command_line.h"
#include "shell/command_processor.h"
#include "shell/help_text.h"

namespace quillory {

int runEntryPoint(const std::vector<std::string>& arguments, Logger& logger) {
  if (arguments.empty()) {
    std::string help;
    // Reserving the sum of both sizes lets the two appends fill a single buffer.
    help.reserve(helpText.size() + commandLineHelpText.size());
    help.append(helpText).append(commandLineHelpText);
    logger.log(help);
    return kExitSuccess;
  }

  std::optional<std::string> listPath;
  std::vector<std::string> words;
  // Indexing is valid because the empty case has already returned.
  const std::string& first = arguments[0];

  if (first == "path") {
    if (arguments.size() < 2) {
      logger.log("Expected a path.");
      return kExitMissingPath;
    }
    listPath = arguments[1];
    // The size is at least two here, so begin() + 2 is at most end(); with exactly two arguments
    // the word list is empty.
    words.assign(arguments.begin() + 2, arguments.end());
    // A missing file is only reported: the run still goes on to the processor with that path.
    if (!fileExists(*listPath)) {
      logger.log(
          "There is no file at the given path. Please create it first, using the 'create' "
          "command.");
    }
  } else if (first == "create") {
    if (arguments.size() < 2) {
      logger.log("Expected a path.");
      return kExitMissingPath;
    }
    if (fileExists(arguments[1]))
      logger.log("The file already exists.");
    else if (!createEmptyFile(arguments[1]))
      logger.log("Error: the file could not be created.");
    return kExitSuccess;
  } else {
    const std::optional<PreferencesDomain> domain = PreferencesDomain::read(companionIdentifier);
    if (!domain) {
      logger.log(
          "No file in the preferences from the app. Either set it in the app preferences, or "
          "specify a file with the 'path' argument.");
      return kExitNoPreferences;
    }
    listPath = domain->text(listFilePathKey);
    // Here the first word is itself a command, so every argument belongs to the command line.
    words = arguments;
  }

  CommandProcessor processor(logger, std::move(listPath));
  processor.execute(commandLineFromWords(words));
  return kExitSuccess;
}

}  // namespace quillory

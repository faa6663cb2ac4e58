#ifndef QUILLORYCL_TESTS_E2E_E2E_CASE_H_
#define QUILLORYCL_TESTS_E2E_E2E_CASE_H_

// One end-to-end case: a temporary home prepared with files and preferences,
// one or more runs of the built quillorycl in it, and what each run must
// print and what the files must hold afterwards. Texts may hold the
// placeholders $HOME, $LIST ($HOME/list.txt), $DATA ($HOME/.local/share) and
// $CONFIG ($HOME/.config), replaced before use.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_environment.h"

namespace quillory::e2e {

using testing::PlistValue;
using PlistEntries = std::vector<std::pair<std::string, PlistValue>>;

/// One run of the tool and what it must give.
struct Step {
  std::vector<std::string> arguments;
  std::string out;
  int status = 0;
};

/// A property-list file written before the runs.
struct PlistFile {
  std::string path;
  PlistEntries entries;
  bool binary = false;
};

struct Case {
  std::string name;
  /// The bytes of $LIST before the runs; nullopt: no file there.
  std::optional<std::string> list;
  /// The companion's preferences domain; nullopt: no domain file.
  std::optional<PlistEntries> companion = PlistEntries{{"listFilePath", PlistValue::Text("$LIST")}};
  bool binaryCompanion = false;
  /// Further files (path, bytes), folders and property lists to make first.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> folders;
  std::vector<PlistFile> plists;
  /// Environment variables set (or, with nullopt, unset) for the runs.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  /// The lines of the password database that the runs see: their own
  /// /etc/passwd, read through files alone, in a private mount namespace. A
  /// case that cannot have one here is skipped.
  std::optional<std::string> passwd;
  /// Runs a copy of the executable alone in a folder of its own.
  bool isolatedExecutable = false;
  /// Limits the size of files the runs may write (RLIMIT_FSIZE), in bytes.
  std::optional<uint64_t> fileSizeLimit;
  std::vector<Step> steps;
  /// The bytes of $LIST after the runs; nullopt: no file there.
  std::optional<std::string> listAfter;
  /// Other files after the runs: their bytes, or nullopt for nothing there.
  std::vector<std::pair<std::string, std::optional<std::string>>> filesAfter;
  /// PDF documents that must exist after the runs, with the task texts that
  /// they show, in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> pdfsAfter;
  /// When set, the tool's own defaults file must hold exactly these keys.
  std::optional<std::vector<std::string>> ownDefaultsKeysAfter;
};

/// Prepares a temporary home, runs every step and checks the results.
void runCase(const Case& c);

/// The parameterised test that runs one Case; each table instantiates it.
class ToolRun : public ::testing::TestWithParam<Case> {};

/// Prints the case's name (for test failure messages).
void PrintTo(const Case& c, std::ostream* os);

/// The test name of a case.
std::string caseName(const Case& c);

/// A message as the tool logs it: faint, then a line break.
std::string message(std::string_view text);
/// The unknown-command message for `line`.
std::string unknownCommand(std::string_view line);
/// A listing of rendered lines, each followed by a line break.
std::string listing(const std::vector<std::string>& lines);
/// A task at 0 percent, number before its text.
std::string openTask(int number, std::string_view text);
/// A done task, number before its text, faint.
std::string doneTask(int number, std::string_view text);
/// A task in progress: `highlighted` in reverse video, then `rest`.
std::string taskInProgress(int number, std::string_view highlighted, std::string_view rest);
/// The console's red notice for a default list file.
std::string updateNotice();
/// The greeting logged when the preferences name no list file.
std::string welcomeMessage();
/// The message of a run whose companion domain is missing.
std::string noPreferencesMessage();
/// The message logged when the default list file cannot be set up.
std::string setUpFailedMessage();
/// The message of a command that needs a list when none is open.
std::string noListMessage();
/// The help logged by the "help" command.
std::string helpMessage();
/// The help logged when the tool runs without arguments.
std::string startupHelpMessage();

}  // namespace quillory::e2e

#endif  // QUILLORYCL_TESTS_E2E_E2E_CASE_H_

/*
 * Runs one end-to-end Case. It first builds a temporary home with the case's folders, files, list
 * and property lists. It then runs the built executable once per Step as a child process, with a
 * controlled environment and working folder, and compares standard output, exit status and an
 * empty standard error. Afterwards it checks the list file, the other files, the PDF text, the
 * keys of the tool's own defaults file, and that the companion's domain is unchanged. The helpers
 * at the end render expected output the way the tool prints it.
 */
#include "e2e/e2e_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/preferences.h"
#include "shell/help_text.h"
#include "support/child_process.h"

#ifndef QUILLORYCL_EXECUTABLE
#error "QUILLORYCL_EXECUTABLE must name the built executable"
#endif

namespace quillory::e2e {
namespace {

using testing::BoundFile;
using testing::ChildProcessResult;
using testing::readBytes;
using testing::runChildProcess;
using testing::StreamRoute;
using testing::TempDir;
using testing::writeBytes;
using testing::writePlist;

/// Replaces the placeholders of `text`.
std::string expand(std::string text, const std::map<std::string, std::string>& placeholders) {
  // Names are visited in the map's order ($CONFIG, $DATA, $HOME, $LIST). After each replacement
  // the search resumes past the inserted value, so a value that contains the name is not
  // rescanned. With home /tmp/h, "$LIST/x" becomes "/tmp/h/list.txt/x".
  for (const auto& [name, value] : placeholders) {
    for (size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  }
  return text;
}

PlistEntries expand(PlistEntries entries, const std::map<std::string, std::string>& placeholders) {
  for (auto& [key, value] : entries) {
    // Only text values carry placeholders; booleans and other kinds pass through as they are.
    if (value.kind == PlistValue::Kind::Text) value.text = expand(value.text, placeholders);
  }
  return entries;
}

/// The environment of a run: the temporary home and its XDG folders, the
/// sanitizers' settings when present, then the case's own changes.
std::vector<std::string> environmentFor(const Case& c, const std::string& home,
                                        const std::map<std::string, std::string>& placeholders) {
  // A map keeps one value per name, so each later assignment overrides an earlier one, and the
  // result comes out sorted by name.
  std::map<std::string, std::string> variables = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_DATA_HOME", home + "/.local/share"},
  };
  // Sanitizer settings come after the home entries and the case's own changes come last, so the
  // case wins. A nullopt value removes the variable, even HOME.
  for (const auto& [name, value] : testing::sanitizerSettings()) variables[name] = value;
  for (const auto& [name, value] : c.environment) {
    if (value)
      variables[name] = expand(*value, placeholders);
    else
      variables.erase(name);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return environment;
}

/// The non-empty lines of the text that poppler reads from the PDF document
/// at `path`.
std::vector<std::string> textLinesOfPdf(const std::string& path, const std::string& folder) {
  // Given "-" as its output, pdftotext writes the text to standard output. HOME points at the test
  // folder so the tool reads nothing of the machine's user.
  const ChildProcessResult text = runChildProcess({.executable = "/usr/bin/pdftotext",
                                                   .arguments = {path, "-"},
                                                   .environment = {"HOME=" + folder},
                                                   .workingFolder = folder,
                                                   .standardError = StreamRoute::Collect});
  EXPECT_EQ(text.status, 0) << "pdftotext " << path << ": " << text.err;
  std::vector<std::string> lines;
  size_t begin = 0;
  // The text is split at each line feed, and anything after the last one is dropped. Empty lines
  // and lone form feeds (page breaks) are skipped, so only task texts remain.
  for (size_t end; (end = text.out.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::string line = text.out.substr(begin, end - begin);
    if (!line.empty() && line != "\f") lines.push_back(line);
  }
  return lines;
}

// Makes failure output readable: an escape shows as \e and a tab as \t, and a line feed shows as
// \n followed by a real break, so the lines still line up.
std::string printable(std::string_view bytes) {
  std::string shown;
  for (unsigned char ch : bytes) {
    if (ch == 0x1b)
      shown += "\\e";
    else if (ch == '\t')
      shown += "\\t";
    else if (ch == '\n')
      shown += "\\n\n";
    else
      shown += static_cast<char>(ch);
  }
  return shown;
}

}  // namespace

void runCase(const Case& c) {
  // The name service cache daemon would answer from the machine's database.
  if (c.passwd && testing::nameServiceCacheRuns())
    GTEST_SKIP() << "nscd serves the password database on this machine";
  TempDir dir;
  const std::string home = dir.path();
  const std::map<std::string, std::string> placeholders = {
      {"$HOME", home},
      {"$LIST", home + "/list.txt"},
      {"$DATA", home + "/.local/share"},
      {"$CONFIG", home + "/.config"},
  };
  // The same path that the $LIST placeholder stands for, so expected texts and these checks agree.
  const std::string listPath = home + "/list.txt";
  const std::string companionPath = home + "/.config/com.quillory.Quillory.plist";

  for (const std::string& folder : c.folders)
    std::filesystem::create_directories(expand(folder, placeholders));
  for (const auto& [path, bytes] : c.files) writeBytes(expand(path, placeholders), bytes);
  if (c.list) writeBytes(listPath, *c.list);
  if (c.companion) writePlist(companionPath, expand(*c.companion, placeholders), c.binaryCompanion);
  for (const PlistFile& plist : c.plists)
    writePlist(expand(plist.path, placeholders), expand(plist.entries, placeholders), plist.binary);
  // Taken before any run, so the final check can prove that no step wrote to the companion's
  // domain.
  const std::string companionBefore = readBytes(companionPath);

  std::string executable = QUILLORYCL_EXECUTABLE;
  // A copy in a folder of its own has none of the files that sit beside the built executable; the
  // PDF cases use this to run without the export module.
  if (c.isolatedExecutable) {
    const std::string folder = home + "/isolated";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(executable, folder + "/quillorycl");
    executable = folder + "/quillorycl";
  }

  const std::vector<std::string> environment = environmentFor(c, home, placeholders);
  // Holds the bound password files, and lives until the last step has run.
  TempDir system;
  const std::vector<BoundFile> boundFiles =
      c.passwd ? testing::userDatabaseFiles(system.path(), expand(*c.passwd, placeholders))
               : std::vector<BoundFile>();
  // Steps run in order in the same home, so each one sees what the earlier ones wrote.
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    std::vector<std::string> arguments;
    for (const std::string& argument : step.arguments)
      arguments.push_back(expand(argument, placeholders));
    const ChildProcessResult outcome = runChildProcess({.executable = executable,
                                                        .arguments = arguments,
                                                        .environment = environment,
                                                        .workingFolder = home,
                                                        .fileSizeLimit = c.fileSizeLimit,
                                                        .boundFiles = boundFiles,
                                                        .standardError = StreamRoute::Collect});
    // kCannotIsolate is treated as a skip only when the case asked for its own password database.
    if (c.passwd && outcome.status == testing::kCannotIsolate)
      GTEST_SKIP() << "no private mount namespace here for a password database of the case's own";
    const std::string expected = expand(step.out, placeholders);
    EXPECT_EQ(outcome.out, expected) << "run " << i + 1 << "\nexpected:\n"
                                     << printable(expected) << "\nactual:\n"
                                     << printable(outcome.out);
    EXPECT_EQ(outcome.status, step.status) << "run " << i + 1;
    // Every run must keep standard error empty, even when it logs an error message.
    EXPECT_EQ(outcome.err, "") << "run " << i + 1;
  }

  if (c.listAfter) {
    EXPECT_EQ(readBytes(listPath), expand(*c.listAfter, placeholders)) << "list file";
  } else {
    // symlink_status makes a dangling link at the path count as existing too.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(listPath)))
        << "a list file was made";
  }
  for (const auto& [path, bytes] : c.filesAfter) {
    const std::string expanded = expand(path, placeholders);
    if (bytes) {
      EXPECT_TRUE(std::filesystem::is_regular_file(expanded)) << expanded;
      EXPECT_EQ(readBytes(expanded), expand(*bytes, placeholders)) << expanded;
    } else {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(expanded)))
          << expanded << " exists";
    }
  }
  for (const auto& [path, texts] : c.pdfsAfter) {
    const std::string expanded = expand(path, placeholders);
    // A PDF document starts with these five bytes.
    EXPECT_EQ(readBytes(expanded).substr(0, 5), "%PDF-") << expanded;
    EXPECT_EQ(textLinesOfPdf(expanded, home), texts) << expanded;
  }
  // The tool's own defaults live at $CONFIG/quillorycl.plist and must parse as a dictionary before
  // their keys are compared.
  if (c.ownDefaultsKeysAfter) {
    const std::optional<PreferencesDomain> own =
        PreferencesDomain::fromBytes(readBytes(home + "/.config/quillorycl.plist"));
    ASSERT_TRUE(own.has_value()) << "the tool's own defaults file is no dictionary";
    EXPECT_EQ(own->keys(), *c.ownDefaultsKeysAfter);
  }
  EXPECT_EQ(readBytes(companionPath), companionBefore) << "the companion's domain changed";
}

TEST_P(ToolRun, PrintsAndWritesWhatItShould) { runCase(GetParam()); }

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string caseName(const Case& c) { return c.name; }

// The tool logs messages faint, resets the style, then ends the line.
std::string message(std::string_view text) { return "\x1b[2m" + std::string(text) + "\x1b[0m\n"; }

std::string unknownCommand(std::string_view line) {
  return message("Unknown command: " + std::string(line) +
                 ". Type 'help' to display the available commands.");
}

std::string listing(const std::vector<std::string>& lines) {
  // An empty listing still prints one line feed, as UnreadableListIsListedEmpty expects.
  if (lines.empty()) return "\n";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string openTask(int number, std::string_view text) {
  // An open task shows its mark, its number in parentheses, a tab, then the text.
  return "\u2B1C\uFE0E (" + std::to_string(number) + ")\t" + std::string(text);
}

std::string doneTask(int number, std::string_view text) {
  return "\x1b[2m\u2714\uFE0E (" + std::to_string(number) + ")\t" + std::string(text) + "\x1b[0m";
}

std::string taskInProgress(int number, std::string_view highlighted, std::string_view rest) {
  // Callers choose the split; for example, "read" at 50 percent is passed as "re" and "ad".
  return "\u2B1B\uFE0E (" + std::to_string(number) + ")\t\x1b[7m" + std::string(highlighted) +
         "\x1b[0m" + std::string(rest);
}

// Red and not faint: this notice is built without message().
std::string updateNotice() { return "\x1b[31mNo updating implemented yet. Use the app.\x1b[0m\n"; }

std::string welcomeMessage() { return message("Welcome in Quillory!"); }

std::string noPreferencesMessage() {
  return message(
      "No file in the preferences from the app. Either set it in the app preferences, or specify "
      "a file with the 'path' argument.");
}

std::string setUpFailedMessage() {
  return message(
      "Error when initialising the list. Please specify your own location in the Preferences "
      "pane of the app.");
}

std::string noListMessage() {
  return message(
      "No list is open. Set the list file in the app's preferences, or give one with the 'path' "
      "argument.");
}

std::string helpMessage() { return message(helpText); }

std::string startupHelpMessage() {
  // Both texts go into one message, so a single line feed follows them, just as the entry point
  // logs them together.
  return message(std::string(helpText) + std::string(commandLineHelpText));
}

}  // namespace quillory::e2e

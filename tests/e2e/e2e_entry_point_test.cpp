// The start-up forms of the command line: the help, "path", "create", the
// preferences road, and how the arguments become one command line.

#include <string>
#include <vector>

#include "e2e/e2e_case.h"

namespace quillory::e2e {
namespace {

// Printed with the step status 2 by the cases that set no companion domain and do not start with
// "path" or "create". "PathAloneWithoutPreferences" gets kExpectedPath with 1 instead, so the
// check for a missing path comes before any need for the preferences.
const std::string kNoPreferences = noPreferencesMessage();
// Both "path" and "create" given alone end here with status 1, whether or not the companion domain
// exists.
const std::string kExpectedPath = message("Expected a path.");
// The notice goes before everything else in the run's output when "path" names no file, and also
// when the path is empty. The run then goes on: "+ milk" makes the file with that task. If its
// folder is missing, "Error loading file." and an empty listing follow, and the folder is not
// made. A path that names a folder gets no notice.
const std::string kNoFileNotice = message(
    "There is no file at the given path. Please create it first, using the 'create' command.");
// Given for an existing file and for an existing folder, with status 0. The file keeps its three
// lines, and no Liste.txt appears inside the folder.
const std::string kAlreadyExists = message("The file already exists.");
// A missing parent folder is not made for "create": the status stays 0 and "$HOME/missing" is
// still absent afterwards.
const std::string kNotCreated = message("Error: the file could not be created.");

// Three tasks, one per line, each with a tab before its percent value and ending in a newline.
// Cases whose list is left unchanged compare the file against this exact text.
const std::string kThree = "milk\t%0\nbread\t%100\neggs\t%0\n";
// Bread, at %100, is left out. Milk and eggs keep their line positions 1 and 3, so the numbers
// shown are positions in the file, not a count of the tasks shown.
const std::string kThreeListing = listing({openTask(1, "milk"), openTask(3, "eggs")});

// Each Case gives the arguments of each step with the whole expected output and status. It also
// gives what the list file and any named paths must hold afterwards; std::nullopt in filesAfter
// means that path must not exist. Cases that set companion to std::nullopt run without the
// companion's preferences domain.
std::vector<Case> entryPointCases() {
  // Worked traces. "s 1 2" moves milk to position 2, so the file becomes bread, milk, eggs, and
  // milk is listed as 2. Arguments are joined with one blank and trimmed only at the ends: "a  b"
  // and "c\t\n" become "a  b c". "path " keeps its trailing blank inside the joined command. Only
  // a first word of exactly "path" or "create" is special; after "path $LIST", a second "path" is
  // an ordinary command word. Each invalid UTF-8 sequence becomes one replacement character.
  return {
      {.name = "NoArgumentsLogsTheHelp",
       .companion = std::nullopt,
       .steps = {{{}, startupHelpMessage(), 0}}},
      {.name = "PathAlone", .steps = {{{"path"}, kExpectedPath, 1}}},
      {.name = "CreateAlone", .steps = {{{"create"}, kExpectedPath, 1}}},
      {.name = "PathAloneWithoutPreferences",
       .companion = std::nullopt,
       .steps = {{{"path"}, kExpectedPath, 1}}},
      {.name = "CreateMakesAnEmptyFile",
       .companion = std::nullopt,
       .steps = {{{"create", "$HOME/new.txt"}, "", 0}},
       .filesAfter = {{"$HOME/new.txt", ""}}},
      {.name = "CreateOnAnExistingFile",
       .list = kThree,
       .steps = {{{"create", "$LIST"}, kAlreadyExists, 0}},
       .listAfter = kThree},
      {.name = "CreateOnAnExistingFolder",
       .folders = {"$HOME/folder"},
       .steps = {{{"create", "$HOME/folder"}, kAlreadyExists, 0}},
       .filesAfter = {{"$HOME/folder/Liste.txt", std::nullopt}}},
      {.name = "CreateIgnoresTheWordsAfterThePath",
       .steps = {{{"create", "$HOME/new.txt", "+", "milk"}, "", 0}},
       .filesAfter = {{"$HOME/new.txt", ""}}},
      {.name = "CreateInAMissingFolderSaysSo",
       .steps = {{{"create", "$HOME/missing/new.txt"}, kNotCreated, 0}},
       .filesAfter = {{"$HOME/missing", std::nullopt}}},
      {.name = "PathListsTheFile",
       .list = kThree,
       .companion = std::nullopt,
       .steps = {{{"path", "$LIST"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "PathRunsTheWordsAfterIt",
       .list = kThree,
       .companion = std::nullopt,
       .steps = {{{"path", "$LIST", "s", "1", "2"},
                  listing({openTask(2, "milk"), openTask(3, "eggs")}),
                  0}},
       .listAfter = "bread\t%100\nmilk\t%0\neggs\t%0"},
      {.name = "PathToAMissingFileGivesANoticeAndMakesIt",
       .companion = std::nullopt,
       .steps = {{{"path", "$HOME/none.txt", "+", "milk"},
                  kNoFileNotice + listing({openTask(1, "milk")}),
                  0}},
       .filesAfter = {{"$HOME/none.txt", "milk\t%0"}}},
      {.name = "NoticeComesBeforeTheListReader",
       .companion = std::nullopt,
       .steps = {{{"path", "$HOME/missing/none.txt"},
                  kNoFileNotice + "Error loading file.\n" + listing({}),
                  0}},
       .filesAfter = {{"$HOME/missing", std::nullopt}}},
      {.name = "PathToAFolderGivesNoNotice",
       .companion = std::nullopt,
       .folders = {"$HOME/folder"},
       .steps = {{{"path", "$HOME/folder"}, "Error loading file.\n" + listing({}), 0}}},
      {.name = "PathEmptyGivesTheNoticeAndGoesOn",
       .companion = std::nullopt,
       .steps = {{{"path", ""}, kNoFileNotice + "Error loading file.\n" + listing({}), 0}}},
      {.name = "AddThroughThePreferences",
       .list = kThree,
       .steps = {{{"+", "buy", "milk"},
                  listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "buy milk")}),
                  0}},
       .listAfter = "milk\t%0\nbread\t%100\neggs\t%0\nbuy milk\t%0"},
      {.name = "AddWithoutPreferences",
       .list = kThree,
       .companion = std::nullopt,
       .steps = {{{"+", "buy", "milk"}, kNoPreferences, 2}},
       .listAfter = kThree},
      {.name = "HelpWordIsACommand",
       .list = kThree,
       .steps = {{{"help"}, helpMessage(), 0}},
       .listAfter = kThree},
      {.name = "HelpWordNeedsThePreferences",
       .companion = std::nullopt,
       .steps = {{{"help"}, kNoPreferences, 2}}},
      {.name = "OneEmptyArgumentLists",
       .list = kThree,
       .steps = {{{""}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "OneEmptyArgumentNeedsThePreferences",
       .companion = std::nullopt,
       .steps = {{{""}, kNoPreferences, 2}}},
      {.name = "WhiteSpaceArgumentsList",
       .list = kThree,
       .steps = {{{" ", "\t", "\n\r"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "CapitalPathIsAnOrdinaryWord",
       .list = kThree,
       .steps = {{{"Path", "$LIST"}, unknownCommand("Path $LIST"), 0}},
       .listAfter = kThree},
      {.name = "CapitalPathNeedsThePreferences",
       .companion = std::nullopt,
       .steps = {{{"Path", "$LIST"}, kNoPreferences, 2}}},
      {.name = "PathWithABlankIsAnOrdinaryWord",
       .list = kThree,
       .steps = {{{"path ", "$LIST"}, unknownCommand("path  $LIST"), 0}},
       .listAfter = kThree},
      {.name = "CreateWithEqualsSignIsAnOrdinaryWord",
       .list = kThree,
       .steps = {{{"create=$HOME/new.txt"}, unknownCommand("create=$HOME/new.txt"), 0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/new.txt", std::nullopt}}},
      {.name = "SecondPathIsACommandWord",
       .list = kThree,
       .companion = std::nullopt,
       .steps = {{{"path", "$LIST", "path", "/y/b.txt"}, unknownCommand("path /y/b.txt"), 0}},
       .listAfter = kThree},
      {.name = "ArgumentsAreJoinedAndTrimmed",
       .list = "",
       .steps = {{{"+", "a  b", "c\t\n"}, listing({openTask(1, "a  b c")}), 0}},
       .listAfter = "a  b c\t%0"},
      {.name = "InvalidUtf8BecomesReplacementCharacters",
       .list = "",
       .steps = {{{"+", "caf\xff", "\xc3"},
                  listing({openTask(1, "caf\xef\xbf\xbd \xef\xbf\xbd")}),
                  0}},
       .listAfter = "caf\xef\xbf\xbd \xef\xbf\xbd\t%0"},
      {.name = "ListFileFromThePreferencesNeedNotExist",
       .steps = {{{"l"}, listing({}), 0}},
       .listAfter = ""},
  };
}

// Test names come from Case::name, so each name must be unique and hold only letters, digits or
// underscores, as GoogleTest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(EntryPoint, ToolRun, ::testing::ValuesIn(entryPointCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillory::e2e

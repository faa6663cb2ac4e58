// The commands, run on a list file named by the companion's preferences.
// The list file starts with a final line feed, which any write drops, so
// each case shows whether the command wrote.

#include <string>
#include <vector>

#include "e2e/e2e_case.h"

namespace quillory::e2e {
namespace {

// Three tasks, each a text, a tab and "%" with its percentage. Bread at 100 is the done one, and
// the content ends with a line feed.
const std::string kThree = "milk\t%0\nbread\t%100\neggs\t%0\n";
// The same content without the final line feed, which is what any write leaves. A listAfter of
// kThreeWritten therefore shows that the run saved, even when no task changed.
const std::string kThreeWritten = "milk\t%0\nbread\t%100\neggs\t%0";
// The plain listing hides the done task but keeps the file positions as numbers: milk 1, eggs 3.
const std::string kThreeListing = listing({openTask(1, "milk"), openTask(3, "eggs")});
const std::string kIndexError = message("Error: there is no item at the designated index.");
const std::string kUnclear = message("Error: arguments are unclear.");
// $LIST is expanded by runCase; the quit variant of this message ends with a period.
const std::string kSaveFailed = message("Error: unable to save the list to file at path $LIST");
// Expected when the executable runs isolated, without its module beside it.
const std::string kPdfUnavailable =
    message("The PDF export is not available: its module could not be loaded.");

/// A case of one run on the three tasks milk, bread (done) and eggs.
Case onThree(std::string name, std::vector<std::string> arguments, std::string out,
             std::string listAfter) {
  // One run expected to exit with 0. The companion keeps its default domain, which names $LIST.
  return {.name = std::move(name),
          .list = kThree,
          .steps = {{std::move(arguments), std::move(out), 0}},
          .listAfter = std::move(listAfter)};
}

// Runs that write (quit and save, even with extra words) end with kThreeWritten. Runs that only
// show something (the listing commands, help, settings, the clear screen and unknown words) leave
// kThree with its line feed, so they did not write.
std::vector<Case> commandCases() {
  // "s 1 3" exchanges file positions 1 and 3, and the listing then numbers eggs 1 and milk 3.
  // Position 4 is beyond the three tasks and gives the index error. Two or four words give the
  // unclear message, and so does "s 1  2", whose double blank makes an empty word. Commands are
  // case-sensitive and a tab does not separate words. An unknown line is quoted whole, with its
  // arguments joined by blanks.
  return {
      onThree("Quit", {"quit"}, "", kThreeWritten),
      onThree("QuitIgnoresFurtherWords", {"quit", "now"}, "", kThreeWritten),
      onThree("Dot", {"."}, kThreeListing, kThree),
      onThree("Ls", {"ls"}, kThreeListing, kThree),
      onThree("L", {"l"}, kThreeListing, kThree),
      onThree("Swap", {"s", "1", "3"}, listing({openTask(1, "eggs"), openTask(3, "milk")}),
              "eggs\t%0\nbread\t%100\nmilk\t%0"),
      onThree("SwapRefused", {"s", "1", "4"}, kIndexError, kThree),
      onThree("SwapWithTwoWords", {"s", "1"}, kUnclear, kThree),
      onThree("SwapWithFourWords", {"s", "1", "2", "3"}, kUnclear, kThree),
      onThree("SwapWithADoubleBlank", {"s 1  2"}, kUnclear, kThree),
      onThree("SortDoneLast", {">"}, listing({openTask(1, "milk"), openTask(2, "eggs")}),
              "milk\t%0\neggs\t%0\nbread\t%100"),
      onThree("SortDoneFirst", {"<"}, listing({openTask(2, "milk"), openTask(3, "eggs")}),
              "bread\t%100\nmilk\t%0\neggs\t%0"),
      onThree("Save", {"save"}, "", kThreeWritten),
      onThree("SaveIgnoresFurtherWords", {"save", "as", "x"}, "", kThreeWritten),
      onThree("Help", {"help"}, helpMessage(), kThree),
      onThree("ClearScreen", {"c"}, message(" ") + kThreeListing, kThree),
      onThree("Clean", {"clean"}, "", ""),
      onThree("Settings", {"settings"}, message("listFilePath: $LIST"), kThree),
      onThree("CapitalL", {"L"}, unknownCommand("L"), kThree),
      onThree("CapitalQuit", {"Quit"}, unknownCommand("Quit"), kThree),
      onThree("CapitalSave", {"SAVE"}, unknownCommand("SAVE"), kThree),
      onThree("SOne", {"s1"}, unknownCommand("s1"), kThree),
      onThree("TabDoesNotSeparateWords", {"l\ta"}, unknownCommand("l\ta"), kThree),
      onThree("UnknownQuotesTheWholeLine", {"buy", "milk"}, unknownCommand("buy milk"), kThree),
      // The progress highlighting of a listed task.
      {.name = "ListingShowsProgress",
       .list = "read\t%50\nwrite\t%1\nsleep\t%100\n",
       .steps = {{{"l"},
                  listing({taskInProgress(1, "re", "ad"), taskInProgress(2, "w", "rite")}),
                  0}},
       .listAfter = "read\t%50\nwrite\t%1\nsleep\t%100\n"},
      {.name = "PercentagesOutsideTheRange",
       .list = "over\t%150\nunder\t%-5\n",
       .steps = {{{"l"},
                  listing({taskInProgress(1, "over", ""), taskInProgress(2, "", "under")}),
                  0}},
       .listAfter = "over\t%150\nunder\t%-5\n"},
      {.name = "NumberAfterTheText",
       .list = "milk\t%0\ncall (mum) today\t%50\nbuy bread\t%50\n",
       .companion = PlistEntries{{"listFilePath", PlistValue::Text("$LIST")},
                                 {"itemNumberPosition", PlistValue::Boolean(true)}},
       .steps = {{{"l"},
                  listing({"\u2B1C\uFE0E milk\t(1)",
                           "\u2B1B\uFE0E call (mum) \x1b[7mtoday\x1b[0m\t(2)",
                           "\u2B1B\uFE0E \x1b[7mbuy b\x1b[0mread\t(3)"}),
                  0}},
       .listAfter = "milk\t%0\ncall (mum) today\t%50\nbuy bread\t%50\n"},
  };
}

// The lambda names each test after its case, so case names must be unique within a table and
// usable as test names.
INSTANTIATE_TEST_SUITE_P(Commands, ToolRun, ::testing::ValuesIn(commandCases()),
                         [](const auto& info) { return info.param.name; });

// What the add, the delete and the progress change hand on to the list.
std::vector<Case> handedOnCases() {
  // The add joins the words after the plus with blanks and trims only leading plus signs, so "++ x
  // +" adds "x +" at 0 percent as task 4. A lone "+" adds nothing but still writes. "-2" and "-
  // -2" delete bread, while two positions or position 4 give the index error, list, and still
  // write. "/ 2" reopens bread at 0 and "/ 1/" marks milk done. "+50" and a third word are
  // accepted, 250 stores 100, and "-+40" stores 0. "+-40", a word, an empty word or a huge number
  // are refused, and "/ 2 40" on done bread stores 0.
  return {
      onThree("AddWords", {"+", "buy", "milk"},
              listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "buy milk")}),
              kThreeWritten + "\nbuy milk\t%0"),
      onThree("AddJoinedToThePlus", {"+milk"},
              listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "milk")}),
              kThreeWritten + "\nmilk\t%0"),
      onThree("AddKeepsPlusSignsAtTheEnd", {"+", "learn", "C++"},
              listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "learn C++")}),
              kThreeWritten + "\nlearn C++\t%0"),
      onThree("AddTrimsOnlyLeadingPlusSigns", {"++", "x", "+"},
              listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "x +")}),
              kThreeWritten + "\nx +\t%0"),
      onThree("AddKeepsInnerPlusSigns", {"+", "1", "+", "1"},
              listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "1 + 1")}),
              kThreeWritten + "\n1 + 1\t%0"),
      onThree("AddNothing", {"+"}, kThreeListing, kThreeWritten),
      onThree("Delete", {"-", "2"}, listing({openTask(1, "milk"), openTask(2, "eggs")}),
              "milk\t%0\neggs\t%0"),
      onThree("DeleteJoinedToTheMinus", {"-2"}, listing({openTask(1, "milk"), openTask(2, "eggs")}),
              "milk\t%0\neggs\t%0"),
      onThree("DeleteTrimsMinusSigns", {"-", "-2"},
              listing({openTask(1, "milk"), openTask(2, "eggs")}), "milk\t%0\neggs\t%0"),
      onThree("DeleteTwoPositionsIsRefused", {"-", "2", "3"}, kIndexError + kThreeListing,
              kThreeWritten),
      onThree("DeleteBeyondTheListIsRefused", {"-", "4"}, kIndexError + kThreeListing,
              kThreeWritten),
      onThree("ToggleDoneTask", {"/", "2"},
              listing({openTask(1, "milk"), openTask(2, "bread"), openTask(3, "eggs")}),
              "milk\t%0\nbread\t%0\neggs\t%0"),
      onThree("ToggleOpenTask", {"/", "1/"}, listing({openTask(3, "eggs")}),
              "milk\t%100\nbread\t%100\neggs\t%0"),
      onThree("Percentage", {"/1", "50"},
              listing({taskInProgress(1, "mi", "lk"), openTask(3, "eggs")}),
              "milk\t%50\nbread\t%100\neggs\t%0"),
      onThree("PercentageWithPlus", {"/", "1", "+50"},
              listing({taskInProgress(1, "mi", "lk"), openTask(3, "eggs")}),
              "milk\t%50\nbread\t%100\neggs\t%0"),
      onThree("ThirdPartIgnored", {"/", "1", "50", "75"},
              listing({taskInProgress(1, "mi", "lk"), openTask(3, "eggs")}),
              "milk\t%50\nbread\t%100\neggs\t%0"),
      onThree("PercentageAboveHundred", {"/", "1", "250"}, listing({openTask(3, "eggs")}),
              "milk\t%100\nbread\t%100\neggs\t%0"),
      onThree("MinusPlusPercentageStoresZero", {"/", "1", "-+40"}, kThreeListing, kThreeWritten),
      onThree("PlusMinusPercentageIsRefused", {"/", "1", "+-40"}, kIndexError + kThreeListing,
              kThreeWritten),
      onThree("WordPercentageIsRefused", {"/", "1", "fifty"}, kIndexError + kThreeListing,
              kThreeWritten),
      onThree("EmptyPercentageIsRefused", {"/ 1  50"}, kIndexError + kThreeListing, kThreeWritten),
      onThree("HugePercentageIsRefused", {"/", "1", "9223372036854775808"},
              kIndexError + kThreeListing, kThreeWritten),
      onThree("ProgressOfAMissingTask", {"/", "9"}, kIndexError + kThreeListing, kThreeWritten),
      onThree("PercentageOnADoneTaskReopensIt", {"/", "2", "40"},
              listing({openTask(1, "milk"), openTask(2, "bread"), openTask(3, "eggs")}),
              "milk\t%0\nbread\t%0\neggs\t%0"),
  };
}

// Listed as HandedOn, these cases pin down what the parsed words change in the list file.
INSTANTIATE_TEST_SUITE_P(HandedOn, ToolRun, ::testing::ValuesIn(handedOnCases()),
                         [](const auto& info) { return info.param.name; });

// The listing options sort in memory only: the file keeps its order, and a
// later run addresses the file's positions.
std::vector<Case> listingCases() {
  // Deletes file position 2, bread, whatever order the listing before it showed.
  const Step deleteBread = {{"-", "2"}, listing({openTask(1, "milk"), openTask(2, "eggs")}), 0};
  // "l >" numbers milk 1 and eggs 2, and "l <" numbers them 2 and 3, yet the following delete of 2
  // still removes bread, so the file kept its order. "a" also shows the done task, faint, first.
  // Capital A and an empty word are no options. ". a" writes nothing. The "<" command writes bread
  // first, so a later "- 1" removes bread.
  return {
      {.name = "Plain",
       .list = kThree,
       .steps = {{{"l"}, kThreeListing, 0}, deleteBread},
       .listAfter = "milk\t%0\neggs\t%0"},
      {.name = "DoneLast",
       .list = kThree,
       .steps = {{{"l", ">"}, listing({openTask(1, "milk"), openTask(2, "eggs")}), 0}, deleteBread},
       .listAfter = "milk\t%0\neggs\t%0"},
      {.name = "DoneFirst",
       .list = kThree,
       .steps = {{{"l", "<"}, listing({openTask(2, "milk"), openTask(3, "eggs")}), 0}, deleteBread},
       .listAfter = "milk\t%0\neggs\t%0"},
      {.name = "All",
       .list = kThree,
       .steps = {{{"l", "a"},
                  listing({doneTask(1, "bread"), openTask(2, "milk"), openTask(3, "eggs")}),
                  0},
                 deleteBread},
       .listAfter = "milk\t%0\neggs\t%0"},
      {.name = "AllWithDotAndNothingWritten",
       .list = kThree,
       .steps = {{{".", "a"},
                  listing({doneTask(1, "bread"), openTask(2, "milk"), openTask(3, "eggs")}),
                  0}},
       .listAfter = kThree},
      {.name = "CapitalAIsNoOption",
       .list = kThree,
       .steps = {{{"ls", "A"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "EmptyWordIsNoOption",
       .list = kThree,
       .steps = {{{"l  a"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "SortCommandsWriteTheOrder",
       .list = kThree,
       .steps = {{{"<"}, listing({openTask(2, "milk"), openTask(3, "eggs")}), 0},
                 {{"-", "1"}, listing({openTask(1, "milk"), openTask(2, "eggs")}), 0}},
       .listAfter = "milk\t%0\neggs\t%0"},
  };
}

// The listing options and the sort commands differ only in what they write, and this table shows
// both.
INSTANTIATE_TEST_SUITE_P(Listing, ToolRun, ::testing::ValuesIn(listingCases()),
                         [](const auto& info) { return info.param.name; });

// Lists that cannot be read or written.
std::vector<Case> failureCases() {
  // A list the tool fails to load, as the "Error loading file." line of its runs shows.
  const std::string unreadable = "milk\t%0\n\xc3\x28";
  // Printed plain, without the faint style of message().
  const std::string loadFailed = "Error loading file.\n";
  const std::string writeFailed = "Error writing file.\n";
  // An unreadable list loads as empty, and every later save is refused, so the file keeps its
  // bytes after an add, a clean or a quit. With fileSizeLimit at 8 bytes, each write of the three
  // tasks fails and the file stays as kThree. The refused delete still tries to save, which logs
  // the index error, then the write error, the save message and the listing. Quit uses the save
  // message that ends with a period.
  return {
      {.name = "UnreadableListIsListedEmpty",
       .list = unreadable,
       .steps = {{{"l"}, loadFailed + listing({}), 0}},
       .listAfter = unreadable},
      {.name = "UnreadableListIsNotWrittenOverByAnAdd",
       .list = unreadable,
       .steps = {{{"+", "eggs"},
                  loadFailed + writeFailed + kSaveFailed + listing({openTask(1, "eggs")}),
                  0}},
       .listAfter = unreadable},
      {.name = "UnreadableListIsNotWrittenOverByClean",
       .list = unreadable,
       .steps = {{{"clean"}, loadFailed + writeFailed + kSaveFailed, 0}},
       .listAfter = unreadable},
      {.name = "UnreadableListAndQuit",
       .list = unreadable,
       .steps = {{{"quit"},
                  loadFailed + writeFailed +
                      message("Error: unable to save the list to file at path $LIST."),
                  0}},
       .listAfter = unreadable},
      {.name = "WriteFailureOnAdd",
       .list = kThree,
       .fileSizeLimit = 8,
       .steps = {{{"+", "eggs"},
                  writeFailed + kSaveFailed +
                      listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "eggs")}),
                  0}},
       .listAfter = kThree},
      {.name = "WriteFailureOnRefusedDelete",
       .list = kThree,
       .fileSizeLimit = 8,
       .steps = {{{"-", "7"}, kIndexError + writeFailed + kSaveFailed + kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "WriteFailureOnQuit",
       .list = kThree,
       .fileSizeLimit = 8,
       .steps = {{{"quit"},
                  writeFailed + message("Error: unable to save the list to file at path $LIST."),
                  0}},
       .listAfter = kThree},
      {.name = "WriteFailureOnSwap",
       .list = kThree,
       .fileSizeLimit = 8,
       .steps = {{{"s", "1", "3"},
                  writeFailed + kSaveFailed + listing({openTask(1, "eggs"), openTask(3, "milk")}),
                  0}},
       .listAfter = kThree},
  };
}

// A file size limit above 8 bytes or a readable list would let these saves through, and each case
// would then show a write.
INSTANTIATE_TEST_SUITE_P(Failures, ToolRun, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return info.param.name; });

// The PDF export: without its module beside the executable, and with it.
std::vector<Case> pdfExportCases() {
  // Run isolated, "p" finds no module, logs kPdfUnavailable and makes no file. The default
  // destination is $HOME/Desktop/Quillory.pdf, and "p a" replaces a file there, while "p" with a
  // path refuses an existing file. Only a leading lowercase "a" is the option: later words,
  // capital A or a double blank become part of the path, which then names a missing folder. "~"
  // stands for the home. A default export shows milk and eggs, and "a" adds bread in file order.
  return {
      {.name = "ModuleMissingDefaultDestination",
       .list = kThree,
       .folders = {"$HOME/Desktop"},
       .isolatedExecutable = true,
       .steps = {{{"p"}, kPdfUnavailable, 0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/Desktop/Quillory.pdf", std::nullopt}}},
      {.name = "ModuleMissingGivenPath",
       .list = kThree,
       .isolatedExecutable = true,
       .steps = {{{"p", "a", "$HOME/out.pdf"}, kPdfUnavailable, 0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/out.pdf", std::nullopt}}},
      {.name = "ExistingFile",
       .list = kThree,
       .files = {{"$HOME/taken.pdf", "old"}},
       .steps = {{{"p", "$HOME/taken.pdf"}, message("The file already exists."), 0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/taken.pdf", "old"}}},
      {.name = "MissingFolder",
       .list = kThree,
       .steps = {{{"p", "a", "$HOME/missing/out.pdf"},
                  message("The destination directory containing the ouput file doesn't exists."),
                  0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/missing", std::nullopt}}},
      {.name = "WordsAfterThePathBelongToIt",
       .list = kThree,
       .steps = {{{"p", "out.pdf", "a"},
                  message("The destination directory containing the ouput file doesn't exists."),
                  0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/out.pdf a", std::nullopt}}},
      {.name = "AllTasksToAPathWithBlanks",
       .list = kThree,
       .folders = {"$HOME/My Lists"},
       .steps = {{{"p", "a", "$HOME/My Lists/out.pdf"}, "", 0}},
       .listAfter = kThree,
       .pdfsAfter = {{"$HOME/My Lists/out.pdf", {"milk", "bread", "eggs"}}}},
      {.name = "DefaultDestinationOnTheDesktop",
       .list = kThree,
       .folders = {"$HOME/Desktop"},
       .steps = {{{"p"}, "", 0}},
       .listAfter = kThree,
       .pdfsAfter = {{"$HOME/Desktop/Quillory.pdf", {"milk", "eggs"}}}},
      {.name = "AllTasksToTheDesktop",
       .list = kThree,
       .files = {{"$HOME/Desktop/Quillory.pdf", "replaced"}},
       .steps = {{{"p", "a"}, "", 0}},
       .listAfter = kThree,
       .pdfsAfter = {{"$HOME/Desktop/Quillory.pdf", {"milk", "bread", "eggs"}}}},
      {.name = "TildePath",
       .list = kThree,
       .steps = {{{"p", "~/out.pdf"}, "", 0}},
       .listAfter = kThree,
       .pdfsAfter = {{"$HOME/out.pdf", {"milk", "eggs"}}}},
      {.name = "CapitalAIsPartOfThePath",
       .list = kThree,
       .steps = {{{"p", "A", "$HOME/out.pdf"},
                  message("The destination directory containing the ouput file doesn't exists."),
                  0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/out.pdf", std::nullopt}}},
      {.name = "DoubleBlankStartsThePathWithABlank",
       .list = kThree,
       .steps = {{{"p  $HOME/out.pdf"},
                  message("The destination directory containing the ouput file doesn't exists."),
                  0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/out.pdf", std::nullopt}}},
  };
}

// Each table is one instantiation of ToolRun, and its prefix keeps equal case names in different
// tables apart.
INSTANTIATE_TEST_SUITE_P(PdfExport, ToolRun, ::testing::ValuesIn(pdfExportCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillory::e2e

// The companion's preferences domain (XML and binary), the tool's own
// defaults, and the default list file in the data folder.

#include <string>
#include <vector>

#include "e2e/e2e_case.h"

namespace quillory::e2e {
namespace {

// The same three tasks as the other suites; bread, at %100, is hidden from listings.
const std::string kThree = "milk\t%0\nbread\t%100\neggs\t%0\n";
const std::string kThreeListing = listing({openTask(1, "milk"), openTask(3, "eggs")});
// Every run that falls back to the default list file starts its output with this, on later runs
// too, as "LaterRuns" shows.
const std::string kWelcome = welcomeMessage();
// The list file used when the companion names none, or names something other than text. Like the
// other paths here, it is written with its placeholder.
const std::string kDefaultFile = "$DATA/Quillory/Liste.txt";
// Comes after the welcome only on runs where the default file already exists. The path inside the
// message is printed as it stands: a folder with blanks, a percent sign and non-ASCII letters
// shows up unescaped.
const std::string kAlreadyThere = message("File already exists at path " + kDefaultFile);
// Given when the data folder or its Quillory folder cannot be made. Commands that need the list
// are then followed by kNoList.
const std::string kSetUpFailed = setUpFailedMessage();
const std::string kNoList = noListMessage();
const std::string kNoPreferences = noPreferencesMessage();

/// An XML property list of the dictionary `body` (its entries), as the
/// companion writes one, after a UTF-8 byte-order mark.
std::string xmlWithByteOrderMark(const std::string& body) {
  // These are the three bytes of the UTF-8 byte-order mark, in front of the XML declaration.
  // `body` goes straight between <dict> and </dict>, so it must be key and value elements. This
  // lets a case write raw domain files itself instead of through PlistEntries.
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>" +
         body + "</dict>\n</plist>\n";
}

/// A companion domain whose listFilePath holds `value`, with another key.
PlistEntries companionWith(PlistValue value) {
  // itemNumberPosition comes first, so listFilePath is never the only or first key. Only the type
  // and content of listFilePath vary between cases.
  return {{"itemNumberPosition", PlistValue::Boolean(false)}, {"listFilePath", std::move(value)}};
}

// Where the list file comes from on the preferences road.
std::vector<Case> preferencesRoadCases() {
  // Output of a run that makes the default list file: no kAlreadyThere, because the file did not
  // exist before.
  const std::string firstRun = kWelcome + updateNotice();
  // Text in listFilePath is used as the path, from XML and from binary domains. Empty text is also
  // taken as the path, with no fallback. Loading and saving fail, the added task is still listed,
  // and the default file is not made. An integer, a boolean or a missing key falls back to the
  // default file: it is made empty for "l", or holds the new task for "+". With no domain, or a
  // file that is no property list, the result is kNoPreferences with status 2.
  return {
      {.name = "ListFilePathAsXmlText",
       .list = kThree,
       .companion = companionWith(PlistValue::Text("$LIST")),
       .steps = {{{"l"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "ListFilePathAsBinaryText",
       .list = kThree,
       .companion = companionWith(PlistValue::Text("$LIST")),
       .binaryCompanion = true,
       .steps = {{{"+", "tea"},
                  listing({openTask(1, "milk"), openTask(3, "eggs"), openTask(4, "tea")}),
                  0}},
       .listAfter = "milk\t%0\nbread\t%100\neggs\t%0\ntea\t%0"},
      {.name = "ListFilePathEmptyText",
       .companion = companionWith(PlistValue::Text("")),
       .steps = {{{"+", "tea"},
                  "Error loading file.\nError writing file.\n" +
                      message("Error: unable to save the list to file at path ") +
                      listing({openTask(1, "tea")}),
                  0}},
       .filesAfter = {{kDefaultFile, std::nullopt}}},
      {.name = "ListFilePathNumber",
       .companion = companionWith(PlistValue::Integer(7)),
       .steps = {{{"+", "tea"}, firstRun + listing({openTask(1, "tea")}), 0}},
       .filesAfter = {{kDefaultFile, "tea\t%0"}}},
      {.name = "ListFilePathBoolean",
       .companion = companionWith(PlistValue::Boolean(true)),
       .binaryCompanion = true,
       .steps = {{{"l"}, firstRun + listing({}), 0}},
       .filesAfter = {{kDefaultFile, ""}}},
      {.name = "ListFilePathMissing",
       .companion = PlistEntries{},
       .steps = {{{"l"}, firstRun + listing({}), 0}},
       .filesAfter = {{kDefaultFile, ""}}},
      {.name = "NoDomain",
       .list = kThree,
       .companion = std::nullopt,
       .steps = {{{"l"}, kNoPreferences, 2}},
       .listAfter = kThree},
      {.name = "DomainThatIsNoPropertyList",
       .list = kThree,
       .companion = std::nullopt,
       .files = {{"$CONFIG/com.quillory.Quillory.plist", "not a property list"}},
       .steps = {{{"l"}, kNoPreferences, 2}},
       .listAfter = kThree},
      {.name = "DomainsAfterAByteOrderMark",
       .list = kThree,
       .companion = std::nullopt,
       .files = {{"$CONFIG/com.quillory.Quillory.plist",
                  xmlWithByteOrderMark("<key>itemNumberPosition</key><true/>"
                                       "<key>zoom</key><integer>3</integer>")},
                 {"$CONFIG/quillorycl.plist",
                  xmlWithByteOrderMark("<key>zoom</key><integer>1</integer>"
                                       "<key>kept</key><true/>")}},
       .steps = {{{"path", "$LIST", "l"},
                  listing({"\u2B1C\uFE0E milk\t(1)", "\u2B1C\uFE0E eggs\t(3)"}),
                  0},
                 {{"path", "$LIST", "settings"},
                  message("itemNumberPosition: 1") + message("zoom: 3"),
                  0},
                 {{"path", "$LIST", "settings", "clear"}, message("Preferences cleaned."), 0}},
       .listAfter = kThree,
       .ownDefaultsKeysAfter = std::vector<std::string>{"kept"}},
      {.name = "NumberAfterTextFromABinaryDomain",
       .list = kThree,
       .companion = PlistEntries{{"listFilePath", PlistValue::Text("$LIST")},
                                 {"itemNumberPosition", PlistValue::Boolean(true)}},
       .binaryCompanion = true,
       .steps = {{{"l"}, listing({"\u2B1C\uFE0E milk\t(1)", "\u2B1C\uFE0E eggs\t(3)"}), 0}},
       .listAfter = kThree},
  };
}

// As in the other suites, case names must be unique GoogleTest identifiers.
INSTANTIATE_TEST_SUITE_P(PreferencesRoad, ToolRun, ::testing::ValuesIn(preferencesRoadCases()),
                         [](const auto& info) { return info.param.name; });

// The default list file, used when the preferences name no list file.
std::vector<Case> defaultListFileCases() {
  // No listFilePath key, so every case below reads and writes kDefaultFile or its folder under a
  // changed XDG_DATA_HOME.
  const PlistEntries noListFile = {{"itemNumberPosition", PlistValue::Boolean(false)}};
  // Traces. The first "l" makes an empty file without kAlreadyThere; each later run prints it.
  // With XDG_DATA_HOME unset, the data folder is $HOME/.local/share. A folder in place of the file
  // gives the load error and a bare empty line. In "DataFolderCannotBeMade", a regular file blocks
  // the folder. Every command then reports kSetUpFailed with status 0, but "help", a badly formed
  // "s 1" and "settings" still work. "c" prints message(" ") before kNoList, and the blocking file
  // is left as it was.
  return {
      {.name = "FirstRun",
       .companion = noListFile,
       .steps = {{{"+", "milk"}, kWelcome + updateNotice() + listing({openTask(1, "milk")}), 0}},
       .filesAfter = {{kDefaultFile, "milk\t%0"}}},
      {.name = "LaterRuns",
       .companion = noListFile,
       .steps = {{{"l"}, kWelcome + updateNotice() + listing({}), 0},
                 {{"+", "milk"},
                  kWelcome + kAlreadyThere + updateNotice() + listing({openTask(1, "milk")}),
                  0},
                 {{"l"},
                  kWelcome + kAlreadyThere + updateNotice() + listing({openTask(1, "milk")}),
                  0}},
       .filesAfter = {{kDefaultFile, "milk\t%0"}}},
      {.name = "ExistingFileIsKept",
       .companion = noListFile,
       .files = {{kDefaultFile, kThree}},
       .steps = {{{"l"}, kWelcome + kAlreadyThere + updateNotice() + kThreeListing, 0}},
       .filesAfter = {{kDefaultFile, kThree}}},
      {.name = "DataFolderFromHome",
       .companion = noListFile,
       .environment = {{"XDG_DATA_HOME", std::nullopt}},
       .steps = {{{"l"}, kWelcome + updateNotice() + listing({}), 0}},
       .filesAfter = {{"$HOME/.local/share/Quillory/Liste.txt", ""}}},
      {.name = "DataFolderWithBlanksAndPercentSigns",
       .companion = noListFile,
       .environment = {{"XDG_DATA_HOME", "$HOME/Application Support/100% caf\xc3\xa9"}},
       .steps = {{{"+", "milk"}, kWelcome + updateNotice() + listing({openTask(1, "milk")}), 0},
                 {{"l"},
                  kWelcome +
                      message("File already exists at path $HOME/Application Support/100% "
                              "caf\xc3\xa9/Quillory/Liste.txt") +
                      updateNotice() + listing({openTask(1, "milk")}),
                  0}},
       .filesAfter = {{"$HOME/Application Support/100% caf\xc3\xa9/Quillory/Liste.txt",
                       "milk\t%0"}}},
      {.name = "FolderInPlaceOfTheFile",
       .companion = noListFile,
       .folders = {kDefaultFile},
       .steps = {{{"l"},
                  kWelcome + kAlreadyThere + updateNotice() + "Error loading file.\n\n",
                  0}}},
      {.name = "DataFolderCannotBeMade",
       .companion = noListFile,
       .files = {{"$HOME/blocker", ""}},
       .environment = {{"XDG_DATA_HOME", "$HOME/blocker/data"}},
       .steps = {{{"+", "milk"}, kWelcome + kSetUpFailed + kNoList, 0},
                 {{"l"}, kWelcome + kSetUpFailed + kNoList, 0},
                 {{"c"}, kWelcome + kSetUpFailed + message(" ") + kNoList, 0},
                 {{"help"}, kWelcome + kSetUpFailed + helpMessage(), 0},
                 {{"s", "1"},
                  kWelcome + kSetUpFailed + message("Error: arguments are unclear."),
                  0},
                 {{"settings"}, kWelcome + kSetUpFailed + message("itemNumberPosition: 0"), 0}},
       .filesAfter = {{"$HOME/blocker", ""}}},
      {.name = "QuilloryFolderIsAFile",
       .companion = noListFile,
       .files = {{"$DATA/Quillory", "a file"}},
       .steps = {{{"save"}, kWelcome + kSetUpFailed + kNoList, 0}},
       .filesAfter = {{"$DATA/Quillory", "a file"}}},
  };
}

INSTANTIATE_TEST_SUITE_P(DefaultListFile, ToolRun, ::testing::ValuesIn(defaultListFileCases()),
                         [](const auto& info) { return info.param.name; });

// "settings": the companion's entries in file order, and "clear", which
// removes those keys from the tool's own defaults and nothing else.
std::vector<Case> settingsCases() {
  // The keys are deliberately not in alphabetical order, and one is non-ASCII text. So "settings"
  // must keep the file's order and bytes, from XML and from binary alike.
  const PlistEntries companion = {{"zoom", PlistValue::Integer(3)},
                                  {"listFilePath", PlistValue::Text("$LIST")},
                                  {"itemNumberPosition", PlistValue::Boolean(false)},
                                  {"name", PlistValue::Text("caf\xc3\xa9 list")}};
  // A boolean false prints as 0, an integer as its digits, and text as it stands, one message per
  // key.
  const std::string entries = message("zoom: 3") + message("listFilePath: $LIST") +
                              message("itemNumberPosition: 0") + message("name: caf\xc3\xa9 list");
  // listFilePath and zoom are also companion keys, while kept is not. So "clear" leaves only kept.
  // The values here, /old.txt and 1, never show in "settings", which prints only the companion.
  const PlistFile ownDefaults = {"$CONFIG/quillorycl.plist",
                                 {{"listFilePath", PlistValue::Text("/old.txt")},
                                  {"kept", PlistValue::Boolean(true)},
                                  {"zoom", PlistValue::Integer(1)}}};
  // Printed even when there is no own defaults file to change; that file is then not made. It is
  // also printed when the companion domain is empty, but not when there is no domain at all.
  const std::string cleaned = message("Preferences cleaned.");
  // "Clear" with a capital is not the subcommand: it just prints the entries. A file size limit of
  // 8 bytes makes the rewrite fail, so all three keys stay and the error message is printed. A
  // folder at the own defaults path gives the same error. After a successful clear, "settings"
  // still prints every companion entry, because only the tool's own file is changed.
  return {
      {.name = "EntriesInFileOrderXml",
       .list = kThree,
       .companion = companion,
       .steps = {{{"settings"}, entries, 0}},
       .listAfter = kThree},
      {.name = "EntriesInFileOrderBinary",
       .list = kThree,
       .companion = companion,
       .binaryCompanion = true,
       .steps = {{{"settings"}, entries, 0}},
       .listAfter = kThree},
      {.name = "CapitalClearPrintsTheEntries",
       .list = kThree,
       .companion = companion,
       .steps = {{{"settings", "Clear"}, entries, 0}},
       .listAfter = kThree},
      {.name = "ClearRemovesTheKeysFromTheOwnDefaults",
       .list = kThree,
       .companion = companion,
       .plists = {ownDefaults},
       .steps = {{{"settings", "clear"}, cleaned, 0}, {{"settings"}, entries, 0}},
       .listAfter = kThree,
       .ownDefaultsKeysAfter = std::vector<std::string>{"kept"}},
      {.name = "ClearOnBinaryOwnDefaults",
       .list = kThree,
       .companion = companion,
       .binaryCompanion = true,
       .plists = {{ownDefaults.path, ownDefaults.entries, true}},
       .steps = {{{"settings", "clear"}, cleaned, 0}},
       .listAfter = kThree,
       .ownDefaultsKeysAfter = std::vector<std::string>{"kept"}},
      {.name = "ClearWithoutOwnDefaultsMakesNone",
       .list = kThree,
       .companion = companion,
       .steps = {{{"settings", "clear"}, cleaned, 0}},
       .listAfter = kThree,
       .filesAfter = {{"$CONFIG/quillorycl.plist", std::nullopt}}},
      {.name = "ClearWhenTheOwnDefaultsCannotBeWritten",
       .list = kThree,
       .companion = companion,
       .plists = {ownDefaults},
       .fileSizeLimit = 8,
       .steps = {{{"settings", "clear"}, message("Error: unable to clean the preferences."), 0}},
       .listAfter = kThree,
       .ownDefaultsKeysAfter = std::vector<std::string>{"listFilePath", "kept", "zoom"}},
      {.name = "ClearWhenTheOwnDefaultsAreAFolder",
       .list = kThree,
       .companion = companion,
       .folders = {"$CONFIG/quillorycl.plist"},
       .steps = {{{"settings", "clear"}, message("Error: unable to clean the preferences."), 0}},
       .listAfter = kThree},
      {.name = "EmptyDomainPrintsNothing",
       .list = kThree,
       .companion = PlistEntries{},
       .steps = {{{"path", "$LIST", "settings"}, "", 0},
                 {{"path", "$LIST", "settings", "clear"}, cleaned, 0}},
       .listAfter = kThree},
      {.name = "NoDomainPrintsNothing",
       .list = kThree,
       .companion = std::nullopt,
       .plists = {ownDefaults},
       .steps = {{{"path", "$LIST", "settings"}, "", 0},
                 {{"path", "$LIST", "settings", "clear"}, "", 0}},
       .listAfter = kThree,
       .ownDefaultsKeysAfter = std::vector<std::string>{"listFilePath", "kept", "zoom"}},
  };
}

// The Settings suite runs the same ToolRun steps as the other suites, named by Case::name.
INSTANTIATE_TEST_SUITE_P(Settings, ToolRun, ::testing::ValuesIn(settingsCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillory::e2e

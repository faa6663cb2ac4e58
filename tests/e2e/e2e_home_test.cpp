// The home folder without HOME: the runs see a password database of their own
// whose entry for the user names the temporary home, and every folder the tool
// finds from the home (preferences, data, Desktop, "~") is there.

#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/e2e_case.h"

namespace quillory::e2e {
namespace {

const std::string kThree = "milk\t%0\nbread\t%100\neggs\t%0\n";
const std::string kThreeListing = listing({openTask(1, "milk"), openTask(3, "eggs")});
const PlistEntries kNoListFile = {{"itemNumberPosition", PlistValue::Boolean(false)}};

/// A password database line for the user ID `uid`, whose home is the case's.
std::string entryFor(uid_t uid) {
  return "tester:x:" + std::to_string(uid) + ":" + std::to_string(::getgid()) +
         ":Tester:$HOME:/bin/sh\n";
}

/// The user's own entry, naming the case's home.
std::string ownEntry() { return entryFor(::getuid()); }

/// No HOME and no XDG base folders: only the password database tells.
const std::vector<std::pair<std::string, std::optional<std::string>>> kNoHomeVariables = {
    {"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};

std::vector<Case> passwordDatabaseHomeCases() {
  return {
      {.name = "PreferencesInItsHome",
       .list = kThree,
       .environment = kNoHomeVariables,
       .passwd = ownEntry(),
       .steps = {{{"l"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "EmptyHomeVariableCountsAsUnset",
       .list = kThree,
       .environment = {{"HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", std::nullopt}},
       .passwd = ownEntry(),
       .steps = {{{"l"}, kThreeListing, 0}},
       .listAfter = kThree},
      {.name = "NoPreferencesInItsHome",
       .list = kThree,
       .companion = std::nullopt,
       .environment = kNoHomeVariables,
       .passwd = ownEntry(),
       .steps = {{{"l"}, noPreferencesMessage(), 2}},
       .listAfter = kThree},
      {.name = "DefaultListInItsDataFolder",
       .companion = kNoListFile,
       .environment = kNoHomeVariables,
       .passwd = ownEntry(),
       .steps = {{{"+", "milk"},
                  welcomeMessage() + updateNotice() + listing({openTask(1, "milk")}),
                  0}},
       .filesAfter = {{"$DATA/Quillory/Liste.txt", "milk\t%0"}}},
      {.name = "PdfToTildeAndToItsDesktop",
       .list = kThree,
       .folders = {"$HOME/Desktop"},
       .environment = kNoHomeVariables,
       .passwd = ownEntry(),
       .steps = {{{"p", "~/out.pdf"}, "", 0}, {{"p"}, "", 0}},
       .listAfter = kThree,
       .pdfsAfter = {{"$HOME/out.pdf", {"milk", "eggs"}},
                     {"$HOME/Desktop/Quillory.pdf", {"milk", "eggs"}}}},
      // Without an entry for the user there is no home: the preferences come
      // from XDG_CONFIG_HOME, the data folder cannot be located and the PDF
      // export to the Desktop writes nothing, silently.
      {.name = "NoEntryForTheUser",
       .list = kThree,
       .companion = kNoListFile,
       .folders = {"$HOME/Desktop"},
       .environment = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}},
       .passwd = entryFor(::getuid() + 1),
       .steps = {{{"quit"}, welcomeMessage() + setUpFailedMessage() + noListMessage(), 0},
                 {{"path", "$LIST", "p"}, "", 0}},
       .listAfter = kThree,
       .filesAfter = {{"$HOME/.local", std::nullopt},
                      {"$HOME/Desktop/Quillory.pdf", std::nullopt}}},
  };
}

INSTANTIATE_TEST_SUITE_P(PasswordDatabaseHome, ToolRun,
                         ::testing::ValuesIn(passwordDatabaseHomeCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillory::e2e

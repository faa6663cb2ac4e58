#ifndef QUILLORYCL_TESTS_FAULTS_FAULT_FIXTURE_H_
#define QUILLORYCL_TESTS_FAULTS_FAULT_FIXTURE_H_

// The common ground of the fault tests: a temporary home with a folder
// "lists" holding the list file, runs of the real executable on that file, and
// a look at what the folder holds afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "faults/tool_process.h"
#include "support/test_environment.h"

namespace quillory::faults {

/// The list file's two messages, as the tool prints them.
inline constexpr std::string_view kLoadFailed = "Error loading file.\n";
inline constexpr std::string_view kWriteFailed = "Error writing file.\n";

/// A list file of `count` tasks of about 30 characters each.
inline std::string listOf(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += '\n';
    list += "Task number " + std::to_string(i) + " of the big list\t%" + std::to_string(i % 101);
  }
  return list;
}

class FaultTest : public ::testing::Test {
 protected:
  FaultTest() { std::filesystem::create_directories(listFolder()); }

  /// The folder that holds the list file.
  std::string listFolder() const { return home_.file("lists"); }
  /// The list file's path.
  std::string listPath() const { return listFolder() + "/list.txt"; }

  /// Options for a run in the temporary home.
  RunOptions options() const {
    RunOptions runOptions;
    runOptions.home = home_.path();
    return runOptions;
  }

  /// Runs `path <list> words...` with the default options.
  RunResult runOnList(const std::vector<std::string>& words) const {
    return runOnList(words, options());
  }

  /// Runs `path <list> words...` with `runOptions`.
  RunResult runOnList(const std::vector<std::string>& words, const RunOptions& runOptions) const {
    std::vector<std::string> arguments = {"path", listPath()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return runTool(arguments, runOptions);
  }

  /// True when `text` holds `part`.
  static bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
  }

  testing::TempDir home_;
};

}  // namespace quillory::faults

#endif  // QUILLORYCL_TESTS_FAULTS_FAULT_FIXTURE_H_

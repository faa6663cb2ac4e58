/*
 * Turns a RunOptions into the set-up of one child process of the built tool, then runs it in one
 * of three ways. runTool waits and collects standard output. startTool discards standard output,
 * so a test can leave the run going or kill it. timeOneRun starts the run the same way and
 * measures it.
 */
#include "faults/tool_process.h"

#ifndef QUILLORYCL_EXECUTABLE
#error "QUILLORYCL_EXECUTABLE must name the built executable"
#endif

namespace quillory::faults {

using testing::ChildProcessOptions;
using testing::StreamRoute;

ChildProcessOptions toolProcessOptions(const std::vector<std::string>& arguments,
                                       const RunOptions& options) {
  ChildProcessOptions child;
  child.executable = QUILLORYCL_EXECUTABLE;
  child.arguments = arguments;
  // This list is the child's whole environment, so only these names and the sanitizer settings
  // reach the tool; config and data folders stay inside the temporary home.
  child.environment = {
      "HOME=" + options.home,
      "XDG_CONFIG_HOME=" + options.home + "/.config",
      "XDG_DATA_HOME=" + options.home + "/.local/share",
      "PATH=/usr/bin:/bin",
  };
  for (const auto& [name, value] : testing::sanitizerSettings())
    child.environment.push_back(name + "=" + value);
  child.workingFolder = options.home;
  child.fileSizeLimit = options.fileSizeLimit;
  child.addressSpaceLimit = options.addressSpaceLimit;
  child.closeStandardStreams = options.closeStandardStreams;
  child.readOnlyFolder = options.readOnlyFolder;
  child.user = options.user;
  child.boundFiles = options.boundFiles;
  child.standardOutput = options.discardOutput ? StreamRoute::Discard : StreamRoute::Collect;
  // Standard error is always shared with the test, so RunResult.err stays empty whatever the
  // options say.
  child.standardError = StreamRoute::Inherit;
  return child;
}

RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options) {
  return testing::runChildProcess(toolProcessOptions(arguments, options));
}

testing::ChildProcess startTool(const std::vector<std::string>& arguments,
                                const RunOptions& options) {
  ChildProcessOptions child = toolProcessOptions(arguments, options);
  // This overrides discardOutput, so output is never collected from a started run.
  child.standardOutput = StreamRoute::Discard;
  return testing::ChildProcess(child);
}

std::chrono::microseconds timeOneRun(const std::vector<std::string>& arguments,
                                     const RunOptions& options) {
  // The time covers fork, exec and the wait on a steady clock, so changes to the wall clock do not
  // shift it.
  const auto start = std::chrono::steady_clock::now();
  testing::ChildProcess run = startTool(arguments, options);
  run.finish();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

}  // namespace quillory::faults

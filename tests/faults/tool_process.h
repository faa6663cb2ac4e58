#ifndef QUILLORYCL_TESTS_FAULTS_TOOL_PROCESS_H_
#define QUILLORYCL_TESTS_FAULTS_TOOL_PROCESS_H_

// Runs the built quillorycl for the fault tests: in a temporary home, with its
// standard output collected or discarded and its standard error shared with
// the test, optionally under a file-size limit or with one folder mounted
// read-only, and optionally killed while it runs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace quillory::faults {

/// How one run of the tool is set up.
struct RunOptions {
  /// HOME, with XDG_CONFIG_HOME and XDG_DATA_HOME inside it; also the working
  /// folder.
  std::string home;
  /// RLIMIT_FSIZE in bytes, with SIGXFSZ ignored, so that writes are cut short.
  std::optional<uint64_t> fileSizeLimit;
  /// RLIMIT_AS in bytes, so that allocations fail beyond it.
  std::optional<uint64_t> addressSpaceLimit;
  /// A folder that the run sees mounted read-only, in a mount namespace of its
  /// own; a run that cannot have it ends with testing::kCannotIsolate.
  std::optional<std::string> readOnlyFolder;
  /// The user the run takes, instead of the test's own.
  std::optional<testing::UserIdentity> user;
  /// Files the run sees in place of others, in a mount namespace of its own;
  /// a run that cannot have them ends with testing::kCannotIsolate.
  std::vector<testing::BoundFile> boundFiles;
  /// Standard output goes to /dev/null instead of being collected.
  bool discardOutput = false;
  /// Standard input, output and error are closed when the tool starts.
  bool closeStandardStreams = false;
};

/// What one finished run gave: its standard output (`err` stays empty, as
/// standard error is the test's own) and its exit status.
using RunResult = testing::ChildProcessResult;

/// How a child process of the tool with `arguments` is set up: in
/// `options.home` and with its XDG folders, a plain PATH and the test's
/// sanitizer settings.
testing::ChildProcessOptions toolProcessOptions(const std::vector<std::string>& arguments,
                                                const RunOptions& options);

/// Runs the tool with `arguments` and waits for it.
RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options);

/// Starts the tool with `arguments`, its output discarded, for a test that may
/// kill it before it ends.
testing::ChildProcess startTool(const std::vector<std::string>& arguments,
                                const RunOptions& options);

/// The time one run of the tool with `arguments` takes, from start to end.
std::chrono::microseconds timeOneRun(const std::vector<std::string>& arguments,
                                     const RunOptions& options);

}  // namespace quillory::faults

#endif  // QUILLORYCL_TESTS_FAULTS_TOOL_PROCESS_H_

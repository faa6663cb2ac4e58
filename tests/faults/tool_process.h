#ifndef QUILLORYCL_TESTS_FAULTS_TOOL_PROCESS_H_
#define QUILLORYCL_TESTS_FAULTS_TOOL_PROCESS_H_

// Runs the built quillorycl as a child process for the fault tests: in a
// temporary home, with its output collected or discarded, optionally under a
// file-size limit or with one folder mounted read-only, and optionally killed
// while it runs.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillory::faults {

/// Exit status of a child that could not set up a read-only mount (no
/// private mount namespace on this machine): the case is skipped.
inline constexpr int kCannotIsolate = 124;

/// How one run of the tool is set up.
struct RunOptions {
  /// HOME, with XDG_CONFIG_HOME and XDG_DATA_HOME inside it.
  std::string home;
  /// The working folder; `home` when empty.
  std::string workingFolder;
  /// RLIMIT_FSIZE in bytes, with SIGXFSZ ignored, so that writes are cut short.
  std::optional<uint64_t> fileSizeLimit;
  /// A folder that the run sees mounted read-only, in a mount namespace of its
  /// own.
  std::optional<std::string> readOnlyFolder;
  /// Standard output goes to /dev/null instead of being collected.
  bool discardOutput = false;
};

/// What one finished run gave.
struct RunResult {
  std::string out;
  /// The exit status, or 128 + the signal number when a signal ended it.
  int status = -1;
};

/// Runs the tool with `arguments` and waits for it.
RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options);

/// A run of the tool that the test may kill before it ends; its output is
/// discarded. Waits for the child on destruction.
class RunningTool {
 public:
  RunningTool(const std::vector<std::string>& arguments, const RunOptions& options);
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  /// Sends SIGKILL, unless the child has already been waited for.
  void kill();
  /// Waits for the child; its exit status, or 128 + the signal number.
  int wait();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

/// The time one run of the tool with `arguments` takes, from start to end.
std::chrono::microseconds timeOneRun(const std::vector<std::string>& arguments,
                                     const RunOptions& options);

}  // namespace quillory::faults

#endif  // QUILLORYCL_TESTS_FAULTS_TOOL_PROCESS_H_

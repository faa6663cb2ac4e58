#include "faults/tool_process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#ifndef QUILLORYCL_EXECUTABLE
#error "QUILLORYCL_EXECUTABLE must name the built executable"
#endif

namespace quillory::faults {
namespace {

/// The argument vector or environment of execve, pointing into `texts`.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// The environment of a run: the temporary home and its XDG folders, and the
/// sanitizers' settings when the test has them.
std::vector<std::string> environmentFor(const RunOptions& options) {
  std::vector<std::string> environment = {
      "HOME=" + options.home,
      "XDG_CONFIG_HOME=" + options.home + "/.config",
      "XDG_DATA_HOME=" + options.home + "/.local/share",
      "PATH=/usr/bin:/bin",
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

/// Mounts `folder` read-only in a new private mount namespace of the calling
/// process; false when the machine does not allow it.
bool mountReadOnly(const std::string& folder) {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

/// Forks and executes the tool; in the child, standard output goes to
/// `outputFd` and standard input comes from /dev/null. Only async-signal-safe
/// calls and the mount set-up happen between fork and exec.
pid_t spawn(const std::vector<std::string>& arguments, const RunOptions& options, int outputFd) {
  std::vector<std::string> argumentTexts = {QUILLORYCL_EXECUTABLE};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts = environmentFor(options);
  std::vector<char*> argv = pointersTo(argumentTexts);
  std::vector<char*> envp = pointersTo(environmentTexts);
  const std::string& folder = options.workingFolder.empty() ? options.home : options.workingFolder;
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(outputFd, STDOUT_FILENO);
    if (options.readOnlyFolder && !mountReadOnly(*options.readOnlyFolder)) ::_exit(kCannotIsolate);
    if (::chdir(folder.c_str()) != 0) ::_exit(125);
    if (options.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(input);
  return child;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int openDevNull() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

}  // namespace

RunResult runTool(const std::vector<std::string>& arguments, const RunOptions& options) {
  RunResult result;
  if (options.discardOutput) {
    const int sink = openDevNull();
    const pid_t child = spawn(arguments, options, sink);
    ::close(sink);
    result.status = waitFor(child);
    return result;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = spawn(arguments, options, pipeFds[1]);
  ::close(pipeFds[1]);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.out.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  result.status = waitFor(child);
  return result;
}

RunningTool::RunningTool(const std::vector<std::string>& arguments, const RunOptions& options) {
  const int sink = openDevNull();
  pid_ = spawn(arguments, options, sink);
  ::close(sink);
}

RunningTool::~RunningTool() { wait(); }

void RunningTool::kill() {
  if (!status_) ::kill(pid_, SIGKILL);
}

int RunningTool::wait() {
  if (!status_) status_ = waitFor(pid_);
  return *status_;
}

std::chrono::microseconds timeOneRun(const std::vector<std::string>& arguments,
                                     const RunOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  RunningTool run(arguments, options);
  run.wait();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

}  // namespace quillory::faults

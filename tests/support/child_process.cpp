#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/test_environment.h"

namespace quillory::testing {
namespace {

/// One output stream of a child: the descriptor that the child writes to
/// (none: the test's own stream) and the one that the test reads from
/// afterwards (none: nothing to read).
struct StreamEnds {
  UniqueFd childEnd;
  UniqueFd testEnd;
};

/// Opens /dev/null with `flags`, closed on exec.
UniqueFd openDevNull(int flags) {
  UniqueFd fd(::open("/dev/null", flags | O_CLOEXEC));
  if (!fd) throw std::runtime_error("cannot open /dev/null");
  return fd;
}

/// A new temporary file, already unlinked, open for reading and writing and
/// closed on exec.
UniqueFd openUnlinkedTemporaryFile() {
  std::string path = (std::filesystem::temp_directory_path() / "quillorycl-child-XXXXXX").string();
  UniqueFd fd(::mkostemp(path.data(), O_CLOEXEC));
  if (!fd) throw std::runtime_error("cannot make a temporary file");
  ::unlink(path.c_str());
  return fd;
}

/// Standard output as `route` says; collected through a pipe.
StreamEnds standardOutputEnds(StreamRoute route) {
  StreamEnds ends;
  if (route == StreamRoute::Collect) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ends.testEnd = UniqueFd(pipeFds[0]);
    ends.childEnd = UniqueFd(pipeFds[1]);
  } else if (route == StreamRoute::Discard) {
    ends.childEnd = openDevNull(O_WRONLY);
  }
  return ends;
}

/// Standard error as `route` says; collected in a temporary file, so that
/// the test reads no second pipe while the child runs.
StreamEnds standardErrorEnds(StreamRoute route) {
  StreamEnds ends;
  if (route == StreamRoute::Collect) {
    ends.testEnd = openUnlinkedTemporaryFile();
    ends.childEnd = UniqueFd(::fcntl(ends.testEnd.get(), F_DUPFD_CLOEXEC, 0));
    if (!ends.childEnd) throw std::runtime_error("cannot duplicate a descriptor");
  } else if (route == StreamRoute::Discard) {
    ends.childEnd = openDevNull(O_WRONLY);
  }
  return ends;
}

/// The argument vector or environment of execve, pointing into `texts`.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// Moves the calling process into a new mount namespace in which every mount
/// is private, so that nothing mounted from now on is seen outside it; false
/// when the machine does not allow it.
bool enterPrivateMountNamespace() {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

/// Mounts `folder` read-only in the calling process's mount namespace.
bool mountReadOnly(const std::string& folder) {
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

/// Shows each of `files` in place of its target in the calling process's
/// mount namespace.
bool bindFiles(const std::vector<BoundFile>& files) {
  for (const BoundFile& file : files) {
    if (::mount(file.source.c_str(), file.target.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return false;
  }
  return true;
}

/// Sets up the private mount namespace that `options` asks for, if any;
/// false when it cannot be had.
bool isolate(const ChildProcessOptions& options) {
  if (!options.readOnlyFolder && options.boundFiles.empty()) return true;
  if (!enterPrivateMountNamespace()) return false;
  if (options.readOnlyFolder && !mountReadOnly(*options.readOnlyFolder)) return false;
  return bindFiles(options.boundFiles);
}

/// Everything that can be read from `fd` until its end or an error.
std::string readToEnd(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

/// Waits for the child `pid`; its exit status, 128 + the signal number when a
/// signal ended it, or -1 when it cannot be waited for.
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildProcess::ChildProcess(const ChildProcessOptions& options) {
  std::vector<std::string> argumentTexts = {options.executable};
  argumentTexts.insert(argumentTexts.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environmentTexts = options.environment;
  const std::vector<char*> argv = pointersTo(argumentTexts);
  const std::vector<char*> envp = pointersTo(environmentTexts);
  const UniqueFd input = openDevNull(O_RDONLY);
  StreamEnds output = standardOutputEnds(options.standardOutput);
  StreamEnds errors = standardErrorEnds(options.standardError);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(input.get(), STDIN_FILENO);
    if (output.childEnd) ::dup2(output.childEnd.get(), STDOUT_FILENO);
    if (errors.childEnd) ::dup2(errors.childEnd.get(), STDERR_FILENO);
    if (!isolate(options)) ::_exit(kCannotIsolate);
    if (::chdir(options.workingFolder.c_str()) != 0) ::_exit(kCannotEnterFolder);
    if (options.user && !becomeUser(*options.user)) ::_exit(kCannotChangeUser);
    if (options.fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.addressSpaceLimit) {
      const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    if (options.closeStandardStreams) {
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::close(fd);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(kCannotExecute);
  }
  collectedOutput_ = std::move(output.testEnd);
  collectedErrors_ = std::move(errors.testEnd);
}

ChildProcess::~ChildProcess() { finish(); }

void ChildProcess::kill() { sendSignal(SIGKILL); }

void ChildProcess::sendSignal(int signal) {
  if (!result_) ::kill(pid_, signal);
}

const ChildProcessResult& ChildProcess::finish() {
  if (result_) return *result_;
  ChildProcessResult result;
  if (collectedOutput_) result.out = readToEnd(collectedOutput_.get());
  collectedOutput_.reset();
  result.status = waitFor(pid_);
  if (collectedErrors_ && ::lseek(collectedErrors_.get(), 0, SEEK_SET) == 0)
    result.err = readToEnd(collectedErrors_.get());
  collectedErrors_.reset();
  result_ = std::move(result);
  return *result_;
}

ChildProcessResult runChildProcess(const ChildProcessOptions& options) {
  ChildProcess child(options);
  return child.finish();
}

bool becomeUser(const UserIdentity& user) {
  return ::setgroups(user.groups.size(), user.groups.data()) == 0 && ::setgid(user.gid) == 0 &&
         ::setuid(user.uid) == 0;
}

bool bindFilesPrivately(const std::vector<BoundFile>& files) {
  return enterPrivateMountNamespace() && bindFiles(files);
}

bool nameServiceCacheRuns() { return std::filesystem::exists("/var/run/nscd/socket"); }

std::vector<BoundFile> userDatabaseFiles(const std::string& folder, const std::string& passwd,
                                         const std::optional<std::string>& group) {
  writeBytes(folder + "/passwd", passwd);
  writeBytes(folder + "/nsswitch.conf", "passwd: files\ngroup: files\nshadow: files\n");
  std::vector<BoundFile> files = {{folder + "/passwd", "/etc/passwd"},
                                  {folder + "/nsswitch.conf", "/etc/nsswitch.conf"}};
  if (group) {
    writeBytes(folder + "/group", *group);
    files.push_back({folder + "/group", "/etc/group"});
  }
  return files;
}

std::optional<bool> runInChildAs(const UserIdentity& user, const std::function<bool()>& action) {
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (!becomeUser(user)) ::_exit(kCannotChangeUser);
    ::_exit(action() ? 0 : 1);
  }
  const int status = waitFor(pid);
  if (status != 0 && status != 1) return std::nullopt;
  return status == 0;
}

std::vector<std::pair<std::string, std::string>> sanitizerSettings() {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) settings.emplace_back(name, value);
  }
  return settings;
}

}  // namespace quillory::testing

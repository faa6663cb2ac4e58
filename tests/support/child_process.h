#ifndef QUILLORYCL_TESTS_SUPPORT_CHILD_PROCESS_H_
#define QUILLORYCL_TESTS_SUPPORT_CHILD_PROCESS_H_

// Runs a program, usually the built quillorycl, as a child process of a test:
// with exactly the environment given, standard input from /dev/null, each
// output stream collected, discarded or shared with the test, optionally under
// a file-size limit, with one folder mounted read-only or with files of its
// own bound over others, and optionally killed while it runs.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace quillory::testing {

/// Exit status of a child that could not mount its read-only folder or bind
/// its files (no private mount namespace on this machine).
inline constexpr int kCannotIsolate = 124;
/// Exit status of a child that could not enter its working folder.
inline constexpr int kCannotEnterFolder = 125;
/// Exit status of a child whose program could not be executed.
inline constexpr int kCannotExecute = 127;

/// Who a child runs as, instead of the test's own user.
struct UserIdentity {
  uid_t uid;
  gid_t gid;
  /// The supplementary groups.
  std::vector<gid_t> groups;
};

/// Exit status of a child that could not take its user identity.
inline constexpr int kCannotChangeUser = 123;

/// A file that a child sees in place of another one.
struct BoundFile {
  /// The file shown.
  std::string source;
  /// Where the child sees it, instead of what is there.
  std::string target;
};

/// Where one output stream of a child goes.
enum class StreamRoute {
  /// Kept, and handed back when the child has ended.
  Collect,
  /// To /dev/null.
  Discard,
  /// To the test's own stream.
  Inherit,
};

/// How a child process is set up.
struct ChildProcessOptions {
  /// The program's path, also passed as argv[0].
  std::string executable;
  /// The arguments after argv[0].
  std::vector<std::string> arguments;
  /// The child's whole environment, as NAME=value entries.
  std::vector<std::string> environment;
  /// The folder the child runs in.
  std::string workingFolder;
  /// RLIMIT_FSIZE in bytes, with SIGXFSZ ignored, so that writes are cut short.
  std::optional<uint64_t> fileSizeLimit;
  /// RLIMIT_AS in bytes: the most address space the child may map.
  std::optional<uint64_t> addressSpaceLimit;
  /// A folder that the child sees mounted read-only, in a private mount
  /// namespace of its own.
  std::optional<std::string> readOnlyFolder;
  /// Files bound over others (such as the child's own /etc/passwd) in a
  /// private mount namespace of the child's own; nothing outside the child
  /// sees them.
  std::vector<BoundFile> boundFiles;
  /// The user the child runs as, set after it entered its working folder;
  /// a child that cannot take it ends with kCannotChangeUser.
  std::optional<UserIdentity> user;
  /// Standard output; collected through a pipe that is read while the child
  /// runs.
  StreamRoute standardOutput = StreamRoute::Collect;
  /// Standard error; collected in an unlinked temporary file that is read
  /// after the child's end.
  StreamRoute standardError = StreamRoute::Inherit;
  /// Standard input, output and error are all closed when the program
  /// starts; the two routes above are then not taken.
  bool closeStandardStreams = false;
};

/// What a finished child gave.
struct ChildProcessResult {
  /// Its standard output, when collected.
  std::string out;
  /// Its standard error, when collected.
  std::string err;
  /// Its exit status, 128 + the signal number when a signal ended it, or -1
  /// when it could not be waited for.
  int status = -1;
};

/// A started child process, finished on destruction. Between fork and exec
/// the child makes only async-signal-safe calls and the mount set-up.
class ChildProcess {
 public:
  /// Starts the child; throws std::runtime_error when it cannot.
  explicit ChildProcess(const ChildProcessOptions& options);
  /// Finishes the child, unless that has been done.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// The child's process ID.
  pid_t pid() const { return pid_; }
  /// Sends SIGKILL, unless the child has already been waited for.
  void kill();
  /// Sends `signal`, unless the child has already been waited for.
  void sendSignal(int signal);
  /// Reads the collected standard output to its end, waits for the child,
  /// then reads the collected standard error; later calls give the same.
  const ChildProcessResult& finish();

 private:
  pid_t pid_ = -1;
  /// The read end of the standard output pipe, when collected.
  UniqueFd collectedOutput_;
  /// The temporary file of standard error, when collected.
  UniqueFd collectedErrors_;
  std::optional<ChildProcessResult> result_;
};

/// Runs a child with `options` to its end.
ChildProcessResult runChildProcess(const ChildProcessOptions& options);

/// Runs `action` in a forked child that takes the identity `user`; the
/// action's result, or nullopt when the child could not take the identity or
/// did not end normally.
std::optional<bool> runInChildAs(const UserIdentity& user, const std::function<bool()>& action);

/// Gives the calling process the identity `user` (groups first, then the
/// user ID); false when it cannot.
bool becomeUser(const UserIdentity& user);

/// Moves the calling process into a private mount namespace and shows each
/// of `files` there in place of its target; false when the machine does not
/// allow it.
bool bindFilesPrivately(const std::vector<BoundFile>& files);

/// True when a name service cache daemon (nscd) runs here: it would answer
/// user and group look-ups from the machine's databases, whatever
/// userDatabaseFiles binds.
bool nameServiceCacheRuns();

/// The files that show `passwd` as the password database and, when given,
/// `group` as the group database, looked up in files alone (no other source,
/// such as systemd's, adds users): written into `folder`, for a child's
/// boundFiles or bindFilesPrivately.
std::vector<BoundFile> userDatabaseFiles(const std::string& folder, const std::string& passwd,
                                         const std::optional<std::string>& group = std::nullopt);

/// The sanitizers' settings (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) that
/// this process has, as (name, value) pairs, to hand on to a child.
std::vector<std::pair<std::string, std::string>> sanitizerSettings();

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_CHILD_PROCESS_H_

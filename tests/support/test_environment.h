#ifndef QUILLORYCL_TESTS_SUPPORT_TEST_ENVIRONMENT_H_
#define QUILLORYCL_TESTS_SUPPORT_TEST_ENVIRONMENT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory::testing {

/// A fresh folder under the system's temporary folder, removed with its
/// contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder's absolute path.
  const std::string& path() const { return path_; }
  /// path() + "/" + name.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

/// Sets (or, with nullopt, unsets) an environment variable for its lifetime
/// and restores the old value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// A temporary HOME with XDG_CONFIG_HOME (home/.config) and XDG_DATA_HOME
/// (home/.local/share) inside it, set in the environment for its lifetime.
class TempHome {
 public:
  TempHome();
  /// The home folder.
  const std::string& home() const { return dir_.path(); }
  /// The configuration folder (XDG_CONFIG_HOME).
  std::string configHome() const { return dir_.path() + "/.config"; }
  /// The data folder (XDG_DATA_HOME).
  std::string dataHome() const { return dir_.path() + "/.local/share"; }
  /// home() + "/" + name.
  std::string file(std::string_view name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  ScopedEnv home_, config_, data_;
};

/// One value of a property list written by writePlist.
struct PlistValue {
  enum class Kind { Text, Integer, Real, Boolean, Data };
  Kind kind;
  std::string text;
  long long integer = 0;
  double real = 0;

  static PlistValue Text(std::string t) { return {Kind::Text, std::move(t)}; }
  static PlistValue Integer(long long i) { return {Kind::Integer, {}, i}; }
  static PlistValue Real(double r) { return {Kind::Real, {}, 0, r}; }
  static PlistValue Boolean(bool b) { return {Kind::Boolean, {}, b ? 1 : 0}; }
  static PlistValue Data(std::string bytes) { return {Kind::Data, std::move(bytes)}; }
};

/// Writes a dictionary of `entries`, in order, as a property list to `path`,
/// in the binary format when `binary`, else as XML (through libplist).
void writePlist(const std::string& path,
                const std::vector<std::pair<std::string, PlistValue>>& entries,
                bool binary = false);

/// `unit` repeated `times` times.
std::string repeated(std::string_view unit, size_t times);

/// Writes `bytes` to the file at `path`, replacing it.
void writeBytes(const std::string& path, std::string_view bytes);

/// The whole contents of the file at `path` (empty when it cannot be read).
std::string readBytes(const std::string& path);

/// The names in `folder`, sorted; a temporary file left behind shows here.
std::vector<std::string> namesIn(const std::string& folder);

/// The permission bits (07777) of the file at `path`, following links; 0 when
/// nothing is there.
unsigned permissionsOf(const std::string& path);

/// Runs `action` and returns what it wrote to standard output.
std::string captureStdout(const std::function<void()>& action);

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_TEST_ENVIRONMENT_H_

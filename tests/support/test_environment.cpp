/*
 * Implements the test fixtures and file helpers. TempDir makes a folder with mkdtemp and removes
 * its tree on destruction; ScopedEnv overrides a variable and restores it; TempHome combines the
 * two. TempHome's TempDir member is built before its ScopedEnv members, which read its path, and
 * is destroyed after them, so the variables are restored before the folder goes. The helpers write
 * property lists through libplist, write and read raw bytes, list folders, read permission bits,
 * and capture standard output by redirecting its descriptor.
 */
#include "support/test_environment.h"

#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quillory::testing {

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quillorycl-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so `pattern` ends up holding the created folder's name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing; each failure is ignored.
  std::error_code ignored;
  // Give back write access where a test took it away, then remove everything.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Write and search rights are added as each directory is visited, before the iterator descends
    // into it. This lets remove_all delete entries in a folder a test locked. Symlinks are skipped
    // so permissions are never changed outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  // The iterator does not visit the root itself, so its rights are restored separately.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is copied before setenv can change what getenv points to.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value)
    setenv(name_.c_str(), value->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  // A variable that was unset before is unset again rather than left empty.
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

TempHome::TempHome()
    : home_("HOME", dir_.path()),
      config_("XDG_CONFIG_HOME", dir_.path() + "/.config"),
      data_("XDG_DATA_HOME", dir_.path() + "/.local/share") {
  // Only the configuration folder is created; the data folder is not.
  std::filesystem::create_directories(configHome());
}

void writePlist(const std::string& path,
                const std::vector<std::pair<std::string, PlistValue>>& entries, bool binary) {
  plist_t dict = plist_new_dict();
  for (const auto& [key, value] : entries) {
    plist_t node = nullptr;
    switch (value.kind) {
      case PlistValue::Kind::Text:
        node = plist_new_string(value.text.c_str());
        break;
      case PlistValue::Kind::Integer:
        node = plist_new_uint(static_cast<uint64_t>(value.integer));
        break;
      case PlistValue::Kind::Real:
        node = plist_new_real(value.real);
        break;
      case PlistValue::Kind::Boolean:
        // Boolean values are stored in `integer` as 1 or 0 by PlistValue::Boolean.
        node = plist_new_bool(value.integer != 0);
        break;
      case PlistValue::Kind::Data:
        // The explicit size keeps data bytes that contain NUL.
        node = plist_new_data(value.text.data(), value.text.size());
        break;
    }
    plist_dict_set_item(dict, key.c_str(), node);
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  if (binary)
    plist_to_bin(dict, &bytes, &length);
  else
    plist_to_xml(dict, &bytes, &length);
  writeBytes(path, std::string_view(bytes, length));
  // The buffer is freed with the function that matches the format that produced it.
  if (binary)
    plist_to_bin_free(bytes);
  else
    plist_to_xml_free(bytes);
  plist_free(dict);
}

void writeBytes(const std::string& path, std::string_view bytes) {
  // Missing parent folders are created first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failure to open and a failure to write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string repeated(std::string_view unit, size_t times) {
  std::string text;
  text.reserve(unit.size() * times);
  for (size_t i = 0; i < times; ++i) text.append(unit);
  return text;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  // Throws when `folder` does not exist. Sorting is needed because iteration order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned permissionsOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return 0;
  // 07777 keeps the rwx bits plus setuid, setgid and sticky, and drops the file-type bits.
  return info.st_mode & 07777;
}

std::string captureStdout(const std::function<void()>& action) {
  // Pending stdio output is flushed first so it does not land in the capture.
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  if (capture == nullptr) throw std::runtime_error("tmpfile failed");
  // A duplicate keeps the real standard output for restoring afterwards.
  int saved = dup(fileno(stdout));
  dup2(fileno(capture), fileno(stdout));
  action();
  // Flushed before restoring, so the action's buffered output goes into the temporary file.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  std::rewind(capture);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) out.append(buffer, n);
  // tmpfile's file is deleted when it is closed.
  std::fclose(capture);
  return out;
}

}  // namespace quillory::testing

/*
 * Makes one private temporary folder per fuzzing process, points HOME and the XDG folders into it,
 * sends standard output to /dev/null and removes the folder at exit. The file helpers abort on any
 * failure, so a broken set-up shows as a crash rather than as a finding about the code under test.
 * readsAsText applies the same size bound and decoding that decide whether a list reads.
 */
#include "scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/file_reading.h"
#include "platform/text_decoding.h"

namespace quillory::fuzz {
namespace {

// A function-local static shared by enterScratchFolder, scratchFolder and removeFolder; it stays
// empty until enterScratchFolder has run.
std::string& folder() {
  static std::string path;
  return path;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz set-up: %s\n", what);
  std::abort();
}

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder(), ignored);
}

}  // namespace

void enterScratchFolder() {
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary && *temporary ? temporary : "/tmp") + "/quillorycl-fuzz-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the path of the folder it
  // made.
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  folder() = pattern;
  // Registered only after folder() is set, so the removal at exit targets the folder that was
  // made.
  std::atexit(removeFolder);
  ::setenv("HOME", pattern.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
  // Flushing first sends anything already buffered to the old standard output instead of into
  // /dev/null.
  std::fflush(stdout);
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // After dup2, standard output holds its own copy of the descriptor, so closing sink below leaves
  // it open.
  if (sink < 0 || ::dup2(sink, STDOUT_FILENO) < 0) fail("/dev/null");
  ::close(sink);
}

const std::string& scratchFolder() { return folder(); }

void writeFileOrAbort(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check means a failure during the final flush also shows in the stream
  // state.
  out.close();
  if (!out) fail("writing a file");
}

std::string readFileOrAbort(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("reading a file");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool readsAsText(const std::string& path) {
  // False when the file is missing, is not a regular file, exceeds kListFileLimit, or does not
  // decode.
  std::optional<std::string> bytes = readRegularFile(path, kListFileLimit);
  return bytes && decodeText(std::move(*bytes)).has_value();
}

}  // namespace quillory::fuzz

#include "platform/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/unicode.h"
#include "platform/unique_fd.h"

namespace quillory {

namespace {

// Owns an iconv conversion descriptor.
class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvConverter() {
    if (valid()) iconv_close(cd_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Removes a file on destruction unless released.
class FileRemover {
 public:
  explicit FileRemover(std::string path) : path_(std::move(path)) {}
  ~FileRemover() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  FileRemover(const FileRemover&) = delete;
  FileRemover& operator=(const FileRemover&) = delete;
  void release() { path_.clear(); }

 private:
  std::string path_;
};

bool startsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::optional<std::string> decodeToUtf8(std::string_view bytes, const char* encoding) {
  IconvConverter converter("UTF-8", encoding);
  if (!converter.valid()) return std::nullopt;
  std::string out;
  out.resize(bytes.size() * 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  size_t written = 0;
  while (inLeft > 0) {
    char* outPtr = out.data() + written;
    size_t outLeft = out.size() - written;
    const size_t result = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    written = out.size() - outLeft;
    if (result == static_cast<size_t>(-1)) {
      if (errno != E2BIG) return std::nullopt;  // EILSEQ, or EINVAL: a cut-off unit
      out.resize(out.size() * 2);
    }
  }
  out.resize(written);
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastComponentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> readLink(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Follows symbolic links from `path` to the file they end at, which need not
// exist. nullopt for a loop or a link that cannot be read.
std::optional<std::string> resolveLinks(std::string path) {
  constexpr int kMaxHops = 40;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::optional<std::string> target = readLink(path);
    if (!target || target->empty()) return std::nullopt;
    if ((*target)[0] == '/')
      path = std::move(*target);
    else
      path = folderOf(path) + "/" + *target;
  }
  return std::nullopt;
}

mode_t defaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> readFileBytes(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;

  std::string bytes;
  // Room for the whole file and one byte more, so that a single read reaches
  // the end of a regular file.
  size_t capacity = S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) + 1 : 4096;
  bytes.resize(capacity);
  size_t size = 0;
  for (;;) {
    if (size == capacity) {
      capacity *= 2;
      bytes.resize(capacity);
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + size, capacity - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

std::optional<std::string> readTextFile(const std::string& path) {
  std::optional<std::string> bytes = readFileBytes(path);
  if (!bytes) return std::nullopt;
  const std::string_view view = *bytes;

  // UTF-32 LE before UTF-16 LE: both start with FF FE.
  if (startsWith(view, std::string_view("\xFF\xFE\x00\x00", 4)))
    return decodeToUtf8(view.substr(4), "UTF-32LE");
  if (startsWith(view, std::string_view("\x00\x00\xFE\xFF", 4)))
    return decodeToUtf8(view.substr(4), "UTF-32BE");
  if (startsWith(view, "\xFF\xFE")) return decodeToUtf8(view.substr(2), "UTF-16LE");
  if (startsWith(view, "\xFE\xFF")) return decodeToUtf8(view.substr(2), "UTF-16BE");
  if (startsWith(view, "\xEF\xBB\xBF")) bytes->erase(0, 3);

  if (!isValidUtf8(*bytes)) return std::nullopt;
  return bytes;
}

bool writeFileAtomically(const std::string& path, std::string_view contents) {
  if (path.empty()) return false;
  const std::optional<std::string> destination = resolveLinks(path);
  if (!destination) return false;

  mode_t mode;
  struct stat info;
  const bool replacing = ::stat(destination->c_str(), &info) == 0;
  if (replacing) {
    if (S_ISDIR(info.st_mode)) return false;
    mode = info.st_mode & 0777;
  } else {
    mode = defaultFileMode();
  }

  const std::string folder = folderOf(*destination);
  // ".<name>.XXXXXX", the name shortened so that it stays within NAME_MAX.
  constexpr size_t kMaxNameLength = 255, kDecoration = 8;
  const std::string name = lastComponentOf(*destination).substr(0, kMaxNameLength - kDecoration);
  std::string temporary = folder + "/." + name + ".XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return false;
  FileRemover remover(temporary);

  if (!writeAll(fd.get(), contents)) return false;
  // The new file keeps the old one's owner where this process may give it
  // (root saving a user's list); otherwise it stays ours, as a new file would.
  if (replacing) (void)::fchown(fd.get(), info.st_uid, info.st_gid);
  if (::fchmod(fd.get(), mode) != 0) return false;
  if (::fsync(fd.get()) != 0) return false;
  if (!fd.close()) return false;
  if (::rename(temporary.c_str(), destination->c_str()) != 0) return false;
  remover.release();

  // Make the new name durable too; a folder that cannot be synced is no failure.
  UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd) ::fsync(folderFd.get());
  return true;
}

}  // namespace quillory

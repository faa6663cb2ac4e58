/*
 * Splits path text without touching the file system. deletingLastPathComponent trims trailing
 * slashes before and after its split, while folderContaining and lastPathComponent split at the
 * last slash as given.
 */
#include "platform/path_text.h"

namespace quillory {

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string deletingLastPathComponent(const std::string& path) {
  if (path.empty()) return path;
  std::string trimmed = withoutTrailingSlashes(path);
  if (trimmed == "/") return trimmed;
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return std::string();
  // Keeping the slash in the substring makes "/a" give "/", and lets "/a//b" have its repeated
  // slash trimmed to "/a".
  std::string folder = withoutTrailingSlashes(trimmed.substr(0, slash + 1));
  return folder.empty() ? std::string("/") : folder;
}

std::string folderContaining(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string lastPathComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quillory

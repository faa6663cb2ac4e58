#ifndef QUILLORYCL_PLATFORM_PATH_TEXT_H_
#define QUILLORYCL_PLATFORM_PATH_TEXT_H_

#include <string>

namespace quillory {

/// The folder that holds the file `path` names, to open or create files in:
/// the text before the last "/", "/" for a file in the root, and "." (the
/// working folder) for a bare name.
std::string folderContaining(const std::string& path);

/// The text after the last "/" of `path`; a bare name is its own last
/// component.
std::string lastPathComponent(const std::string& path);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PATH_TEXT_H_

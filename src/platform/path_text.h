#ifndef QUILLORYCL_PLATFORM_PATH_TEXT_H_
#define QUILLORYCL_PLATFORM_PATH_TEXT_H_

#include <string>

namespace quillory {

// Text work on paths only: nothing here looks at the file system or the
// environment.
//
// Two functions give "the folder of a path", on purpose by different rules.
// deletingLastPathComponent is the folder part that the PDF export tests for
// existence before it writes: a bare name has none, so "out.pdf" is refused
// as a destination whose folder is missing while "./out.pdf" is written in
// the working folder. folderContaining is the folder that a file is created
// or replaced in (atomic writes, temporary files): a bare name lives in the
// working folder, ".".

/// The folder part of a path as a text: "/a/b" gives "/a", "/a" gives "/",
/// and a bare name gives the empty text (so that an existence test of the
/// result fails for it); trailing and repeated slashes are ignored. For the
/// PDF export's check of its destination's folder; see folderContaining for
/// the folder to open a file in.
std::string deletingLastPathComponent(const std::string& path);

/// `path` without its trailing slashes; "/" stays.
std::string withoutTrailingSlashes(std::string path);

/// The folder that holds the file `path` names, to open or create files in:
/// the text before the last "/", "/" for a file in the root, and "." (the
/// working folder) for a bare name (unlike deletingLastPathComponent). Meant
/// for the path of a file: a trailing slash is not ignored.
std::string folderContaining(const std::string& path);

/// The text after the last "/" of `path`; a bare name is its own last
/// component.
std::string lastPathComponent(const std::string& path);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PATH_TEXT_H_

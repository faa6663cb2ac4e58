#ifndef QUILLORYCL_PLATFORM_PATH_TEXT_H_
#define QUILLORYCL_PLATFORM_PATH_TEXT_H_

#include <string>

namespace quillory {

/// Expands a leading "~" or "~/..." to the current user's home (HOME, else
/// the password database) and "~name/..." to that user's home; an unknown
/// user, or a path without a leading tilde, is returned unchanged.
std::string expandTilde(const std::string& path);

/// The folder part of a path as a text: "/a/b" gives "/a", "/a" gives "/",
/// and a bare name gives the empty text (so that an existence test of the
/// result fails for it); trailing slashes are ignored. See folderContaining
/// for the folder to open a file in.
std::string deletingLastPathComponent(const std::string& path);

/// `path` without its trailing slashes; "/" stays.
std::string withoutTrailingSlashes(std::string path);

/// The folder that holds the file `path` names, to open or create files in:
/// the text before the last "/", "/" for a file in the root, and "." (the
/// working folder) for a bare name (unlike deletingLastPathComponent).
std::string folderContaining(const std::string& path);

/// The text after the last "/" of `path`; a bare name is its own last
/// component.
std::string lastPathComponent(const std::string& path);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_PATH_TEXT_H_

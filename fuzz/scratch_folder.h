#ifndef QUILLORYCL_FUZZ_SCRATCH_FOLDER_H_
#define QUILLORYCL_FUZZ_SCRATCH_FOLDER_H_

// The private ground of one fuzzing process: a fresh folder under $TMPDIR
// that is also HOME (with the XDG folders inside it), and standard output
// sent to /dev/null, so that a target neither floods the terminal nor writes
// files anywhere else. The working folder stays, so that corpus and crash
// paths given to libFuzzer keep their meaning; fuzz/run starts each target in
// a temporary one.

#include <string>
#include <string_view>

namespace quillory::fuzz {

/// Makes the folder and sets the process up in it; call once, from
/// LLVMFuzzerInitialize. Aborts when the folder cannot be made.
void enterScratchFolder();

/// The folder made by enterScratchFolder().
const std::string& scratchFolder();

/// Writes `bytes` to the file at `path`, replacing it; aborts on failure.
void writeFileOrAbort(const std::string& path, std::string_view bytes);

/// The bytes of the file at `path`; aborts when it cannot be read.
std::string readFileOrAbort(const std::string& path);

/// True when the file at `path` reads as a list: a regular file within the
/// list size bound whose bytes decode as text.
bool readsAsText(const std::string& path);

}  // namespace quillory::fuzz

#endif  // QUILLORYCL_FUZZ_SCRATCH_FOLDER_H_

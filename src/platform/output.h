#ifndef QUILLORYCL_PLATFORM_OUTPUT_H_
#define QUILLORYCL_PLATFORM_OUTPUT_H_

#include <string_view>

namespace quillory {

/// Writes `text` and "\n" to standard output through the C library's stream,
/// holding the stream's lock for the whole line. Write errors go unnoticed.
void writeLine(std::string_view text);

}  // namespace quillory

#endif  // QUILLORYCL_PLATFORM_OUTPUT_H_

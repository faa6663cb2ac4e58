/*
 * Writes one line to standard output under the stream's lock, so lines from different threads do
 * not mix.
 */
#include "platform/output.h"

#include <cstdio>

namespace quillory {

void writeLine(std::string_view text) {
  flockfile(stdout);
  if (!text.empty()) fwrite(text.data(), 1, text.size(), stdout);
  putc('\n', stdout);
  funlockfile(stdout);
}

}  // namespace quillory

// quillorycl: runs one command on a to-do list file and ends.

#include <cstdio>
#include <new>

#include "platform/standard_streams.h"
#include "shell/command_line.h"
#include "shell/console.h"
#include "shell/entry_point.h"

int main(int argc, char** argv) {
  // Before any file is opened: a list opened on a closed descriptor 1 would
  // take what is printed.
  if (!quillory::fillClosedStandardStreams()) return quillory::kExitCannotRun;
  try {
    quillory::Console console;
    return quillory::runEntryPoint(quillory::decodeArguments(argc, argv), console);
  } catch (const std::bad_alloc&) {
    // The stack is unwound: a save under way removed its temporary file, so
    // the list is the old one or the new one, whole. Nothing is allocated.
    std::fputs("quillorycl: out of memory; the run was ended.\n", stderr);
    return quillory::kExitCannotRun;
  }
}

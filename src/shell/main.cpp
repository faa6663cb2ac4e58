// quillorycl: runs one command on a to-do list file and ends.

#include "shell/command_line.h"
#include "shell/console.h"
#include "shell/entry_point.h"

int main(int argc, char** argv) {
  quillory::Console console;
  return quillory::runEntryPoint(quillory::decodeArguments(argc, argv), console);
}

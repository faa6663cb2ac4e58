// One command line run by the command processor on a list file in a scratch
// folder, as the entry point runs it: arguments made valid UTF-8, joined and
// trimmed. Afterwards the file holds either the tasks it held before or the
// tasks in memory (line feeds written as blanks); a file that did not read is
// never written over; and no temporary file stays. The PDF export is left
// out: it needs its module and writes documents.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "model/list.h"
#include "platform/unicode.h"
#include "scratch_folder.h"
#include "shell/command.h"
#include "shell/command_line.h"
#include "shell/command_processor.h"
#include "shell/console.h"

namespace {

using quillory::Task;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "command: %s\n", what);
  std::abort();
}

std::string listFolder() { return quillory::fuzz::scratchFolder() + "/lists"; }
std::string listPath() { return listFolder() + "/list.txt"; }

/// The tasks as the file holds them after a save.
std::vector<Task> asWritten(std::vector<Task> tasks) {
  for (Task& task : tasks)
    for (char& c : task.text)
      if (c == '\n' || c == '\0') c = ' ';
  return tasks;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quillory::fuzz::enterScratchFolder();
  std::filesystem::create_directories(listFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  std::vector<std::string> words;
  for (int n = provider.ConsumeIntegralInRange(1, 4); n > 0; --n)
    words.push_back(quillory::toValidUtf8(provider.ConsumeRandomLengthString(48)));
  const std::string line = quillory::commandLineFromWords(words);
  if (std::holds_alternative<quillory::PdfExportCommand>(quillory::parseCommand(line))) return 0;
  const std::string fileBytes = provider.ConsumeRemainingBytesAsString();

  quillory::fuzz::writeFileOrAbort(listPath(), fileBytes);
  const bool readable = quillory::fuzz::readsAsText(listPath());
  const std::vector<Task> before = quillory::List(listPath()).items;

  quillory::Console console;
  quillory::CommandProcessor processor(console, listPath());
  processor.execute(line);
  // A command that neither saves nor prints keeps the list locked until the
  // processor ends; the checks below open the list again.
  if (processor.list()) processor.list()->releaseLock();

  for (const auto& entry : std::filesystem::directory_iterator(listFolder()))
    if (entry.path().filename() != "list.txt") fail("a temporary file stayed");
  if (!readable) {
    if (quillory::fuzz::readFileOrAbort(listPath()) != fileBytes)
      fail("an unreadable list changed");
    return 0;
  }
  const std::vector<Task> after = quillory::List(listPath()).items;
  if (after != before && after != asWritten(processor.list()->items))
    fail("the file holds neither the old nor the new tasks");
  return 0;
}

// The list file read and written back. Two inputs from each run's bytes:
// the bytes as a list file (a file that reads is saved and reads back as the
// same tasks; one that does not read is never written over), and the bytes
// as tasks (texts without line feeds, any percentages) saved and read back
// unchanged.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/list.h"
#include "platform/unicode.h"
#include "scratch_folder.h"

namespace {

using quillory::List;
using quillory::Result;
using quillory::Task;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "list file: %s\n", what);
  std::abort();
}

std::string listPath() { return quillory::fuzz::scratchFolder() + "/list.txt"; }

/// Saves `tasks` through a list at the list path and reads them back.
std::vector<Task> savedAndReadBack(const std::vector<Task>& tasks) {
  quillory::fuzz::writeFileOrAbort(listPath(), "");
  {
    List list(listPath());
    list.items = tasks;
    if (list.save() != Result::Success) fail("saving a readable list failed");
  }
  return List(listPath()).items;
}

void checkFileBytes(std::string_view bytes) {
  quillory::fuzz::writeFileOrAbort(listPath(), bytes);
  const bool readable = quillory::fuzz::readsAsText(listPath());
  List list(listPath());
  // The list is opened again below, while this one lives.
  list.releaseLock();
  if (!readable) {
    if (list.save() != Result::Error) fail("a list that did not read was saved");
    if (quillory::fuzz::readFileOrAbort(listPath()) != bytes) fail("an unreadable list changed");
    return;
  }
  if (savedAndReadBack(list.items) != list.items) fail("a read list did not read back the same");
}

void checkTasks(FuzzedDataProvider& provider) {
  std::vector<Task> tasks;
  while (provider.remaining_bytes() > 0 && tasks.size() < 64) {
    std::string text = provider.ConsumeRandomLengthString(64);
    const int64_t percent = provider.ConsumeIntegral<int64_t>();
    // The tasks of a run come from a list file or the command line: valid
    // UTF-8 without NUL. A line feed cannot be held by the format.
    if (!quillory::isValidUtf8(text) ||
        text.find_first_of(std::string_view("\n\0", 2)) != std::string::npos)
      continue;
    tasks.push_back(Task{std::move(text), percent});
  }
  if (savedAndReadBack(tasks) != tasks) fail("saved tasks did not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quillory::fuzz::enterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkFileBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  FuzzedDataProvider provider(data, size);
  checkTasks(provider);
  return 0;
}

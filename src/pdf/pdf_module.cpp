#include "pdf/pdf_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>

#include "pdf/module_abi.h"
#include "pdf/renderer_error.h"
#include "platform/file_system.h"

#ifndef QUILLORYCL_MODULE_DIR
#define QUILLORYCL_MODULE_DIR "lib/quillorycl"
#endif

namespace quillory {
namespace {

/// The folder of the running executable, with a trailing "/"; empty when it
/// cannot be found.
std::string executableFolder() {
  const std::optional<std::string> executable = readLink("/proc/self/exe");
  if (!executable) return {};
  return executable->substr(0, executable->rfind('/') + 1);
}

/// The module's entry point, loading the module once; nullptr when it cannot
/// be loaded. The module stays loaded until the process ends.
QuilloryPdfRenderFunction loadRenderFunction() {
  static const QuilloryPdfRenderFunction function = []() -> QuilloryPdfRenderFunction {
    const std::string folder = executableFolder();
    if (folder.empty()) return nullptr;
    for (const std::string& candidate :
         {folder + kPdfModuleFileName,
          folder + "../" QUILLORYCL_MODULE_DIR "/" + kPdfModuleFileName}) {
      if (access(candidate.c_str(), R_OK) != 0) continue;
      void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) continue;
      if (void* symbol = dlsym(handle, kQuilloryPdfRenderSymbol))
        return reinterpret_cast<QuilloryPdfRenderFunction>(symbol);
      dlclose(handle);
    }
    return nullptr;
  }();
  return function;
}

}  // namespace

PdfModuleResult renderWithPdfModule(const std::vector<Task>& tasks, const std::string& path) {
  QuilloryPdfRenderFunction render = loadRenderFunction();
  if (render == nullptr) return PdfModuleResult::Unavailable;
  std::vector<QuilloryPdfTask> handed;
  handed.reserve(tasks.size());
  for (const Task& task : tasks)
    handed.push_back({task.text.data(), task.text.size(), task.percent});
  switch (const int result = render(handed.data(), handed.size(), path.data(), path.size())) {
    case kQuilloryPdfRendered:
      return PdfModuleResult::Rendered;
    case static_cast<int>(RendererError::DirectoryNotFound):
    case static_cast<int>(RendererError::FileExists):
      throw static_cast<RendererError>(result);
    default:
      // kQuilloryPdfNotWritten, or a code this executable does not know.
      return PdfModuleResult::NotWritten;
  }
}

}  // namespace quillory

// Under AddressSanitizer: fontconfig keeps its font caches for the life of the
// process in a form that LeakSanitizer cannot trace, so every process that
// exports a PDF would be reported as leaking. Those reports are suppressed;
// leaks anywhere else are still reported. (The hooks must live in the
// executable, which links this file.)
#if defined(__SANITIZE_ADDRESS__)
#define QUILLORYCL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLORYCL_LEAK_CHECKED 1
#endif
#endif
#ifdef QUILLORYCL_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

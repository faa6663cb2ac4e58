// The PDF module's entry point, loaded at run time by the executable (see
// pdf_module.h): converts the handed tasks and runs the export.

#include <string>
#include <type_traits>
#include <vector>

#include "model/task.h"
#include "pdf/module_abi.h"
#include "pdf/renderer.h"
#include "pdf/renderer_error.h"

extern "C" __attribute__((visibility("default"))) int quillorycl_pdf_render(
    const QuilloryPdfTask* tasks, size_t count, const char* path, size_t pathLength) {
  try {
    std::vector<quillory::Task> converted;
    converted.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const QuilloryPdfTask& task = tasks[i];
      converted.push_back(
          {task.textLength > 0 ? std::string(task.text, task.textLength) : "", task.percent});
    }
    const bool rendered =
        quillory::Renderer::render(converted, pathLength > 0 ? std::string(path, pathLength) : "");
    return rendered ? kQuilloryPdfRendered : kQuilloryPdfNotWritten;
  } catch (quillory::RendererError error) {
    return static_cast<int>(error);
  } catch (...) {
    // Any other failure (such as running out of memory) leaves the document
    // unwritten; no exception may cross into the executable.
    return kQuilloryPdfNotWritten;
  }
}

// The executable finds the entry point by name; the signatures must agree.
static_assert(std::is_same_v<decltype(&quillorycl_pdf_render), QuilloryPdfRenderFunction>);

#ifndef QUILLORYCL_PDF_PDF_MODULE_H_
#define QUILLORYCL_PDF_PDF_MODULE_H_

#include <string>
#include <vector>

#include "model/task.h"

namespace quillory {

/// The file name of the PDF module.
inline constexpr const char kPdfModuleFileName[] = "quillorycl_pdf.so";

/// How an export through the PDF module ended, when it was not refused.
enum class PdfModuleResult {
  /// The document was written, or the Desktop folder cannot be located and
  /// nothing was to be written.
  Rendered,
  /// The document could not be made or written; no file was left behind.
  NotWritten,
  /// The module could not be loaded; nothing was written.
  Unavailable,
};

/// Runs the PDF export (Renderer::render) in the PDF module, which is loaded
/// on the first call: from the executable's own folder, else from
/// ../<libdir>/quillorycl beside it (the installed layout). Throws
/// RendererError as the export does.
PdfModuleResult renderWithPdfModule(const std::vector<Task>& tasks, const std::string& path);

}  // namespace quillory

#endif  // QUILLORYCL_PDF_PDF_MODULE_H_

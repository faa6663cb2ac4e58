#ifndef QUILLORYCL_PDF_PDF_MODULE_H_
#define QUILLORYCL_PDF_PDF_MODULE_H_

#include <string>
#include <vector>

#include "model/task.h"

namespace quillory {

/// The file name of the PDF module.
inline constexpr const char kPdfModuleFileName[] = "quillorycl_pdf.so";

/// Runs the PDF export (Renderer::render) in the PDF module, which is loaded
/// on the first call: from the executable's own folder, else from
/// ../<libdir>/quillorycl beside it (the installed layout). Throws
/// RendererError as the export does. Returns false, having written nothing,
/// when the module cannot be loaded.
bool renderWithPdfModule(const std::vector<Task>& tasks, const std::string& path);

}  // namespace quillory

#endif  // QUILLORYCL_PDF_PDF_MODULE_H_

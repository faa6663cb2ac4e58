#ifndef QUILLORYCL_PDF_MODULE_ABI_H_
#define QUILLORYCL_PDF_MODULE_ABI_H_

// The C interface between the executable and the PDF module, which the
// executable loads at run time only when a PDF is exported, so that other
// commands do not pay for loading cairo and Pango.

#include <stddef.h>
#include <stdint.h>

extern "C" {

/// One task as handed to the module: its UTF-8 text and its percentage.
struct QuilloryPdfTask {
  const char* text;
  size_t textLength;
  int64_t percent;
};

/// The module's result when the export ended well: the document written, or
/// nothing to write because the Desktop folder cannot be located.
inline constexpr int kQuilloryPdfRendered = -1;
/// The module's result when the document could not be made or written; no
/// file was left behind.
inline constexpr int kQuilloryPdfNotWritten = -2;
// Any other result is the code of the RendererError that refused the path.

/// The name of the module's entry point, looked up with dlsym.
inline constexpr const char kQuilloryPdfRenderSymbol[] = "quillorycl_pdf_render";

/// The module's entry point: renders `count` tasks to `path` (empty for the
/// default destination). Returns kQuilloryPdfRendered, kQuilloryPdfNotWritten
/// or a RendererError code. Never throws.
typedef int (*QuilloryPdfRenderFunction)(const QuilloryPdfTask* tasks, size_t count,
                                         const char* path, size_t pathLength);
}

#endif  // QUILLORYCL_PDF_MODULE_ABI_H_

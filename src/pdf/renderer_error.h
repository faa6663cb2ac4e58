#ifndef QUILLORYCL_PDF_RENDERER_ERROR_H_
#define QUILLORYCL_PDF_RENDERER_ERROR_H_

namespace quillory {

/// Why the PDF export refused a given destination; thrown by the export. The
/// value of a case is its code.
enum class RendererError {
  /// Nothing exists at the folder part of the given path.
  DirectoryNotFound = 0,
  /// A file or a folder already exists at the given path.
  FileExists = 1,
};

}  // namespace quillory

#endif  // QUILLORYCL_PDF_RENDERER_ERROR_H_

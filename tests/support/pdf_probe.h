#ifndef QUILLORYCL_TESTS_SUPPORT_PDF_PROBE_H_
#define QUILLORYCL_TESTS_SUPPORT_PDF_PROBE_H_

// Test support: reads PDF documents back with poppler's command-line tools
// (pdfinfo, pdftotext, pdftoppm), so that the tests check what a real reader
// sees.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillory::testing {

/// What pdfinfo reports of a document.
struct PdfInfo {
  int pages = 0;
  /// The first page's size in points.
  double width = 0;
  double height = 0;
};

/// The document's page count and page size; nullopt when pdfinfo cannot read
/// the file.
std::optional<PdfInfo> readPdfInfo(const std::string& path);

/// The sizes of every page, "W x H" in points, one entry a page.
std::vector<std::string> pageSizes(const std::string& path);

/// The text of page `page` (1-based), as pdftotext extracts it.
std::string pageText(const std::string& path, int page);

/// One word as pdftotext -bbox places it, in points from the page's top-left.
struct WordBox {
  std::string word;
  double xMin, yMin, xMax, yMax;
};

/// The words of page `page` with their boxes.
std::vector<WordBox> pageWords(const std::string& path, int page);

/// A page rendered at 72 dpi in grey levels (0 black, 255 white), one pixel a
/// point, rows from the page's top.
struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  /// The grey level at column x, row y.
  int at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

/// Page `page` rendered by pdftoppm; an empty image when it cannot be read.
GrayImage renderPage(const std::string& path, int page);

/// True when the file begins like a PDF document and pdfinfo reads it.
bool isReadablePdf(const std::string& path);

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_PDF_PROBE_H_

#include "pdf/renderer.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "pdf/cairo_canvas.h"
#include "platform/atomic_write.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/unicode.h"
#include "platform/user_folders.h"

namespace quillory {
namespace {

/// Width of the column between the left margin and the text, holding the box.
constexpr double kBoxColumnWidth = 60;
/// Width allowed for each character of the longest text.
constexpr double kWidthPerCharacter = 10;
/// Side of the square box.
constexpr double kBoxSize = 16;
/// Distance from the middle of a row down to the text's baseline.
constexpr double kBaselineBelowRowMiddle = 4.5;
/// The y of the top edge of a page's first row.
constexpr double kFirstRowTop = pageHeight - verticalMargin;
/// The file written into the Desktop folder when no path is given.
constexpr const char kDefaultFileName[] = "Quillory.pdf";

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kRuleColor{0, 0, 0, 0.5};

}  // namespace

double Renderer::pageWidth(const std::vector<Task>& tasks) {
  int64_t longest = 0;
  for (const Task& task : tasks) longest = std::max(longest, countCharacters(task.text));
  double width =
      static_cast<double>(longest) * kWidthPerCharacter + sideMargin + kBoxColumnWidth + sideMargin;
  return std::max(width, minPageWidth);
}

void Renderer::drawPages(Canvas& canvas, const std::vector<Task>& tasks, double width) {
  canvas.beginPage();
  const size_t count = tasks.size();
  size_t pagesAfterFirst = 0;
  for (size_t i = 0; i < count; ++i) {
    // A single task left over for a new page stays on this one as an extra row.
    if (i > 0 && i % rowsPerPage == 0 && i != count - 1) {
      ++pagesAfterFirst;
      canvas.endPage();
      canvas.beginPage();
    }
    const double row = static_cast<double>(i - rowsPerPage * pagesAfterFirst);
    const double top = kFirstRowTop - rowHeight * row;
    const double middle = top - rowHeight / 2;
    drawCheckbox(canvas, tasks[i].percent == 100, sideMargin + kBoxColumnWidth / 2, middle,
                 kBoxSize, kBoxSize);
    drawLine(canvas, sideMargin, top, width - sideMargin, top);
    drawText(canvas, tasks[i].text, sideMargin + kBoxColumnWidth, middle - kBaselineBelowRowMiddle);
    if (i == count - 1 || i % rowsPerPage == rowsPerPage - 1) {
      const double bottom = top - rowHeight;
      drawLine(canvas, sideMargin, bottom, width - sideMargin, bottom);
    }
  }
  canvas.endPage();
}

void Renderer::drawCheckbox(Canvas& canvas, bool filled, double centreX, double centreY,
                            double width, double height) {
  canvas.setStrokeColor(kBlack);
  canvas.setFillColor(kBlack);
  const Rect box{centreX - width * 0.5, centreY - height * 0.5, width, height};
  canvas.strokeRect(box);
  if (filled) canvas.fillRect(box);
}

void Renderer::drawLine(Canvas& canvas, double x1, double y1, double x2, double y2) {
  canvas.setLineWidth(1);
  canvas.setStrokeColor(kRuleColor);
  canvas.moveTo(x1, y1);
  canvas.lineTo(x2, y2);
  canvas.strokePath();
}

void Renderer::drawText(Canvas& canvas, std::string_view text, double x, double y) {
  canvas.showText(text, x, y);
}

bool Renderer::render(const std::vector<Task>& tasks, const std::string& path) {
  std::string destination;
  AtomicWriteOptions options;
  // A link at the destination is replaced: writing through it could put the
  // document over any file, the list itself among them.
  options.followLinks = false;
  if (path.empty()) {
    std::optional<std::string> desktop = desktopFolder();
    if (!desktop) return true;
    destination = *desktop + "/" + kDefaultFileName;
    options.replaceExisting = true;
  } else {
    destination = expandTilde(path);
    if (fileExists(destination)) throw RendererError::FileExists;
    if (!fileExists(deletingLastPathComponent(destination))) throw RendererError::DirectoryNotFound;
    // Something that appears at the path from now on is kept, not replaced.
    options.replaceExisting = false;
  }

  const double width = pageWidth(tasks);
  std::unique_ptr<CairoPdfCanvas> canvas = CairoPdfCanvas::create(width, pageHeight);
  if (canvas == nullptr) return false;
  drawPages(*canvas, tasks, width);
  const std::optional<std::string> document = canvas->finish();
  return document && writeFileAtomically(destination, *document, options);
}

}  // namespace quillory

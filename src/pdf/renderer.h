#ifndef QUILLORYCL_PDF_RENDERER_H_
#define QUILLORYCL_PDF_RENDERER_H_

#include <string>
#include <string_view>
#include <vector>

#include "model/task.h"
#include "pdf/canvas.h"
#include "pdf/renderer_error.h"

namespace quillory {

/// Smallest page width, in points.
inline constexpr double minPageWidth = 300;
/// Height of one task row.
inline constexpr double rowHeight = 40;
/// Left and right margin; the rules run from x = sideMargin to x = page width
/// - sideMargin.
inline constexpr double sideMargin = 50;
/// Space above a page's first row and below its twelfth.
inline constexpr double verticalMargin = 40;
/// Rows on a full page; a single task left over for a new page is drawn on
/// the previous page as an extra row instead.
inline constexpr int rowsPerPage = 12;
/// Height of every page: 560.
inline constexpr double pageHeight = verticalMargin + rowsPerPage * rowHeight + verticalMargin;

/// The PDF export: one row per task, a box (filled when the task is done), the
/// task's text and thin rules between the rows, twelve rows to a page. Keeps
/// no state; all operations are static.
class Renderer {
 public:
  /// Writes `tasks` as a PDF document at `path`, with a leading tilde
  /// expanded; the empty path means "Quillory.pdf" in the user's Desktop
  /// folder, replacing any file or symbolic link there. Throws
  /// RendererError::FileExists when something exists at the given path and
  /// RendererError::DirectoryNotFound when its folder does not exist, in that
  /// order, before anything is created. The document is made in memory and
  /// written beside the destination, then renamed into place (see
  /// writeFileAtomically): a symbolic link at the destination is replaced,
  /// never written through, and something that appears at a given path
  /// meanwhile is kept. Returns false when the document could not be made or
  /// written (a Desktop folder that is located but missing included),
  /// leaving the destination as it was and no file behind; true when it was
  /// written, and also when the Desktop folder cannot be located, in which
  /// case nothing is written.
  [[nodiscard]] static bool render(const std::vector<Task>& tasks, const std::string& path);

  /// The page width for `tasks`: 10 points for each user-perceived character
  /// of the longest text plus 160, and at least minPageWidth.
  static double pageWidth(const std::vector<Task>& tasks);

  /// Draws `tasks` on `canvas` as pages `width` wide and pageHeight high, from
  /// the first beginPage() to the last endPage(); an empty sequence draws one
  /// blank page.
  static void drawPages(Canvas& canvas, const std::vector<Task>& tasks, double width);

  /// Outlines in opaque black, in the current line width, the `width` by
  /// `height` rectangle centred on (centreX, centreY), and fills it in black
  /// when `filled`.
  static void drawCheckbox(Canvas& canvas, bool filled, double centreX, double centreY,
                           double width, double height);

  /// Strokes the line from (x1, y1) to (x2, y2), 1 wide, in black at alpha 0.5.
  static void drawLine(Canvas& canvas, double x1, double y1, double x2, double y2);

  /// Draws `text` as one line with its baseline origin at (x, y).
  static void drawText(Canvas& canvas, std::string_view text, double x, double y);
};

}  // namespace quillory

#endif  // QUILLORYCL_PDF_RENDERER_H_

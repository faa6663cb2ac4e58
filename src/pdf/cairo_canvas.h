#ifndef QUILLORYCL_PDF_CAIRO_CANVAS_H_
#define QUILLORYCL_PDF_CAIRO_CANVAS_H_

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <string_view>

#include "pdf/canvas.h"

namespace quillory {

/// Owning handles of the cairo and Pango objects.
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;
using PangoLayoutHandle = std::unique_ptr<PangoLayout, GObjectDeleter>;
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

/// A Canvas that writes a PDF document to a file through cairo, with text laid
/// out by Pango in "Helvetica 12". Every page has the size given at creation;
/// y is flipped so that the canvas's origin is the page's lower-left corner.
/// The file is complete only after finish() succeeds; a document that is
/// destroyed unfinished, or whose writing fails, leaves no file behind.
class CairoPdfCanvas final : public Canvas {
 public:
  /// Whether creation may replace a file that exists at the path.
  enum class Existing { Keep, Replace };

  /// Creates the file at `path` and a document of `width` by `height` points
  /// in it. With Existing::Keep nothing that exists at `path` is touched and
  /// creation fails. nullptr, with nothing left at `path`, when the file or the
  /// document cannot be created.
  static std::unique_ptr<CairoPdfCanvas> create(const std::string& path, Existing existing,
                                                double width, double height);

  struct Output;
  /// Lets only create() construct a canvas.
  class PassKey {
    friend class CairoPdfCanvas;
    PassKey() = default;
  };
  /// Use create().
  CairoPdfCanvas(PassKey, std::unique_ptr<Output> output, double height);
  /// Removes the file unless finish() succeeded.
  ~CairoPdfCanvas() override;
  CairoPdfCanvas(const CairoPdfCanvas&) = delete;
  CairoPdfCanvas& operator=(const CairoPdfCanvas&) = delete;

  /// Completes the document and closes the file. True when the whole document
  /// was written; otherwise the file has been removed. Call once, after the
  /// last endPage().
  bool finish();

  void beginPage() override;
  void endPage() override;
  void setStrokeColor(Color color) override;
  void setFillColor(Color color) override;
  void setLineWidth(double width) override;
  void strokeRect(Rect rect) override;
  void fillRect(Rect rect) override;
  void moveTo(double x, double y) override;
  void lineTo(double x, double y) override;
  void strokePath() override;
  void showText(std::string_view text, double x, double y) override;

 private:
  /// Cairo's y for the canvas's `y`.
  double flipped(double y) const { return height_ - y; }
  /// Runs `draw` on a path of its own, keeping the path under construction.
  template <typename Draw>
  void drawApart(Draw draw);

  std::unique_ptr<Output> output_;
  double height_;
  Color strokeColor_;
  Color fillColor_;
  CairoSurface surface_;
  CairoContext context_;
  PangoLayoutHandle layout_;
  bool finished_ = false;
};

}  // namespace quillory

#endif  // QUILLORYCL_PDF_CAIRO_CANVAS_H_

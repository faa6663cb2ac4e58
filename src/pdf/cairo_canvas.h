#ifndef QUILLORYCL_PDF_CAIRO_CANVAS_H_
#define QUILLORYCL_PDF_CAIRO_CANVAS_H_

#include <cairo.h>
#include <pango/pango.h>

#include <memory>
#include <optional>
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

/// A Canvas that makes a PDF document in memory through cairo, with text laid
/// out by Pango in "Helvetica 12" at the font's own advance widths (unhinted,
/// glyph positions not rounded). Every page has the size given at creation;
/// y is flipped so that the canvas's origin is the page's lower-left corner.
/// Writes no file: finish() hands the whole document over as bytes, for the
/// caller to write where it belongs.
class CairoPdfCanvas final : public Canvas {
 public:
  /// A new document of `width` by `height` points; nullptr when cairo or
  /// Pango cannot make it.
  static std::unique_ptr<CairoPdfCanvas> create(double width, double height);

  /// Lets only create() construct a canvas.
  class PassKey {
    friend class CairoPdfCanvas;
    PassKey() = default;
  };
  /// Use create().
  CairoPdfCanvas(PassKey, double height);
  CairoPdfCanvas(const CairoPdfCanvas&) = delete;
  CairoPdfCanvas& operator=(const CairoPdfCanvas&) = delete;

  /// Completes the document and returns its bytes; nullopt when cairo failed
  /// to make it (out of memory, for one). Call once, after the last
  /// endPage(); a later call gives nullopt.
  std::optional<std::string> finish();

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

  double height_;
  Color strokeColor_;
  Color fillColor_;
  /// The document's bytes as cairo writes them; declared before surface_,
  /// which may still write into it when it is destroyed unfinished.
  std::string document_;
  CairoSurface surface_;
  CairoContext context_;
  PangoLayoutHandle layout_;
  bool finished_ = false;
};

}  // namespace quillory

#endif  // QUILLORYCL_PDF_CAIRO_CANVAS_H_

#include "pdf/cairo_canvas.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/printable_text.h"
#include "platform/unicode.h"

namespace quillory {
namespace {

struct CairoPathDeleter {
  void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};
using CairoPath = std::unique_ptr<cairo_path_t, CairoPathDeleter>;

/// Text resolution in dots per inch: 72 makes Pango's points the document's
/// units.
constexpr double kTextResolution = 72;
constexpr const char kFont[] = "Helvetica 12";

void setSource(cairo_t* context, Color color) {
  cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

/// Cairo's write callback: appends `length` bytes to the document, the
/// std::string at `closure`. No exception may cross into cairo.
cairo_status_t appendToDocument(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

}  // namespace

std::unique_ptr<CairoPdfCanvas> CairoPdfCanvas::create(double width, double height) {
  auto canvas = std::make_unique<CairoPdfCanvas>(PassKey(), height);
  canvas->surface_.reset(
      cairo_pdf_surface_create_for_stream(&appendToDocument, &canvas->document_, width, height));
  if (cairo_surface_status(canvas->surface_.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  canvas->context_.reset(cairo_create(canvas->surface_.get()));
  if (cairo_status(canvas->context_.get()) != CAIRO_STATUS_SUCCESS) return nullptr;

  canvas->layout_.reset(pango_cairo_create_layout(canvas->context_.get()));
  if (canvas->layout_ == nullptr) return nullptr;
  PangoLayout* layout = canvas->layout_.get();
  PangoContext* textContext = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(textContext, kTextResolution);
  // Text is set at the font's own advance widths: glyph positions are not
  // rounded to whole points. The metrics are unhinted already: Pango takes
  // its font options from the PDF surface, which gives no hinting.
  pango_context_set_round_glyph_positions(textContext, FALSE);
  pango_layout_context_changed(layout);
  FontDescription font(pango_font_description_from_string(kFont));
  pango_layout_set_font_description(layout, font.get());
  pango_layout_set_width(layout, -1);
  // Line and paragraph separators in a text show as glyphs: one text, one line.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  return canvas;
}

CairoPdfCanvas::CairoPdfCanvas(PassKey, double height) : height_(height) {}

std::optional<std::string> CairoPdfCanvas::finish() {
  if (finished_) return std::nullopt;
  finished_ = true;
  bool made = cairo_status(context_.get()) == CAIRO_STATUS_SUCCESS;
  layout_.reset();
  context_.reset();
  cairo_surface_finish(surface_.get());
  made = made && cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS;
  surface_.reset();
  if (!made) return std::nullopt;
  return std::move(document_);
}

template <typename Draw>
void CairoPdfCanvas::drawApart(Draw draw) {
  cairo_t* context = context_.get();
  if (!cairo_has_current_point(context)) {
    draw();
    cairo_new_path(context);
    return;
  }
  CairoPath pending(cairo_copy_path(context));
  cairo_new_path(context);
  draw();
  cairo_new_path(context);
  cairo_append_path(context, pending.get());
}

void CairoPdfCanvas::beginPage() {
  strokeColor_ = Color{};
  fillColor_ = Color{};
  cairo_set_line_width(context_.get(), 1);
  cairo_new_path(context_.get());
}

void CairoPdfCanvas::endPage() { cairo_show_page(context_.get()); }

void CairoPdfCanvas::setStrokeColor(Color color) { strokeColor_ = color; }

void CairoPdfCanvas::setFillColor(Color color) { fillColor_ = color; }

void CairoPdfCanvas::setLineWidth(double width) { cairo_set_line_width(context_.get(), width); }

void CairoPdfCanvas::strokeRect(Rect rect) {
  drawApart([&] {
    cairo_rectangle(context_.get(), rect.x, flipped(rect.y + rect.height), rect.width, rect.height);
    setSource(context_.get(), strokeColor_);
    cairo_stroke(context_.get());
  });
}

void CairoPdfCanvas::fillRect(Rect rect) {
  drawApart([&] {
    cairo_rectangle(context_.get(), rect.x, flipped(rect.y + rect.height), rect.width, rect.height);
    setSource(context_.get(), fillColor_);
    cairo_fill(context_.get());
  });
}

void CairoPdfCanvas::moveTo(double x, double y) { cairo_move_to(context_.get(), x, flipped(y)); }

void CairoPdfCanvas::lineTo(double x, double y) { cairo_line_to(context_.get(), x, flipped(y)); }

void CairoPdfCanvas::strokePath() {
  setSource(context_.get(), strokeColor_);
  cairo_stroke(context_.get());
}

void CairoPdfCanvas::showText(std::string_view text, double x, double y) {
  // Pango warns about and mangles ill-formed UTF-8; hand it well-formed text.
  std::string repaired;
  if (!isValidUtf8(text)) {
    repaired = toValidUtf8(text);
    text = repaired;
  }
  // Pango draws a control character as a box of hex digits: draw a blank
  // instead. A tab stays, as Pango lays it out as white space.
  std::string blanked;
  appendReplacingControlCharacters(blanked, text,
                                   [](std::string& out, std::string_view) { out.push_back(' '); });
  text = blanked;
  PangoLayout* layout = layout_.get();
  pango_layout_set_text(layout, text.data(),
                        static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (line == nullptr) return;
  drawApart([&] {
    cairo_set_source_rgb(context_.get(), 0, 0, 0);
    cairo_move_to(context_.get(), x, flipped(y));
    pango_cairo_show_layout_line(context_.get(), line);
  });
}

}  // namespace quillory

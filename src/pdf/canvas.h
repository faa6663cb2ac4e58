#ifndef QUILLORYCL_PDF_CANVAS_H_
#define QUILLORYCL_PDF_CANVAS_H_

#include <string_view>

namespace quillory {

/// A colour as red, green, blue and alpha components, each from 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  friend bool operator==(const Color&, const Color&) = default;
};

/// A rectangle given by its lower-left corner and its size.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

/// The drawing surface of a paged document, in points with the origin at the
/// lower-left corner of the page and y growing upwards. Stroke colour, fill
/// colour and line width are state that persists until set again; each page
/// begins with opaque black colours and a line width of 1. Drawing happens
/// between beginPage() and endPage().
class Canvas {
 public:
  virtual ~Canvas() = default;

  /// Starts a new page and resets the colours and the line width.
  virtual void beginPage() = 0;
  /// Ends the current page.
  virtual void endPage() = 0;

  /// Sets the colour of later strokes.
  virtual void setStrokeColor(Color color) = 0;
  /// Sets the colour of later fills.
  virtual void setFillColor(Color color) = 0;
  /// Sets the width of later strokes.
  virtual void setLineWidth(double width) = 0;

  /// Outlines `rect` in the stroke colour and line width; the path being built
  /// by moveTo()/lineTo() is left as it is.
  virtual void strokeRect(Rect rect) = 0;
  /// Fills `rect` in the fill colour; the path being built is left as it is.
  virtual void fillRect(Rect rect) = 0;

  /// Starts a new subpath at (x, y).
  virtual void moveTo(double x, double y) = 0;
  /// Adds a straight segment from the current point to (x, y).
  virtual void lineTo(double x, double y) = 0;
  /// Strokes the path built so far in the stroke colour and line width, then
  /// clears it.
  virtual void strokePath() = 0;

  /// Draws the UTF-8 `text` as one line, unwrapped, in Helvetica 12 in opaque
  /// black, with its baseline origin at (x, y); each control character (C0
  /// but tab, DEL, C1) shows as a blank. The path being built is left as it
  /// is.
  virtual void showText(std::string_view text, double x, double y) = 0;
};

}  // namespace quillory

#endif  // QUILLORYCL_PDF_CANVAS_H_

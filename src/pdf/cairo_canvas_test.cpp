/*
 * Checks CairoPdfCanvas from the outside: each test draws through the canvas, writes the bytes
 * from finish() to a temporary file, and reads them back with the PDF probe helpers. One test
 * looks at page count, page size and text; the other renders a page to a grey image and checks
 * pixels. Pages are 560 points high, so a canvas y becomes pixel row 560 - y from the top.
 */
#include "pdf/cairo_canvas.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/pdf_probe.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::renderPage;
using testing::TempDir;
using testing::writeBytes;

/// The darkest grey level in the pixel rows [top, bottom] at column x.
int darkestInColumn(const testing::GrayImage& image, int x, int top, int bottom) {
  int darkest = 255;
  // Starts from white (255) and keeps the minimum over the inclusive row range; an empty range
  // leaves 255.
  for (int y = top; y <= bottom; ++y) darkest = std::min(darkest, image.at(x, y));
  return darkest;
}

TEST(CairoPdfCanvasTest, FinishHandsOverTheWholeDocumentOnce) {
  TempDir dir;
  auto canvas = CairoPdfCanvas::create(310, 560);
  ASSERT_NE(canvas, nullptr);
  for (const char* text : {"first page", "second page"}) {
    canvas->beginPage();
    canvas->showText(text, 110, 495.5);
    canvas->endPage();
  }
  const std::optional<std::string> document = canvas->finish();
  ASSERT_TRUE(document.has_value());
  // The bytes were already handed over, so a second call must give nullopt, not the document
  // again.
  EXPECT_EQ(canvas->finish(), std::nullopt) << "finished twice";

  writeBytes(dir.file("out.pdf"), *document);
  ASSERT_TRUE(testing::isReadablePdf(dir.file("out.pdf")));
  EXPECT_EQ(testing::pageSizes(dir.file("out.pdf")),
            (std::vector<std::string>{"310 x 560", "310 x 560"}));
  EXPECT_THAT(testing::pageText(dir.file("out.pdf"), 2), ::testing::HasSubstr("second page"));
}

TEST(CairoPdfCanvasTest, ShapesAreDrawnWithTheOriginAtTheBottomLeft) {
  TempDir dir;
  auto canvas = CairoPdfCanvas::create(300, 560);
  ASSERT_NE(canvas, nullptr);
  canvas->beginPage();
  canvas->setFillColor({0, 0, 0, 1});
  canvas->fillRect({10, 20, 30, 40});  // x 10..40, y 20..60: rows 500..540 from the top
  // A rectangle and a text drawn while a line is being built leave it whole.
  canvas->moveTo(100, 100);
  canvas->strokeRect({200, 200, 10, 10});
  canvas->showText("text", 200, 300);
  canvas->lineTo(250, 100);
  canvas->strokePath();
  canvas->endPage();
  const std::optional<std::string> document = canvas->finish();
  ASSERT_TRUE(document.has_value());
  writeBytes(dir.file("out.pdf"), *document);

  const testing::GrayImage image = renderPage(dir.file("out.pdf"), 1);
  ASSERT_EQ(image.height, 560);
  // Column 25, row 520 lies inside rows 500..540, the flipped span of y 20..60.
  EXPECT_LT(image.at(25, 520), 32) << "filled rectangle not at the bottom";
  EXPECT_GT(image.at(25, 40), 224) << "filled rectangle drawn at the top";
  // The line at y = 100 is row 460; a one-point stroke centred there darkens rows 459 and 460, and
  // column 175 lies between x 100 and 250, clear of the rectangle.
  EXPECT_LT(darkestInColumn(image, 175, 459, 460), 192) << "line lost";
  // The rows just above stay light, so the dark pixels come from the one-point line alone.
  EXPECT_GT(darkestInColumn(image, 175, 440, 455), 224);
  // The outline's top edge at y = 210 is row 350, and column 205 lies within x 200..210.
  EXPECT_LT(darkestInColumn(image, 205, 349, 350), 192) << "rectangle outline missing";
}

}  // namespace
}  // namespace quillory

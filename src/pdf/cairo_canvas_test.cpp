#include "pdf/cairo_canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/pdf_probe.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::renderPage;
using testing::TempDir;
using testing::writeBytes;

/// The darkest grey level in the pixel rows [top, bottom] at column x.
int darkestInColumn(const testing::GrayImage& image, int x, int top, int bottom) {
  int darkest = 255;
  for (int y = top; y <= bottom; ++y) darkest = std::min(darkest, image.at(x, y));
  return darkest;
}

TEST(CairoPdfCanvasTest, KeepLeavesWhateverExistsAtThePath) {
  TempDir dir;
  writeBytes(dir.file("taken.pdf"), "old");
  fs::create_symlink(dir.file("nowhere"), dir.file("dangling.pdf"));
  for (const char* name : {"taken.pdf", "dangling.pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CairoPdfCanvas::create(dir.file(name), CairoPdfCanvas::Existing::Keep, 300, 560),
              nullptr);
  }
  EXPECT_EQ(readBytes(dir.file("taken.pdf")), "old");
  EXPECT_TRUE(fs::is_symlink(dir.file("dangling.pdf")));
  EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

TEST(CairoPdfCanvasTest, ReplaceOverwritesAnExistingFile) {
  TempDir dir;
  writeBytes(dir.file("old.pdf"), "old");
  auto canvas =
      CairoPdfCanvas::create(dir.file("old.pdf"), CairoPdfCanvas::Existing::Replace, 300, 560);
  ASSERT_NE(canvas, nullptr);
  canvas->beginPage();
  canvas->endPage();
  EXPECT_TRUE(canvas->finish());
  EXPECT_TRUE(testing::isReadablePdf(dir.file("old.pdf")));
}

TEST(CairoPdfCanvasTest, UnfinishedDocumentLeavesNoFile) {
  TempDir dir;
  {
    auto canvas =
        CairoPdfCanvas::create(dir.file("out.pdf"), CairoPdfCanvas::Existing::Keep, 300, 560);
    ASSERT_NE(canvas, nullptr);
    canvas->beginPage();
    canvas->showText("abandoned", 110, 495.5);
  }
  EXPECT_FALSE(fs::exists(dir.file("out.pdf")));
}

TEST(CairoPdfCanvasTest, FailedWriteRemovesTheFile) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  // Writing through the link fails for want of space; removing the file
  // removes the link only.
  fs::create_symlink("/dev/full", dir.file("full.pdf"));
  auto canvas =
      CairoPdfCanvas::create(dir.file("full.pdf"), CairoPdfCanvas::Existing::Replace, 300, 560);
  ASSERT_NE(canvas, nullptr);
  canvas->beginPage();
  canvas->showText("lost", 110, 495.5);
  canvas->endPage();
  EXPECT_FALSE(canvas->finish());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("full.pdf"))));
  EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST(CairoPdfCanvasTest, ShapesAreDrawnWithTheOriginAtTheBottomLeft) {
  TempDir dir;
  auto canvas =
      CairoPdfCanvas::create(dir.file("out.pdf"), CairoPdfCanvas::Existing::Keep, 300, 560);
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
  ASSERT_TRUE(canvas->finish());

  const testing::GrayImage image = renderPage(dir.file("out.pdf"), 1);
  ASSERT_EQ(image.height, 560);
  EXPECT_LT(image.at(25, 520), 32) << "filled rectangle not at the bottom";
  EXPECT_GT(image.at(25, 40), 224) << "filled rectangle drawn at the top";
  EXPECT_LT(darkestInColumn(image, 175, 459, 460), 192) << "line lost";
  EXPECT_GT(darkestInColumn(image, 175, 440, 455), 224);
  EXPECT_LT(darkestInColumn(image, 205, 349, 350), 192) << "rectangle outline missing";
}

}  // namespace
}  // namespace quillory

// The executable's side of the export: the module is loaded from beside the
// running program (the test executable shares the build folder with it).

#include "pdf/pdf_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pdf/renderer_error.h"
#include "support/pdf_probe.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::TempDir;

TEST(PdfModuleTest, ExportsTheHandedTasksThroughTheModule) {
  TempDir dir;
  const std::string path = dir.file("out.pdf");
  const std::vector<Task> tasks = {
      {"Crème brûlée", 100}, {std::string("with\0nul", 8), 0}, {"", 50}, {"Last one", 0}};
  ASSERT_EQ(renderWithPdfModule(tasks, path), PdfModuleResult::Rendered);
  ASSERT_TRUE(testing::isReadablePdf(path));
  const std::string text = testing::pageText(path, 1);
  EXPECT_THAT(text, ::testing::HasSubstr("Crème brûlée"));
  EXPECT_THAT(text, ::testing::HasSubstr("Last one"));
  // Rows keep the order of the handed tasks.
  EXPECT_LT(text.find("Crème brûlée"), text.find("Last one"));
}

TEST(PdfModuleTest, RefusalsAndUnwrittenDocumentsComeBackAsTheyWere) {
  TempDir dir;
  testing::writeBytes(dir.file("taken.pdf"), "old");
  struct Case {
    std::string path;
    std::optional<RendererError> error;
    PdfModuleResult result;
  };
  // An existing file and a missing folder are refused before anything is written; a path under a
  // regular file passes both checks, but the write then fails.
  const std::vector<Case> cases = {
      {dir.file("taken.pdf"), RendererError::FileExists, {}},
      {dir.file("missing/out.pdf"), RendererError::DirectoryNotFound, {}},
      {dir.file("taken.pdf/out.pdf"), std::nullopt, PdfModuleResult::NotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<RendererError> thrown;
    try {
      // When the call throws, this check is skipped, so refused cases leave the expected result
      // empty.
      EXPECT_EQ(renderWithPdfModule({{"task", 0}}, c.path), c.result);
    } catch (RendererError error) {
      thrown = error;
    }
    EXPECT_EQ(thrown, c.error);
  }
  // Neither refusal nor failure may touch the existing file or leave a temporary file in the
  // folder.
  EXPECT_EQ(testing::readBytes(dir.file("taken.pdf")), "old");
  EXPECT_EQ(testing::namesIn(dir.path()), std::vector<std::string>{"taken.pdf"});
}

}  // namespace
}  // namespace quillory

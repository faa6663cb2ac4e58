// Where Renderer::render writes, what it refuses, when it reports a document
// it could not write, and when it stays silent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf/renderer.h"
#include "support/pdf_probe.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using testing::isReadablePdf;
using testing::readBytes;
using testing::TempHome;
using testing::writeBytes;

// Two tasks, one at 0 and one at 100, so every written document has an empty and a filled box;
// these tests look only at where and whether it is written.
const std::vector<Task> kTasks = {{"Milk", 0}, {"Bread", 100}};

/// Every path below `root`, for checking that nothing was created or removed.
std::set<std::string> treeBelow(const std::string& root) {
  // recursive_directory_iterator does not follow symbolic links by default, so a link is listed as
  // itself. Folders are listed along with files, so a temporary file or folder left anywhere below
  // root changes the set.
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.insert(entry.path());
  return paths;
}

/// A temporary home that is also the working folder, with a file and a folder
/// in it.
class RendererDestinationTest : public ::testing::Test {
 protected:
  // The old working folder is saved before switching, so that bare and ./ paths in the cases
  // resolve inside the temporary home. The destructor body restores it before home_ is destroyed.
  RendererDestinationTest() : previousFolder_(fs::current_path()) {
    fs::current_path(home_.home());
    // Content that is not a PDF, read back later to show it was neither replaced nor written into.
    writeBytes(home_.file("taken.pdf"), "not a pdf");
    fs::create_directory(home_.file("folder"));
  }
  ~RendererDestinationTest() override { fs::current_path(previousFolder_); }

  const std::string& home() const { return home_.home(); }
  std::string file(const std::string& name) const { return home_.file(name); }

 private:
  TempHome home_;
  fs::path previousFolder_;
};

TEST_F(RendererDestinationTest, RefusedDestinationsCreateNothing) {
  struct Case {
    std::string path;
    RendererError error;
  };
  // Existence is checked before the folder, so taken.pdf is FileExists, and so is ~, which expands
  // to the home. A bare name such as out.pdf is refused with DirectoryNotFound even though the
  // working folder exists, while ./out.pdf in the next test is written.
  const std::vector<Case> cases = {
      {file("taken.pdf"), RendererError::FileExists},
      {file("folder"), RendererError::FileExists},
      {"~/taken.pdf", RendererError::FileExists},
      {"~", RendererError::FileExists},
      {"taken.pdf", RendererError::FileExists},
      {"out.pdf", RendererError::DirectoryNotFound},
      {"~/missing/out.pdf", RendererError::DirectoryNotFound},
      {file("missing/out.pdf"), RendererError::DirectoryNotFound},
      {"missing/out.pdf", RendererError::DirectoryNotFound},
  };
  // Taken once, because no case may create or remove anything.
  const std::set<std::string> before = treeBelow(home());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Stays empty when render returns instead of throwing, so EXPECT_EQ fails for a case that was
    // not refused.
    std::optional<RendererError> thrown;
    try {
      (void)Renderer::render(kTasks, c.path);
    } catch (RendererError error) {
      thrown = error;
    }
    EXPECT_EQ(thrown, c.error);
    EXPECT_EQ(treeBelow(home()), before);
    EXPECT_EQ(readBytes(file("taken.pdf")), "not a pdf");
  }
}

TEST_F(RendererDestinationTest, WritesExactlyAtTheGivenPath) {
  fs::create_directory(file("sub"));
  struct Case {
    std::string path;
    std::string written;
  };
  // Each path must be written exactly as given: ~ expanded, no extension added to ./report, and
  // the space in the name kept.
  const std::vector<Case> cases = {
      {"./out.pdf", file("out.pdf")},
      {"~/home.pdf", file("home.pdf")},
      {file("folder/absolute.pdf"), file("folder/absolute.pdf")},
      {"sub/relative.pdf", file("sub/relative.pdf")},
      {"./report", file("report")},
      {"~/folder/My Lists.pdf", file("folder/My Lists.pdf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Taken per case because each case adds one file. Afterwards the tree must equal this plus the
    // written path only, so a temporary file left beside it, or a file under another name, shows
    // up.
    const std::set<std::string> before = treeBelow(home());
    EXPECT_TRUE(Renderer::render(kTasks, c.path));
    EXPECT_TRUE(isReadablePdf(c.written));
    std::set<std::string> expected = before;
    expected.insert(c.written);
    EXPECT_EQ(treeBelow(home()), expected) << "written elsewhere or under another name";
  }
}

TEST_F(RendererDestinationTest, UnwritableDestinationsReportFalseAndLeaveEverythingAsItWas) {
  // The default destination Desktop/Quillory.pdf is made a folder holding a file, so the document
  // cannot replace it.
  fs::create_directories(file("Desktop/Quillory.pdf"));
  writeBytes(file("Desktop/Quillory.pdf/inside"), "kept");
  // dangling.pdf points at nowhere.pdf, which does not exist.
  fs::create_symlink(file("nowhere.pdf"), file("dangling.pdf"));
  const std::vector<std::string> paths = {
      file("taken.pdf/out.pdf"),  // the folder part is a file
      "./taken.pdf/out.pdf",
      file("dangling.pdf"),  // a link is there, though it leads nowhere
      "",                    // a folder named Quillory.pdf on the Desktop
  };
  const std::set<std::string> before = treeBelow(home());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Renderer::render(kTasks, path));
    EXPECT_EQ(treeBelow(home()), before) << "a file left behind or removed";
  }
  EXPECT_EQ(readBytes(file("taken.pdf")), "not a pdf");
  EXPECT_EQ(fs::read_symlink(file("dangling.pdf")), file("nowhere.pdf"));
  EXPECT_EQ(readBytes(file("Desktop/Quillory.pdf/inside")), "kept");
}

TEST_F(RendererDestinationTest, DefaultReplacesALinkInsteadOfWritingThroughIt) {
  fs::create_directories(file("Desktop"));
  writeBytes(file("list.txt"), "milk\t%0\nbread\t%100");
  struct Case {
    std::string name;
    std::string target;
  };
  const std::vector<Case> cases = {
      {"to the list file", file("list.txt")},
      {"to a missing file", file("missing.pdf")},
      {"to a folder", file("folder")},
      {"relative, to the list file", "../list.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fs::remove takes away the link or file left by the previous case, not what the link points
    // at.
    fs::remove(file("Desktop/Quillory.pdf"));
    fs::create_symlink(c.target, file("Desktop/Quillory.pdf"));
    EXPECT_TRUE(Renderer::render(kTasks, ""));
    // symlink_status does not follow links, so this holds only when the link itself was replaced
    // by a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file("Desktop/Quillory.pdf"))));
    EXPECT_TRUE(isReadablePdf(file("Desktop/Quillory.pdf")));
    EXPECT_EQ(readBytes(file("list.txt")), "milk\t%0\nbread\t%100");
    EXPECT_FALSE(fs::exists(file("missing.pdf")));
    EXPECT_TRUE(fs::is_empty(file("folder")));
    // Only the document stays on the Desktop; no temporary file is left beside it.
    EXPECT_EQ(testing::namesIn(file("Desktop")), std::vector<std::string>{"Quillory.pdf"});
  }
}

TEST_F(RendererDestinationTest, DefaultGoesToTheDesktopOfUserDirs) {
  fs::create_directories(file("Schreibtisch"));
  // An XDG user-dirs.dirs naming a Desktop other than ~/Desktop; render must write there and must
  // not create ~/Desktop.
  writeBytes(file(".config/user-dirs.dirs"),
             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_TRUE(Renderer::render(kTasks, ""));
  EXPECT_TRUE(isReadablePdf(file("Schreibtisch/Quillory.pdf")));
  EXPECT_FALSE(fs::exists(file("Desktop")));
}

TEST_F(RendererDestinationTest, DefaultGoesToHomeDesktopWithoutUserDirs) {
  fs::create_directories(file("Desktop"));
  EXPECT_TRUE(Renderer::render(kTasks, ""));
  EXPECT_TRUE(isReadablePdf(file("Desktop/Quillory.pdf")));
}

TEST_F(RendererDestinationTest, DefaultReplacesAnExistingFileSilently) {
  fs::create_directories(file("Desktop"));
  // 100000 bytes, more than the document, so any bytes left past its end by writing in place would
  // still show as a run of x.
  writeBytes(file("Desktop/Quillory.pdf"), std::string(100000, 'x'));
  const std::string output =
      testing::captureStdout([] { EXPECT_TRUE(Renderer::render(kTasks, "")); });
  EXPECT_EQ(output, "");
  EXPECT_TRUE(isReadablePdf(file("Desktop/Quillory.pdf")));
  EXPECT_EQ(readBytes(file("Desktop/Quillory.pdf")).find("xxxx"), std::string::npos);
}

// Located but missing: the document has nowhere to go, which is reported.
// (A Desktop that cannot be located at all, with no home in the password
// database either, is an end-to-end case: it needs a password database of
// the test's own.)
TEST_F(RendererDestinationTest, DefaultWithoutADesktopWritesNothing) {
  // This fixture makes no Desktop folder and no user-dirs.dirs, so the default destination's
  // folder is missing.
  const std::set<std::string> before = treeBelow(home());
  EXPECT_FALSE(Renderer::render(kTasks, ""));
  EXPECT_EQ(treeBelow(home()), before);
}

}  // namespace
}  // namespace quillory

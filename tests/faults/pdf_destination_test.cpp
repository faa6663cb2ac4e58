// Where "p" puts its document when the destination is not what it seems: a
// link at the Desktop's Quillory.pdf, a write cut short or refused by the
// file system, task texts holding control characters. Nothing the user had is
// lost, a failure is said, and no temporary file stays beside the destination.

#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_fixture.h"
#include "support/pdf_probe.h"

namespace quillory::faults {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::readBytes;
using testing::writeBytes;

constexpr std::string_view kNotWritten = "Error: the PDF document could not be written.";
const std::string kList = "milk\t%0\nbread\t%100\neggs\t%40";

/// How a run is kept from writing its document.
enum class Barrier { None, FileSizeLimit, ReadOnlyMount };

class PdfDestinationTest : public FaultTest {
 protected:
  PdfDestinationTest() {
    fs::create_directories(desktop());
    writeBytes(listPath(), kList);
  }

  std::string desktop() const { return home_.file("Desktop"); }
  std::string defaultDocument() const { return desktop() + "/Quillory.pdf"; }

  /// The run options with `barrier` raised around `folder`: writes cut short
  /// after 1000 bytes, or `folder` mounted read-only.
  RunOptions optionsWith(Barrier barrier, const std::string& folder) const {
    RunOptions runOptions = options();
    if (barrier == Barrier::FileSizeLimit) runOptions.fileSizeLimit = 1000;
    if (barrier == Barrier::ReadOnlyMount) runOptions.readOnlyFolder = folder;
    return runOptions;
  }

  /// True when the file at `path` is a regular file holding a PDF document.
  static bool isPdfFile(const std::string& path) {
    return fs::is_regular_file(fs::symlink_status(path)) && testing::isReadablePdf(path);
  }
};

TEST_F(PdfDestinationTest, ALinkAtTheDesktopDocumentIsReplacedNeverWrittenThrough) {
  for (const bool relative : {false, true}) {
    SCOPED_TRACE(relative ? "relative link" : "absolute link");
    writeBytes(listPath(), kList);
    fs::remove(defaultDocument());
    fs::create_symlink(relative ? "../lists/list.txt" : listPath(), defaultDocument());
    const RunResult run = runOnList({"p", "a"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // Compared as a whole, so that a document in the list is not printed.
    EXPECT_TRUE(readBytes(listPath()) == kList) << "the document went into the list";
    EXPECT_TRUE(isPdfFile(defaultDocument())) << "the link is still there";
    EXPECT_EQ(namesIn(desktop()), std::vector<std::string>{"Quillory.pdf"});
    EXPECT_EQ(namesIn(listFolder()), std::vector<std::string>{"list.txt"});
  }
}

TEST_F(PdfDestinationTest, AFailedDefaultExportKeepsThePreviousDocument) {
  ASSERT_EQ(runOnList({"p", "a"}).out, "");
  const std::string previous = readBytes(defaultDocument());
  ASSERT_TRUE(isPdfFile(defaultDocument()));
  writeBytes(listPath(), listOf(40));  // a new document would differ

  bool cannotIsolate = false;
  for (const Barrier barrier : {Barrier::FileSizeLimit, Barrier::ReadOnlyMount}) {
    SCOPED_TRACE(barrier == Barrier::FileSizeLimit ? "file size limit" : "read-only Desktop");
    const RunResult run = runOnList({"p", "a"}, optionsWith(barrier, desktop()));
    if (run.status == testing::kCannotIsolate) {
      cannotIsolate = true;
      continue;
    }

    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.out, kNotWritten)) << run.out;
    EXPECT_TRUE(readBytes(defaultDocument()) == previous) << "the previous document was lost";
    EXPECT_EQ(namesIn(desktop()), std::vector<std::string>{"Quillory.pdf"});
  }
  if (cannotIsolate) GTEST_SKIP() << "read-only case not run: no private mount namespace here";
}

TEST_F(PdfDestinationTest, AFailedExportToAGivenPathLeavesNothing) {
  const std::string folder = home_.file("out");
  fs::create_directories(folder);
  writeBytes(folder + "/notes.txt", "notes");
  struct Case {
    std::string name;
    std::string path;
    Barrier barrier;
  };
  const std::vector<Case> cases = {
      {"folder part is a file", folder + "/notes.txt/tasks.pdf", Barrier::None},
      {"file size limit", folder + "/tasks.pdf", Barrier::FileSizeLimit},
      {"read-only folder", folder + "/tasks.pdf", Barrier::ReadOnlyMount},
      {"read-only folder, tilde path", "~/out/tasks.pdf", Barrier::ReadOnlyMount},
  };
  bool cannotIsolate = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = runOnList({"p", c.path}, optionsWith(c.barrier, folder));
    if (run.status == testing::kCannotIsolate) {
      cannotIsolate = true;
      continue;
    }

    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.out, kNotWritten)) << run.out;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(readBytes(folder + "/notes.txt"), "notes");
    EXPECT_EQ(readBytes(listPath()), kList);
  }
  if (cannotIsolate) GTEST_SKIP() << "read-only cases not run: no private mount namespace here";
}

TEST_F(PdfDestinationTest, ControlCharactersInTextsAreExportedAsBlanks) {
  // A lone CR stays in the task's text; ESC and U+009B start terminal
  // sequences. Drawn raw, each would show as a box of hex digits ("00 1B").
  writeBytes(listPath(),
             "first\rsecond\x1bthird\xc2\x9b"
             "fourth\t%0\nfifth\t%0");
  const std::string document = home_.file("tasks.pdf");
  const RunResult run = runOnList({"p", document});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  ASSERT_TRUE(isPdfFile(document));
  std::vector<std::string> words;
  for (const testing::WordBox& box : testing::pageWords(document, 1)) words.push_back(box.word);
  EXPECT_EQ(words, (std::vector<std::string>{"first", "second", "third", "fourth", "fifth"}));
  for (const std::string& name : namesIn(home_.path()))
    EXPECT_NE(name.rfind(".tasks.pdf", 0), 0u) << "temporary file left: " << name;
}

}  // namespace
}  // namespace quillory::faults

// Text from outside the tool that holds terminal controls: task texts of a
// shared list, command words, companion preferences and paths. Whatever the
// tool prints shows them escaped ("\x1b", "\u009b", "\x9b") and never sends
// them raw; only the console's own styling sequences and line breaks remain.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "faults/fault_fixture.h"
#include "support/plist_samples.h"

namespace quillory::faults {
namespace {

using testing::readBytes;
using testing::writeBytes;

const std::string kFaint = "\x1b[2m";
const std::string kReset = "\x1b[0m";
const std::string kReverse = "\x1b[7m";
const std::string kRed = "\x1b[31m";
const std::string kOpen = "\u2B1C\uFE0E";
const std::string kProgress = "\u2B1B\uFE0E";
const std::string kDone = "\u2714\uFE0E";

/// A message as the tool logs it.
std::string message(std::string_view text) { return kFaint + std::string(text) + kReset + "\n"; }

/// The offset of the first control character that `output` sends raw, leaving
/// out the console's styling sequences, its line feeds and tabs; npos when
/// there is none. A C1 control is C2 80..C2 9F, or a byte 0x80-0x9F right
/// after an ASCII byte, where well-formed UTF-8 never has one.
size_t rawControlIn(std::string output) {
  for (const std::string& styling : {kFaint, kReset, kReverse, kRed}) {
    for (size_t at = output.find(styling); at != std::string::npos; at = output.find(styling, at))
      output.replace(at, styling.size(), std::string(styling.size(), ' '));
  }
  for (size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    const auto previous = i > 0 ? static_cast<unsigned char>(output[i - 1]) : 0;
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) return i;
    if (byte >= 0x80 && byte <= 0x9F && (previous == 0xC2 || previous < 0x80)) return i;
  }
  return std::string::npos;
}

/// Expects that `output` sends no control character raw.
void expectNoRawControl(const std::string& output) {
  const size_t at = rawControlIn(output);
  EXPECT_EQ(at, std::string::npos) << "raw control at byte " << at << " of:\n"
                                   << ::testing::PrintToString(output);
}

using HostileListTest = FaultTest;

TEST_F(HostileListTest, ListingsShowTheControlsOfTaskTextsEscaped) {
  // A list synced from elsewhere: a window title, a clipboard write under the
  // progress highlight, a screen wipe in a done task, the one-byte CSI, and
  // carriage return, backspace and DEL.
  const std::string list =
      "title \x1b]0;pwned\x07 here\t%0\n"
      "clip \x1b]52;c;aGVsbG8=\x07\t%40\n"
      "wipe \x1b[2J\x1b[H\t%100\n"
      "csi \xc2\x9b"
      "31m red\t%50\n"
      "cr\rbs\bdel\x7f\t%0";
  writeBytes(listPath(), list);

  // Each task's listed line, at its number. The highlight at 40 and 50
  // percent counts each control as one character: 9 of 21, 6 of 12.
  auto numbered = [](const std::string& glyph, int number) {
    return glyph + " (" + std::to_string(number) + ")\t";
  };
  auto title = [&](int n) { return numbered(kOpen, n) + "title \\x1b]0;pwned\\x07 here\n"; };
  auto clip = [&](int n) {
    return numbered(kProgress, n) + kReverse + "clip \\x1b]52" + kReset + ";c;aGVsbG8=\\x07\n";
  };
  auto wipe = [&](int n) {
    return kFaint + numbered(kDone, n) + "wipe \\x1b[2J\\x1b[H" + kReset + "\n";
  };
  auto csi = [&](int n) {
    return numbered(kProgress, n) + kReverse + "csi \\u009b3" + kReset + "1m red\n";
  };
  auto controls = [&](int n) { return numbered(kOpen, n) + "cr\\x0dbs\\x08del\\x7f\n"; };

  const RunResult listed = runOnList({"l"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out, title(1) + clip(2) + csi(4) + controls(5));
  expectNoRawControl(listed.out);

  // With the done tasks, which come first.
  const RunResult all = runOnList({"l", "a"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, wipe(1) + title(2) + clip(3) + csi(4) + controls(5));
  expectNoRawControl(all.out);

  // The file keeps the texts byte for byte.
  EXPECT_EQ(readBytes(listPath()), list);
}

TEST_F(HostileListTest, AnAddedTaskIsStoredAsGivenAndListedEscaped) {
  writeBytes(listPath(), "milk\t%0");
  const RunResult added = runOnList({"+",
                                     "new\x1b[5m\xc2\x85"
                                     "blink"});
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(added.out, kOpen + " (1)\tmilk\n" + kOpen + " (2)\tnew\\x1b[5m\\u0085blink\n");
  expectNoRawControl(added.out);
  EXPECT_EQ(readBytes(listPath()),
            "milk\t%0\nnew\x1b[5m\xc2\x85"
            "blink\t%0");
}

TEST_F(HostileListTest, AnUnknownCommandWordIsQuotedEscaped) {
  writeBytes(listPath(), "milk\t%0");
  const RunResult run = runOnList({"x\x1b]0;t\x07",
                                   "\xc2\x9b"
                                   "2J\rz\b"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, message("Unknown command: x\\x1b]0;t\\x07 \\u009b2J\\x0dz\\x08. Type 'help' "
                             "to display the available commands."));
  expectNoRawControl(run.out);
}

TEST_F(HostileListTest, SettingsShowKeysAndValuesEscaped) {
  // Control characters in a key, a text, and the texts and keys nested in an
  // array and a dictionary.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "<key>title&#x1B;]0;pwned&#x7;</key><string>v&#x1B;[2J&#xD;&#x9B;</string>\n"
      "<key>list</key><array><string>a&#x8;b</string>"
      "<dict><key>k&#x1B;[31m</key><string>&#x7F;</string></dict></array>\n"
      "</dict>\n"
      "</plist>\n";
  writeBytes(listPath(), "milk\t%0");
  std::filesystem::create_directories(home_.file(".config"));
  for (const bool binary : {false, true}) {
    writeBytes(home_.file(".config/com.quillory.Quillory.plist"),
               binary ? testing::toBinary(xml) : xml);
    const RunResult run = runOnList({"settings"});
    EXPECT_EQ(run.status, 0) << binary;
    EXPECT_EQ(run.out, message("title\\x1b]0;pwned\\x07: v\\x1b[2J\\x0d\\u009b") +
                           message("list: (\n    a\\x08b,\n    {\n        k\\x1b[31m = \\x7f;\n"
                                   "    }\n)"))
        << binary;
    expectNoRawControl(run.out);
  }
}

TEST_F(HostileListTest, PathsInMessagesAreEscaped) {
  // A list in a missing folder whose name holds controls and a stray byte (a
  // path keeps its bytes): nothing can be saved there.
  const std::string path = listFolder() + "/gone\x1b]0;t\x07\x9b/list.txt";
  const std::string shown = listFolder() + "/gone\\x1b]0;t\\x07\\x9b/list.txt";
  const std::string failed = "Error: unable to save the list to file at path " + shown;
  const std::string before =
      message(
          "There is no file at the given path. Please create it first, using the 'create' "
          "command.") +
      "Error loading file.\nError writing file.\n";

  const RunResult added = runTool({"path", path, "+", "x"}, options());
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(added.out, before + message(failed) + kOpen + " (1)\tx\n");
  expectNoRawControl(added.out);

  const RunResult quit = runTool({"path", path, "quit"}, options());
  EXPECT_EQ(quit.status, 0);
  EXPECT_EQ(quit.out, before + message(failed + "."));
  expectNoRawControl(quit.out);
}

TEST_F(HostileListTest, TheDefaultListPathIsEscaped) {
  // A home whose name holds controls, with a companion domain that names no
  // list, and the default list file already there.
  RunOptions hostileHome = options();
  hostileHome.home = home_.file("home\x1b]0;t\x07\x1b[2J");
  const std::string shownHome = home_.file("home\\x1b]0;t\\x07\\x1b[2J");
  std::filesystem::create_directories(hostileHome.home + "/.config");
  std::filesystem::create_directories(hostileHome.home + "/.local/share/Quillory");
  testing::writePlist(hostileHome.home + "/.config/com.quillory.Quillory.plist", {});
  writeBytes(hostileHome.home + "/.local/share/Quillory/Liste.txt", "milk\t%0");

  const RunResult run = runTool({"l"}, hostileHome);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, message("Welcome in Quillory!") +
                         message("File already exists at path " + shownHome +
                                 "/.local/share/Quillory/Liste.txt") +
                         kRed + "No updating implemented yet. Use the app." + kReset + "\n" +
                         kOpen + " (1)\tmilk\n");
  expectNoRawControl(run.out);
}

}  // namespace
}  // namespace quillory::faults

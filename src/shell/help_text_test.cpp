/*
 * Checks the layout of both help texts. helpText must be the banner, then a change log of version
 * blocks, then the commands section, and it must hold only ASCII bytes. commandLineHelpText must
 * equal a fixed text byte for byte.
 */
#include "shell/help_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillory {
namespace {

const std::string kBanner =
    "--------------------\n"
    "Quillory v1.5\n"
    "--------------------\n"
    "\n";

const std::string kCommands =
    "Commands:\n"
    "--------------------\n"
    ". : list all the tasks (alt: l, ls).\n"
    "\tOptions:\n"
    "\t a : display all tasks.\n"
    "\t < or > : sort the list before displaying it (see below).\n"
    "\n"
    "+ string : add a task.\n"
    "\n"
    "- index : delete the task with index.\n"
    "\n"
    "/ index : switch the state of the task with index.\n"
    "\tOption:\n"
    "\t percent : a number between 0 and 100, denoting the progress of the task.\n"
    "\n"
    "> : sort the tasks (undone first).\n"
    "\n"
    "< : sort the tasks (done first).\n"
    "\n"
    "s index1 index2 : swap the tasks at indices index1 and index2.\n"
    "\n"
    "p path : generate a .pdf listing of the undone tasks, and save at the given path. Add 'a' to "
    "export the list of all items.\n"
    "\n"
    "c : clear the command-line.\n"
    "\n"
    "save : force-save the list.\n"
    "\n"
    "clean : delete all tasks.\n"
    "\n";

TEST(HelpTextTest, IsBannerChangeLogAndCommands) {
  const std::string help(helpText);
  ASSERT_TRUE(help.starts_with(kBanner));
  ASSERT_TRUE(help.ends_with(kCommands));
  // The bytes are read as unsigned char, so any byte of 0x80 or above fails the check instead of
  // turning negative.
  for (unsigned char ch : help) EXPECT_LT(ch, 0x80);

  // The change log: a block per version from 1.5 down to 1.0, each a heading
  // "x.y :", lines beginning with "-" and an empty line; then one more empty
  // line.
  std::string_view log(help);
  // Cutting off the banner and the commands section leaves the change log alone.
  log.remove_prefix(kBanner.size());
  log.remove_suffix(kCommands.size());
  for (const char* version : {"1.5", "1.4", "1.3", "1.2", "1.1", "1.0"}) {
    const std::string heading = std::string(version) + " :\n";
    ASSERT_TRUE(log.starts_with(heading)) << version;
    log.remove_prefix(heading.size());
    ASSERT_TRUE(log.starts_with("-")) << version << " has no change";
    while (log.starts_with("-")) log.remove_prefix(log.find('\n') + 1);
    ASSERT_TRUE(log.starts_with("\n")) << version;
    log.remove_prefix(1);
  }
  // After the 1.0 block's closing empty line exactly one line feed must remain. For example, "1.0
  // :\n- x\n\n\n" leaves "\n".
  EXPECT_EQ(log, "\n");
}

TEST(HelpTextTest, CommandLineHelp) {
  EXPECT_EQ(commandLineHelpText,
            "\n"
            "In the command-line tool:\n"
            "--------------------\n"
            "quillorycl path /path/to/file : load the content of the file at the given path.\n"
            "quillorycl create /path/to/file : create a new empty list at the given path.\n"
            "\n"
            "You can either specify the path each time, register a shortcut in your bash profile, "
            "or use the settings panel of the app to choose which file to use.\n");
}

}  // namespace
}  // namespace quillory

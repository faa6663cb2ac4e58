#include "platform/temporary_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::namesIn;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

TEST(TemporaryFileTest, LivesBesideItsDestinationUntilRenamed) {
  TempDir dir;
  const std::string destination = dir.file("list.txt");
  {
    TemporaryFile temporary(destination);
    ASSERT_GE(temporary.fd(), 0);
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(TemporaryFile::isNameFor(names[0], "list.txt")) << names[0];
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});

  TemporaryFile temporary(destination);
  ASSERT_EQ(::write(temporary.fd(), "new", 3), 3);
  ASSERT_TRUE(temporary.renameTo(destination, /*replace=*/false));
  EXPECT_EQ(readBytes(destination), "new");

  TemporaryFile refused(destination);
  EXPECT_FALSE(refused.renameTo(destination, /*replace=*/false));
  EXPECT_EQ(readBytes(destination), "new");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"list.txt"});
}

TEST(TemporaryFileTest, NamesFitTheLongestDestinationName) {
  TempDir dir;
  const std::string name(255, 'n');
  TemporaryFile temporary(dir.file(name));
  ASSERT_GE(temporary.fd(), 0);
  ASSERT_TRUE(temporary.renameTo(dir.file(name), /*replace=*/true));
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
}

// A signal that ends the process removes the temporary file first; an
// ignored signal stays ignored.
TEST(TemporaryFileTest, EndingSignalsRemoveItAndStillEndTheProcess) {
  struct Case {
    int signal;
    bool ignored;
    int expectedStatus;  // 128 + signal when the signal ended the child
  };
  const Case cases[] = {
      {SIGINT, false, 128 + SIGINT},
      {SIGTERM, false, 128 + SIGTERM},
      {SIGHUP, false, 128 + SIGHUP},
      {SIGHUP, true, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.ignored) ::signal(c.signal, SIG_IGN);
      TemporaryFile temporary(dir.file("list.txt"));
      if (temporary.fd() < 0) ::_exit(90);
      ::raise(c.signal);
      // Only an ignored signal gets here: the file is still there.
      ::_exit(namesIn(dir.path()).size() == 1 ? 0 : 91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const int ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_EQ(ended, c.expectedStatus) << strsignal(c.signal);
    if (!c.ignored) {
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{}) << c.signal;
    }
  }
}

// The handler is in place only while the file exists: the actions the
// process had before are back once it is renamed or removed.
TEST(TemporaryFileTest, PutsThePreviousSignalActionsBack) {
  TempDir dir;
  struct sigaction previous[3];
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  ::signal(SIGHUP, SIG_IGN);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(::sigaction(signals[i], nullptr, &previous[i]), 0);
  auto expectPrevious = [&](const char* when) {
    for (int i = 0; i < 3; ++i) {
      struct sigaction now;
      ASSERT_EQ(::sigaction(signals[i], nullptr, &now), 0);
      EXPECT_EQ(now.sa_handler, previous[i].sa_handler) << when << " " << strsignal(signals[i]);
    }
  };
  {
    TemporaryFile temporary(dir.file("list.txt"));
    ASSERT_GE(temporary.fd(), 0);
    struct sigaction during;
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &during), 0);
    EXPECT_NE(during.sa_handler, previous[1].sa_handler);
  }
  expectPrevious("after removal");
  {
    TemporaryFile temporary(dir.file("list.txt"));
    ASSERT_TRUE(temporary.renameTo(dir.file("list.txt"), /*replace=*/true));
  }
  expectPrevious("after renaming");
  ::signal(SIGHUP, SIG_DFL);
}

TEST(TemporaryFileTest, RecognisesOnlyItsOwnNames) {
  struct Case {
    std::string name;
    bool matches;
  };
  const Case cases[] = {
      {".list.txt.quillorycl-a1B2c3", true},
      {".list.txt.quillorycl-a1B2c", false},
      {".list.txt.quillorycl-a1B2c3d", false},
      {".list.txt.quillorycl-a1B-c3", false},
      {".list.txt.a1B2c3", false},
      {"list.txt.quillorycl-a1B2c3", false},
      {".list.tx.quillorycl-a1B2c3", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TemporaryFile::isNameFor(c.name, "list.txt"), c.matches) << c.name;
}

// Names too long to go whole into a temporary name still get a pattern of
// their own: two lists whose names share their first 240 bytes, and a list
// named by those bytes' first 236, never take each other's temporary files
// for their own. A name that fits keeps the pattern it always had.
TEST(TemporaryFileTest, LongNamesHaveAPatternOfTheirOwn) {
  TempDir dir;
  const std::string shared(240, 's');
  const std::string first = shared + std::string(15, '1');   // 255 bytes
  const std::string second = shared + std::string(15, '2');  // 255 bytes
  const std::string fits = shared.substr(0, 236);            // the longest that fits
  const std::string justLonger = shared.substr(0, 237);
  const std::vector<std::string> destinations = {first, second, fits, justLonger};

  // The name of a temporary file made for each destination, as made.
  std::vector<std::string> temporaryNames;
  for (const std::string& destination : destinations) {
    TemporaryFile temporary(dir.file(destination));
    ASSERT_GE(temporary.fd(), 0) << destination.size();
    const std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_LE(names[0].size(), 255u);
    temporaryNames.push_back(names[0]);
  }
  EXPECT_EQ(temporaryNames[2].substr(0, temporaryNames[2].size() - 6), "." + fits + ".quillorycl-");
  EXPECT_NE(temporaryNames[0].substr(0, temporaryNames[0].size() - 6),
            temporaryNames[1].substr(0, temporaryNames[1].size() - 6));

  for (size_t made = 0; made < destinations.size(); ++made) {
    for (size_t asked = 0; asked < destinations.size(); ++asked) {
      EXPECT_EQ(TemporaryFile::isNameFor(temporaryNames[made], destinations[asked]), made == asked)
          << "made for the name of " << destinations[made].size() << " bytes ending "
          << destinations[made].back() << ", asked for " << destinations[asked].size() << " ending "
          << destinations[asked].back();
    }
  }

  struct Case {
    std::string name;
    std::string destination;
    bool matches;
  };
  const Case cases[] = {
      // Today's pattern for a name that fits, as runs before left it.
      {"." + fits + ".quillorycl-a1B2c3", fits, true},
      // The cut name without the hash is not a long name's pattern.
      {"." + fits + ".quillorycl-a1B2c3", first, false},
      {"." + first.substr(0, 220) + ".quillorycl-a1B2c3", first, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TemporaryFile::isNameFor(c.name, c.destination), c.matches)
        << c.name.size() << " bytes for " << c.destination.size();
}

}  // namespace
}  // namespace quillory

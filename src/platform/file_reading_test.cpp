/*
 * Tests openRegularFile and both readRegularFile overloads on temporary files: whole reads at,
 * under and over the limit, a file whose stated size alone exceeds the limit, and refusal of
 * anything that is not a regular file.
 */
#include "platform/file_reading.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/unique_fd.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::TempDir;
using testing::writeBytes;

TEST(ReadRegularFileTest, ReadsRegularFilesWholeWithinTheLimit) {
  TempDir dir;
  std::string large;
  // 20000 lines of about 21 bytes each give some hundreds of kilobytes, far more than a small
  // buffer yet far under kListFileLimit.
  for (int i = 0; i < 20000; ++i) large += "Task number " + std::to_string(i) + "\t%50\n";
  struct Case {
    const char* name;
    std::string contents;
    size_t limit;
    std::optional<std::string> expected;
  };
  // The last two cases bracket the limit: 5 bytes with limit 5 are read, while 6 bytes are refused
  // from the stated size before any read.
  const Case cases[] = {
      {"empty", "", 10, ""},
      {"large", large, kListFileLimit, large},
      {"exactly the limit", "12345", 5, "12345"},
      {"one byte over the limit", "123456", 5, std::nullopt},
  };
  for (const Case& c : cases) {
    writeBytes(dir.file("file"), c.contents);
    // Each case goes through the path overload and then through an open descriptor, so both
    // overloads must give the same result.
    EXPECT_EQ(readRegularFile(dir.file("file"), c.limit), c.expected) << c.name;
    const UniqueFd fd = openRegularFile(dir.file("file"));
    ASSERT_TRUE(fd) << c.name;
    EXPECT_EQ(readRegularFile(fd.get(), c.limit), c.expected) << c.name;
  }
}

TEST(ReadRegularFileTest, AFileStatedBeyondTheLimitIsRefused) {
  // A sparse file states a size far beyond the limit without taking space.
  TempDir dir;
  const std::string path = dir.file("sparse");
  writeBytes(path, "");
  // A stated size of 2^40 bytes exceeds kListFileLimit (2^30), so the refusal comes from fstat
  // alone, with no buffer allocated.
  ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 40), 0);
  EXPECT_EQ(readRegularFile(path, kListFileLimit), std::nullopt);
}

// Nothing but a regular file is read: a FIFO or a device would hang the
// reader or feed it without end.
TEST(ReadRegularFileTest, RefusesEverythingButRegularFiles) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // mknod of a character device usually needs privilege; when it fails, the "zero" case is skipped
  // below.
  const bool hasDevice = ::mknod(dir.file("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.file("socket");
  // sun_path has room for a fixed number of bytes including the terminating NUL, so the strict
  // test leaves space for it.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding creates the socket file at socketPath, which the loop then expects to be refused.
  ASSERT_EQ(::bind(listening.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The relative link text resolves from the link's folder, and stat follows it to the FIFO.
  std::filesystem::create_symlink("fifo", dir.file("link-to-fifo"));

  for (const char* name :
       {"folder", "fifo", "zero", "socket", "link-to-fifo", "missing", "folder/missing"}) {
    if (std::string(name) == "zero" && !hasDevice) continue;
    EXPECT_EQ(readRegularFile(dir.file(name), kSettingsFileLimit), std::nullopt) << name;
    EXPECT_FALSE(openRegularFile(dir.file(name))) << name;
  }
  // The empty path is refused before any stat is made.
  EXPECT_EQ(readRegularFile("", kSettingsFileLimit), std::nullopt);
}

}  // namespace
}  // namespace quillory

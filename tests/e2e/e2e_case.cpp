#include "e2e/e2e_case.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/preferences.h"
#include "shell/help_text.h"

#ifndef QUILLORYCL_EXECUTABLE
#error "QUILLORYCL_EXECUTABLE must name the built executable"
#endif

namespace quillory::e2e {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;
using testing::writePlist;

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

/// Runs `executable` with `arguments` and exactly `environment`, standard
/// input from /dev/null, in `folder`; collects standard output and error and
/// the exit status (128 + the signal number when a signal ended it).
Outcome runProcess(const std::string& executable, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& folder,
                   std::optional<uint64_t> fileSizeLimit) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed";
  std::FILE* err = std::tmpfile();
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t child = fork();
  if (child == 0) {
    dup2(input, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(125);
    if (fileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(input);

  Outcome outcome;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    outcome.out.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::rewind(err);
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;)
    outcome.err.append(buffer, n);
  std::fclose(err);
  return outcome;
}

/// Replaces the placeholders of `text`.
std::string expand(std::string text, const std::map<std::string, std::string>& placeholders) {
  for (const auto& [name, value] : placeholders) {
    for (size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
      text.replace(at, name.size(), value);
  }
  return text;
}

PlistEntries expand(PlistEntries entries, const std::map<std::string, std::string>& placeholders) {
  for (auto& [key, value] : entries) {
    if (value.kind == PlistValue::Kind::Text) value.text = expand(value.text, placeholders);
  }
  return entries;
}

/// The environment of a run: the temporary home and its XDG folders, the
/// sanitizers' settings when present, then the case's own changes.
std::vector<std::string> environmentFor(const Case& c, const std::string& home,
                                        const std::map<std::string, std::string>& placeholders) {
  std::map<std::string, std::string> variables = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_DATA_HOME", home + "/.local/share"},
  };
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) variables[name] = value;
  }
  for (const auto& [name, value] : c.environment) {
    if (value)
      variables[name] = expand(*value, placeholders);
    else
      variables.erase(name);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  return environment;
}

/// The non-empty lines of the text that poppler reads from the PDF document
/// at `path`.
std::vector<std::string> textLinesOfPdf(const std::string& path, const std::string& folder) {
  const Outcome text =
      runProcess("/usr/bin/pdftotext", {path, "-"}, {"HOME=" + folder}, folder, std::nullopt);
  EXPECT_EQ(text.status, 0) << "pdftotext " << path << ": " << text.err;
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.out.find('\n', begin)) != std::string::npos; begin = end + 1) {
    std::string line = text.out.substr(begin, end - begin);
    if (!line.empty() && line != "\f") lines.push_back(line);
  }
  return lines;
}

std::string printable(std::string_view bytes) {
  std::string shown;
  for (unsigned char ch : bytes) {
    if (ch == 0x1b)
      shown += "\\e";
    else if (ch == '\t')
      shown += "\\t";
    else if (ch == '\n')
      shown += "\\n\n";
    else
      shown += static_cast<char>(ch);
  }
  return shown;
}

}  // namespace

void runCase(const Case& c) {
  TempDir dir;
  const std::string home = dir.path();
  const std::map<std::string, std::string> placeholders = {
      {"$HOME", home},
      {"$LIST", home + "/list.txt"},
      {"$DATA", home + "/.local/share"},
      {"$CONFIG", home + "/.config"},
  };
  const std::string listPath = home + "/list.txt";
  const std::string companionPath = home + "/.config/com.quillory.Quillory.plist";

  for (const std::string& folder : c.folders)
    std::filesystem::create_directories(expand(folder, placeholders));
  for (const auto& [path, bytes] : c.files) writeBytes(expand(path, placeholders), bytes);
  if (c.list) writeBytes(listPath, *c.list);
  if (c.companion) writePlist(companionPath, expand(*c.companion, placeholders), c.binaryCompanion);
  for (const PlistFile& plist : c.plists)
    writePlist(expand(plist.path, placeholders), expand(plist.entries, placeholders), plist.binary);
  const std::string companionBefore = readBytes(companionPath);

  std::string executable = QUILLORYCL_EXECUTABLE;
  if (c.isolatedExecutable) {
    const std::string folder = home + "/isolated";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(executable, folder + "/quillorycl");
    executable = folder + "/quillorycl";
  }

  const std::vector<std::string> environment = environmentFor(c, home, placeholders);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    std::vector<std::string> arguments;
    for (const std::string& argument : step.arguments)
      arguments.push_back(expand(argument, placeholders));
    const Outcome outcome = runProcess(executable, arguments, environment, home, c.fileSizeLimit);
    const std::string expected = expand(step.out, placeholders);
    EXPECT_EQ(outcome.out, expected) << "run " << i + 1 << "\nexpected:\n"
                                     << printable(expected) << "\nactual:\n"
                                     << printable(outcome.out);
    EXPECT_EQ(outcome.status, step.status) << "run " << i + 1;
    EXPECT_EQ(outcome.err, "") << "run " << i + 1;
  }

  if (c.listAfter) {
    EXPECT_EQ(readBytes(listPath), expand(*c.listAfter, placeholders)) << "list file";
  } else {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(listPath)))
        << "a list file was made";
  }
  for (const auto& [path, bytes] : c.filesAfter) {
    const std::string expanded = expand(path, placeholders);
    if (bytes) {
      EXPECT_TRUE(std::filesystem::is_regular_file(expanded)) << expanded;
      EXPECT_EQ(readBytes(expanded), expand(*bytes, placeholders)) << expanded;
    } else {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(expanded)))
          << expanded << " exists";
    }
  }
  for (const auto& [path, texts] : c.pdfsAfter) {
    const std::string expanded = expand(path, placeholders);
    EXPECT_EQ(readBytes(expanded).substr(0, 5), "%PDF-") << expanded;
    EXPECT_EQ(textLinesOfPdf(expanded, home), texts) << expanded;
  }
  if (c.ownDefaultsKeysAfter) {
    const std::optional<PreferencesDomain> own =
        PreferencesDomain::fromBytes(readBytes(home + "/.config/quillorycl.plist"));
    ASSERT_TRUE(own.has_value()) << "the tool's own defaults file is no dictionary";
    EXPECT_EQ(own->keys(), *c.ownDefaultsKeysAfter);
  }
  EXPECT_EQ(readBytes(companionPath), companionBefore) << "the companion's domain changed";
}

TEST_P(ToolRun, PrintsAndWritesWhatItShould) { runCase(GetParam()); }

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string caseName(const Case& c) { return c.name; }

std::string message(std::string_view text) { return "\x1b[2m" + std::string(text) + "\x1b[0m\n"; }

std::string unknownCommand(std::string_view line) {
  return message("Unknown command: " + std::string(line) +
                 ". Type 'help' to display the available commands.");
}

std::string listing(const std::vector<std::string>& lines) {
  if (lines.empty()) return "\n";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string openTask(int number, std::string_view text) {
  return "\u2B1C\uFE0E (" + std::to_string(number) + ")\t" + std::string(text);
}

std::string doneTask(int number, std::string_view text) {
  return "\x1b[2m\u2714\uFE0E (" + std::to_string(number) + ")\t" + std::string(text) + "\x1b[0m";
}

std::string taskInProgress(int number, std::string_view highlighted, std::string_view rest) {
  return "\u2B1B\uFE0E (" + std::to_string(number) + ")\t\x1b[7m" + std::string(highlighted) +
         "\x1b[0m" + std::string(rest);
}

std::string updateNotice() { return "\x1b[31mNo updating implemented yet. Use the app.\x1b[0m\n"; }

std::string helpMessage() { return message(helpText); }

std::string startupHelpMessage() {
  return message(std::string(helpText) + std::string(commandLineHelpText));
}

}  // namespace quillory::e2e

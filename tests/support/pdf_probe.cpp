/*
 * Runs poppler's command-line tools through a shell pipe and parses what they print with regular
 * expressions. Each public function builds a command from the shell-quoted path and, for
 * single-page queries, a `-f`/`-l` range naming one page, then takes the whole output through
 * commandOutput. A tool that fails or prints nothing yields nullopt, an empty vector or string, or
 * an empty image. isReadablePdf adds a header check in front of readPdfInfo.
 */
#include "support/pdf_probe.h"

#include <stdio.h>

#include <regex>
#include <sstream>

namespace quillory::testing {
namespace {

/// Single-quotes `text` for the shell.
std::string quoted(const std::string& text) {
  std::string result = "'";
  // Each single quote becomes `'\''`: close the quote, add an escaped quote, reopen. For example,
  // it's becomes 'it'\''s'.
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

/// What `command` writes to standard output (standard error is dropped).
std::string commandOutput(const std::string& command) {
  std::string output;
  // popen runs the command through the shell. Standard error is sent to /dev/null so diagnostics
  // never mix into the text the regexes parse.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

std::string pageRange(int page) {
  // For page 3 this gives " -f 3 -l 3 ". The spaces on both sides keep it apart from the tool name
  // and the quoted path.
  return " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
}

}  // namespace

std::optional<PdfInfo> readPdfInfo(const std::string& path) {
  const std::string output = commandOutput("pdfinfo " + quoted(path));
  std::smatch pages, size;
  // The pattern needs a newline before "Pages:", so a match at the very start of the output is not
  // found. Both regexes are static, so each is compiled once.
  static const std::regex pagesLine(R"(\nPages: +(\d+)\n)");
  static const std::regex sizeLine(R"(\nPage size: +([0-9.]+) x ([0-9.]+) pts)");
  if (!std::regex_search(output, pages, pagesLine) || !std::regex_search(output, size, sizeLine))
    return std::nullopt;
  return PdfInfo{std::stoi(pages[1]), std::stod(size[1]), std::stod(size[2])};
}

std::vector<std::string> pageSizes(const std::string& path) {
  // The page range makes pdfinfo print one "Page N size" line per page, up to page 100000.
  const std::string output = commandOutput("pdfinfo -f 1 -l 100000 " + quoted(path));
  static const std::regex sizeLine(R"(Page +\d+ size: +([0-9.]+ x [0-9.]+) pts)");
  std::vector<std::string> sizes;
  for (std::sregex_iterator it(output.begin(), output.end(), sizeLine), end; it != end; ++it)
    sizes.push_back((*it)[1]);
  return sizes;
}

std::string pageText(const std::string& path, int page) {
  return commandOutput("pdftotext" + pageRange(page) + quoted(path) + " -");
}

std::vector<WordBox> pageWords(const std::string& path, int page) {
  const std::string output =
      commandOutput("pdftotext -bbox" + pageRange(page) + quoted(path) + " -");
  static const std::regex wordLine(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<WordBox> words;
  for (std::sregex_iterator it(output.begin(), output.end(), wordLine), end; it != end; ++it) {
    const std::smatch& m = *it;
    // Group 5 is the word text between the tags, taken as written. Groups 1 to 4 are the box
    // edges.
    words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

GrayImage renderPage(const std::string& path, int page) {
  // At 72 dpi one pixel is one point. The grey output is parsed below as a binary PGM.
  const std::string pgm = commandOutput("pdftoppm -r 72 -gray" + pageRange(page) + quoted(path));
  // Binary PGM: "P5", width, height, maximum value, one white space, pixels.
  std::istringstream in(pgm);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  // Only an 8-bit image (maximum 255) is accepted. Any other header gives an empty image.
  if (!(in >> magic >> width >> height >> maximum) || magic != "P5" || maximum != 255) return {};
  // Skips the single white-space byte after the maximum. Without this, every pixel would be
  // shifted by one byte.
  in.get();
  GrayImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  // A truncated pixel block makes the read fail, which gives an empty image.
  if (!in.read(reinterpret_cast<char*>(image.pixels.data()),
               static_cast<std::streamsize>(image.pixels.size())))
    return {};
  return image;
}

bool isReadablePdf(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[5] = {};
  size_t count = fread(head, 1, sizeof head, file);
  fclose(file);
  // A file shorter than five bytes, or one not starting with "%PDF-", is rejected before pdfinfo
  // is run.
  return count == sizeof head && std::string(head, sizeof head) == "%PDF-" &&
         readPdfInfo(path).has_value();
}

}  // namespace quillory::testing

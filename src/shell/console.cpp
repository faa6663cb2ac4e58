#include "shell/console.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/output.h"
#include "platform/printable_text.h"
#include "platform/unicode.h"

namespace quillory {
namespace {

constexpr std::string_view kFaint = "\x1b[2m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kReverse = "\x1b[7m";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kUpdateNotice = "No updating implemented yet. Use the app.";

/// The index of the character that holds byte `offset`, given the character
/// boundaries of the text (each character's first byte, then the size).
size_t characterIndexAt(const std::vector<size_t>& boundaries, size_t offset) {
  auto after = std::upper_bound(boundaries.begin(), boundaries.end() - 1, offset);
  return static_cast<size_t>(after - boundaries.begin()) - 1;
}

/// Appends `text` with the share `percent` (0..100) of its characters from
/// `start` up to `end` (character indices) between reverse video and a reset.
/// The characters are those of `text` itself; each of the three parts is
/// escaped on its own, so an escape is never cut by the span.
void appendWithHighlight(std::string& out, std::string_view text,
                         const std::vector<size_t>& boundaries, size_t start, size_t end,
                         int64_t percent) {
  const auto available = static_cast<int64_t>(end - start);
  const auto quotient = static_cast<double>(available * percent) / 100.0;
  const auto share = std::clamp(static_cast<int64_t>(std::ceil(quotient)), int64_t{0}, available);
  const size_t spanBegin = boundaries[start];
  const size_t spanEnd = boundaries[start + static_cast<size_t>(share)];

  appendPrintableText(out, text.substr(0, spanBegin));
  out.append(kReverse);
  appendPrintableText(out, text.substr(spanBegin, spanEnd - spanBegin));
  out.append(kReset);
  appendPrintableText(out, text.substr(spanEnd));
}

/// Appends what Console::progressLine gives for `text` at `percent`, so that
/// a listing is built without a string for each line.
void appendProgressLine(std::string& out, std::string_view text, int64_t percent) {
  if (percent == 0) {
    appendPrintableText(out, text);
    return;
  }
  if (percent == 100) {
    out.append(kFaint);
    appendPrintableText(out, text);
    out.append(kReset);
    return;
  }

  const std::vector<size_t> boundaries = characterBoundaries(text);
  const size_t count = boundaries.size() - 1;
  const int64_t share = std::clamp(percent, int64_t{0}, int64_t{100});

  // The task text begins two characters after the first ")": the ")" that
  // closes a leading "(n)" and the tab after it.
  if (const size_t close = text.find(')'); close != std::string_view::npos) {
    const size_t closeIndex = characterIndexAt(boundaries, close);
    if (closeIndex + 1 < count) {
      appendWithHighlight(out, text, boundaries, closeIndex + 2, count, share);
      return;
    }
  }

  // No ")" with text after it: the number stands after the task text, or the
  // line is not a numbered one. Take the text after the glyph and its blank,
  // up to a closing "\t(n)".
  const size_t start = std::min<size_t>(2, count);
  size_t end = count;
  if (const size_t number = text.rfind("\t(");
      number != std::string_view::npos && number >= boundaries[start]) {
    end = characterIndexAt(boundaries, number);
  }
  appendWithHighlight(out, text, boundaries, start, end, share);
}

}  // namespace

void Console::log(std::string_view message) {
  std::string styled;
  styled.reserve(kFaint.size() + message.size() + kReset.size());
  styled.append(kFaint).append(message).append(kReset);
  writeLine(styled);
}

void Console::printList(const std::vector<DisplayLine>& lines) {
  // Room for every line with its two styling sequences and its line break,
  // so that a long listing is built without copying it again and again (only
  // escaped control characters can make it grow).
  size_t size = 0;
  for (const DisplayLine& line : lines)
    size += line.text.size() + kFaint.size() + kReset.size() + 1;
  std::string listing;
  listing.reserve(size);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) listing.push_back('\n');
    appendProgressLine(listing, lines[i].text, lines[i].percent);
  }
  writeLine(listing);
}

void Console::updateListPath(std::string_view /*path*/) {
  std::string notice;
  notice.append(kRed).append(kUpdateNotice).append(kReset);
  writeLine(notice);
}

std::string Console::progressLine(std::string_view text, int64_t percent) {
  std::string rendered;
  rendered.reserve(text.size() + kReverse.size() + kReset.size());
  appendProgressLine(rendered, text, percent);
  return rendered;
}

}  // namespace quillory

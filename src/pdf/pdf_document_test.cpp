// The exported document as a real PDF reader (poppler) sees it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/cairo_canvas.h"
#include "pdf/renderer.h"
#include "support/pdf_probe.h"
#include "support/test_environment.h"

namespace quillory {
namespace {

using testing::pageSizes;
using testing::pageText;
using testing::pageWords;
using testing::readPdfInfo;
using testing::renderPage;
using testing::TempDir;

/// Tasks named "Item 01", "Item 02", ...: no name is a prefix of another.
std::vector<Task> namedTasks(int count) {
  std::vector<Task> tasks;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    tasks.push_back({"Item " + std::string(2 - std::min<size_t>(2, number.size()), '0') + number,
                     i % 3 == 0 ? 100 : 0});
  }
  return tasks;
}

/// One glyph of a text set in the font's own advance widths, in points.
struct SetGlyph {
  /// The byte offset in the text of the character the glyph shows.
  size_t cluster;
  /// The pen's x before the glyph, from the text's origin.
  double x;
  /// The glyph's own advance width, without kerning.
  double advance;
};

struct HbFontDeleter {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct HbBufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

/// `text` (ASCII) shaped by HarfBuzz straight from the font that fontconfig
/// gives for "Helvetica 12", in the font's own units: unhinted, no position
/// rounded. Kerning applies, as in Pango.
std::vector<SetGlyph> setInTwelvePointType(const std::string& text) {
  PangoFontMap* fontMap = pango_cairo_font_map_get_default();
  std::unique_ptr<PangoContext, GObjectDeleter> context(pango_font_map_create_context(fontMap));
  FontDescription description(pango_font_description_from_string("Helvetica 12"));
  std::unique_ptr<PangoFont, GObjectDeleter> pangoFont(
      pango_font_map_load_font(fontMap, context.get(), description.get()));
  if (pangoFont == nullptr) return {};
  // A font of its own on the face: its scale is the face's units per em and
  // it has no hinting, unlike the one Pango sized.
  hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(pangoFont.get()));
  std::unique_ptr<hb_font_t, HbFontDeleter> font(hb_font_create(face));
  const double pointsPerUnit = 12.0 / hb_face_get_upem(face);

  std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0,
                     static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(font.get(), buffer.get(), nullptr, 0);
  unsigned int count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  std::vector<SetGlyph> glyphs;
  double x = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const double advance = hb_font_get_glyph_h_advance(font.get(), infos[i].codepoint);
    glyphs.push_back(
        {infos[i].cluster, (x + positions[i].x_offset) * pointsPerUnit, advance * pointsPerUnit});
    x += positions[i].x_advance;
  }
  return glyphs;
}

class PdfDocumentTest : public ::testing::Test {
 protected:
  /// Renders `tasks` into a new file and returns its path.
  std::string rendered(const std::vector<Task>& tasks) {
    const std::string path = dir_.file("out" + std::to_string(++documents_) + ".pdf");
    EXPECT_TRUE(Renderer::render(tasks, path));
    return path;
  }

 private:
  TempDir dir_;
  int documents_ = 0;
};

TEST_F(PdfDocumentTest, PageCountAndPageSize) {
  struct Case {
    std::vector<Task> tasks;
    int pages;
    double width;
  };
  std::vector<Case> cases = {
      {{}, 1, 300},
      {namedTasks(1), 1, 300},
      {namedTasks(13), 1, 300},
      {namedTasks(14), 2, 300},
      {namedTasks(25), 2, 300},
      {namedTasks(26), 3, 300},
      {{{std::string(15, 'w'), 0}}, 1, 310},
      // A control character is drawn as a blank but counts as a character.
      {{{std::string(14, 'w') + "\x1b", 0}}, 1, 310},
      {{{std::string(40, 'w'), 0}, {"short", 100}}, 1, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tasks.size()) + " tasks, width " + std::to_string(c.width));
    const std::string path = rendered(c.tasks);
    auto info = readPdfInfo(path);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->pages, c.pages);
    const std::string size = std::to_string(static_cast<int>(c.width)) + " x 560";
    EXPECT_EQ(pageSizes(path), std::vector<std::string>(c.pages, size));
  }
}

TEST_F(PdfDocumentTest, EachPageHoldsItsTextsInOrder) {
  const std::vector<Task> tasks = namedTasks(26);
  const std::string path = rendered(tasks);
  const std::vector<std::pair<int, int>> pageRanges = {{0, 12}, {12, 24}, {24, 26}};
  for (size_t page = 0; page < pageRanges.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const std::string text = pageText(path, static_cast<int>(page) + 1);
    size_t previous = 0;
    for (int i = 0; i < 26; ++i) {
      const size_t found = text.find(tasks[i].text);
      if (i >= pageRanges[page].first && i < pageRanges[page].second) {
        ASSERT_NE(found, std::string::npos) << tasks[i].text;
        EXPECT_GE(found, previous) << tasks[i].text << " out of order";
        previous = found;
      } else {
        EXPECT_EQ(found, std::string::npos) << tasks[i].text << " on the wrong page";
      }
    }
  }
}

TEST_F(PdfDocumentTest, ThirteenthRowIsOnTheLastPage) {
  const std::vector<Task> tasks = namedTasks(25);
  const std::string path = rendered(tasks);
  EXPECT_THAT(pageText(path, 2), ::testing::HasSubstr("Item 25"));
  EXPECT_THAT(pageText(path, 2), ::testing::HasSubstr("Item 13"));
}

TEST_F(PdfDocumentTest, NonAsciiTextsComeBackUnchanged) {
  const std::string path = rendered({{"Crème brûlée", 0}, {"Straße", 100}});
  const std::string text = pageText(path, 1);
  EXPECT_THAT(text, ::testing::HasSubstr("Crème brûlée"));
  EXPECT_THAT(text, ::testing::HasSubstr("Straße"));
}

TEST_F(PdfDocumentTest, IllFormedUtf8IsDrawnWithAReplacementCharacter) {
  const std::string path = rendered({{"Caf\xE9 au lait", 0}});
  EXPECT_THAT(pageText(path, 1), ::testing::HasSubstr("Caf\uFFFD au lait"));
}

TEST_F(PdfDocumentTest, ControlCharactersAreDrawnAsBlanks) {
  // Pango would draw each of them as a box of hex digits, which a reader
  // takes for words such as "00" and "0D".
  const std::vector<std::string> texts = {
      "first\rsecond",
      "first\x1bsecond",
      "first\u009Bsecond",
      "first\x7Fsecond",
      "first\nsecond",
      "first\u0085second",
      "first\x01\x1F\u0080\u009Fsecond",
      std::string("first\0second", 12),
      "\rfirst second\x1b",
      "first\tsecond",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string path = rendered({{text, 0}});
    std::vector<std::string> words;
    for (const testing::WordBox& box : pageWords(path, 1)) words.push_back(box.word);
    EXPECT_EQ(words, (std::vector<std::string>{"first", "second"}));
  }
}

TEST_F(PdfDocumentTest, TextStartsAtItsOriginInTwelvePointType) {
  const std::string path = rendered({{"Milk", 0}, {"Bread", 0}});
  const std::vector<testing::WordBox> words = pageWords(path, 1);
  ASSERT_EQ(words.size(), 2u);
  // Baselines at y = 495.5 and 455.5, that is 64.5 and 104.5 from the top.
  const double baselines[] = {64.5, 104.5};
  for (size_t i = 0; i < words.size(); ++i) {
    SCOPED_TRACE(words[i].word);
    EXPECT_NEAR(words[i].xMin, 110, 0.5);
    // The word's box spans the font's ascent and descent around the baseline:
    // about 11 and 2.6 points for a 12-point sans-serif.
    EXPECT_GT(words[i].yMax, baselines[i]);
    EXPECT_LT(words[i].yMax, baselines[i] + 4);
    EXPECT_LT(words[i].yMin, baselines[i] - 8);
    EXPECT_NEAR(words[i].yMax - words[i].yMin, 13.8, 1.5);
  }
}

TEST_F(PdfDocumentTest, TextIsSetAtTheFontsOwnAdvanceWidths) {
  // Rounding every glyph's position to a whole point made ten "i" about 3
  // points too wide and ten "W" about 3 points too narrow.
  const std::vector<std::string> texts = {
      std::string(10, 'i'), std::string(10, 'W'), "minimum", "Milk and Bread", "Typewriter AVAWAY",
  };
  // A PDF states each glyph's advance in whole thousandths of the font size,
  // and cairo truncates the font's own advance to them: a word's edge may lie
  // up to 0.012 points short for each glyph before it. Cairo also leaves out
  // position corrections of less than 3 thousandths (0.036 points).
  const double perGlyph = 12.0 / 1000;
  const double atOnce = 3 * 12.0 / 1000 + 0.001;
  const double originX = 110;
  std::vector<Task> tasks;
  for (const std::string& text : texts) tasks.push_back({text, 0});
  // One row a text; the reader gives the words row by row.
  const std::vector<testing::WordBox> words = pageWords(rendered(tasks), 1);
  auto word = words.begin();
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::vector<SetGlyph> glyphs = setInTwelvePointType(text);
    ASSERT_EQ(glyphs.size(), text.size()) << "one glyph a character";
    size_t start = 0;
    for (; word != words.end() && start < text.size(); ++word) {
      SCOPED_TRACE(word->word);
      start = text.find(word->word, start);
      ASSERT_NE(start, std::string::npos);
      const size_t last = start + word->word.size() - 1;
      ASSERT_EQ(glyphs[start].cluster, start);
      ASSERT_EQ(glyphs[last].cluster, last);
      EXPECT_NEAR(word->xMin, originX + glyphs[start].x, atOnce + perGlyph * start);
      EXPECT_NEAR(word->xMax, originX + glyphs[last].x + glyphs[last].advance,
                  atOnce + perGlyph * (last + 1));
      start = last + 1;
    }
    EXPECT_EQ(start, text.size()) << "words missing";
  }
  EXPECT_EQ(word, words.end()) << "words the texts do not hold";
}

TEST_F(PdfDocumentTest, OnlyTheDoneTaskBoxIsFilled) {
  const std::string path = rendered({{"done", 100}, {"open", 0}, {"half", 50}});
  const testing::GrayImage image = renderPage(path, 1);
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 560);
  // Box centres at x = 80 and y = 500, 460, 420: rows 60, 100, 140 from the top.
  EXPECT_LT(image.at(80, 60), 64) << "done box not filled";
  EXPECT_GT(image.at(80, 100), 192) << "open box filled";
  EXPECT_GT(image.at(80, 140), 192) << "box in progress filled";
  // Every box has its outline: the left edge at x = 72 covers pixel columns 71 and 72.
  for (int row : {60, 100, 140}) {
    EXPECT_LT(std::min(image.at(71, row), image.at(72, row)), 160) << "row " << row;
  }
  // A rule at y = 520 is 40 from the top; beside the boxes, right of the text.
  EXPECT_LT(std::min(image.at(240, 39), image.at(240, 40)), 250) << "rule missing";
  EXPECT_GT(image.at(240, 20), 250) << "ink above the first rule";
}

}  // namespace
}  // namespace quillory

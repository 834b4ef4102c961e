/*
 * Follows a font from its file name to its pixels: the finder turns a name into paths, _font tries
 * the candidates and falls back to the built-in font, and the canvas draws with the result. Paths
 * and finders are made up where the search is tested, while tests that need real outlines look for
 * an installed DejaVu font and are skipped without one. Positions are checked by drawing dark text
 * on white and taking the box around the ink.
 */
#include "leap_chart_detail/font.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "leap_chart_detail/builtin_font.hpp"
#include "leap_chart_detail/canvas.hpp"

namespace leap_chart {
namespace {

constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kInk{0, 0, 0};

std::string system_font(std::string_view name) {
  // Returns the first match or an empty string, which the callers take as a reason to skip.
  const std::vector<std::string> found = _system_font_finder()(name);
  return found.empty() ? std::string() : found.front();
}

// A file named like a font that is not one.
class NotAFont : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    directory_ = std::filesystem::temp_directory_path() /
                 ("leap_chart_font_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
    path_ = (directory_ / "arialbd.ttf").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // test opens the file. The name is one that _font asks for, so the bad file really is tried.
    std::ofstream(path_) << "not a font at all";
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
  std::string path_;
};

TEST(FontFinder, MatchesTheBaseNameWithoutRegardToCase) {
  // The third path has the wanted name as a directory, so it must not match "arial.ttf". Matches
  // keep the order of the list.
  const FontFinder finder = _font_finder_over(
      {"/fonts/ARIALBD.TTF", "/other/arialbd.ttf", "/fonts/arial.ttf/inner.ttf", "/x/arial.ttf"});
  EXPECT_EQ(finder("arialbd.ttf"),
            (std::vector<std::string>{"/fonts/ARIALBD.TTF", "/other/arialbd.ttf"}));
  EXPECT_EQ(finder("arial.ttf"), (std::vector<std::string>{"/x/arial.ttf"}));
  EXPECT_TRUE(finder("DejaVuSans.ttf").empty());
}

TEST(Font, TriesTheCandidatesInOrderForEachWeight) {
  std::vector<std::string> asked;
  // Finding nothing for each name sends _font through its whole list, so the record shows all the
  // candidates.
  const FontFinder recording = [&asked](std::string_view name) {
    asked.emplace_back(name);
    return std::vector<std::string>{};
  };
  EXPECT_TRUE(_font(34, true, recording).is_builtin());
  EXPECT_TRUE(_font(20, false, recording).is_builtin());
  // The first two names come from the bold call and the last two from the regular one.
  EXPECT_EQ(asked, (std::vector<std::string>{"arialbd.ttf", "DejaVuSans-Bold.ttf", "arial.ttf",
                                             "DejaVuSans.ttf"}));
}

TEST(Font, FallsBackToTheBuiltInFontAtItsOwnSize) {
  const FontFinder nothing = _font_finder_over({});
  const ChartFont small = _font(14, false, nothing);
  const ChartFont large = _font(34, true, nothing);
  EXPECT_TRUE(small.is_builtin());
  // Sizes 14 and 34 measure the same because the built-in font ignores the size asked for.
  EXPECT_EQ(small.text_width("Expiry"), large.text_width("Expiry"));
  EXPECT_EQ(small.text_width("Expiry"), _builtin_text_width("Expiry"));
}

TEST_F(NotAFont, FilesThatDoNotLoadAreSkippedSilently) {
  EXPECT_FALSE(ChartFont::load(path_, 16).has_value());
  EXPECT_FALSE(ChartFont::load((directory_ / "missing.ttf").string(), 16).has_value());
  // The bad file is the only one on offer, so the search runs out and ends at the built-in font.
  EXPECT_TRUE(_font(16, true, _font_finder_over({path_})).is_builtin());

  const std::string dejavu = system_font("DejaVuSans-Bold.ttf");
  if (dejavu.empty()) GTEST_SKIP() << "DejaVuSans-Bold.ttf is not installed";
  // The bad file answers to the first candidate, the real font to the second. Failing to load must
  // move the search on, not end it.
  const ChartFont font = _font(16, true, _font_finder_over({path_, dejavu}));
  EXPECT_FALSE(font.is_builtin());
}

struct InkBox {
  // The start values are inside out, so the first ink pixel replaces all four. A blank canvas
  // leaves right and bottom at -1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

InkBox ink_box(Canvas& canvas) {
  const PixelView pixels = canvas.pixels();
  InkBox box;
  for (int y = 0; y < pixels.height; ++y) {
    // The step to the next row is the stride and not the width, as rows may be padded.
    const auto* row = reinterpret_cast<const std::uint32_t*>(pixels.data + y * pixels.stride);
    for (int x = 0; x < pixels.width; ++x) {
      // The top byte is masked off because it holds no colour. Comparing with white works only on
      // a canvas made with kPaper.
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(Font, PlacesTextByTheAscenderLineAndMeasuresItsInk) {
  const std::string dejavu = system_font("DejaVuSans-Bold.ttf");
  if (dejavu.empty()) GTEST_SKIP() << "DejaVuSans-Bold.ttf is not installed";
  const std::optional<ChartFont> font = ChartFont::load(dejavu, 34);
  ASSERT_TRUE(font.has_value());

  Canvas canvas(200, 100, kPaper);
  canvas.draw_text(*font, "H", 50.0, 20.0, kInk);
  const InkBox box = ink_box(canvas);
  // DejaVu's ascender is 0.93 em and its capitals 0.73 em high: the capital's top lies some
  // 7 pixels below the ascender line and its foot on the baseline, 32 pixels below it.
  EXPECT_NEAR(box.top, 20 + 7, 2);
  // The box holds the last inked row itself, so 1 is added to get the edge below it, which is the
  // baseline.
  EXPECT_NEAR(box.bottom + 1, 20 + 32, 1);
  // text_width measures ink, so it may differ from the drawn box by no more than the partly
  // covered pixels at the sides.
  EXPECT_NEAR(box.right + 1 - box.left, font->text_width("H"), 1.0);
  EXPECT_GT(font->text_width("Expiry"), font->text_width("Exp"));
}

TEST(Font, DrawsTheBuiltInFontOnWholePixels) {
  Canvas canvas(100, 60, kPaper);
  // A default ChartFont is the built-in one. The fractions show the rounding: 10.4 goes down to 10
  // and 20.6 up to 21.
  canvas.draw_text(ChartFont(), "H", 10.4, 20.6, kInk);
  const InkBox box = ink_box(canvas);
  EXPECT_EQ(box.left, 10);
  // Capitals start one design pixel below the ascender line.
  EXPECT_EQ(box.top, 21 + BUILTIN_PIXEL);
  EXPECT_EQ(box.right + 1 - box.left, 5 * BUILTIN_PIXEL);
  EXPECT_EQ(box.bottom + 1, 21 + BUILTIN_ASCENT);
}

TEST(Font, IllFormedTextIsDrawnNotRefused) {
  const std::string dejavu = system_font("DejaVuSans.ttf");
  if (dejavu.empty()) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  const std::optional<ChartFont> font = ChartFont::load(dejavu, 20);
  ASSERT_TRUE(font.has_value());
  Canvas canvas(200, 60, kPaper);
  // The bad byte has to take up room of its own, so it is replaced by something visible and not
  // dropped.
  EXPECT_GT(font->text_width("ab\xff"), font->text_width("ab"));
  canvas.draw_text(*font, "ab\xffz", 10.0, 10.0, kInk);
  canvas.draw_text(*font, "ok", 100.0, 10.0, kInk);  // the canvas still draws afterwards
  EXPECT_NO_THROW(canvas.pixels());
  // "ok" starts at x 100 and the first text ends well before that, so ink beyond 100 shows that
  // the second draw worked.
  EXPECT_GT(ink_box(canvas).right, 100);
}

}  // namespace
}  // namespace leap_chart

// The drawing wrappers of the UTF-8 layer on a memory context: long lines,
// the count of bytes that fit a width, line widths with tab stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/windows/utf8_layer.h"

namespace {

// A memory context with a white bitmap and a fixed-pitch font, so that
// every character advances by the same width.
class text_canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);  // a memory context alone would give a monochrome bitmap
    bitmap = CreateCompatibleBitmap(screen, 6000, 24);
    ReleaseDC(nullptr, screen);
    old_bitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 6000, 24};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // An even advance (8 pixels), so that halfway between two boundaries is
    // a whole pixel.
    font = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
    old_font = SelectObject(dc, font);
    SIZE one{};
    GetTextExtentPoint32W(dc, u"a", 1, &one);
    advance = one.cx;
  }
  void TearDown() override {
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    scratch_release_forced();
  }
  // Any non-white pixel in columns [from, to).
  bool inked(int from, int to) {
    for (int x = from; x < to; ++x)
      for (int y = 0; y < 24; ++y)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  }
  HDC dc{};
  HBITMAP bitmap{};
  HFONT font{};
  HGDIOBJ old_bitmap{}, old_font{};
  int advance = 0;
};

TEST_F(text_canvas, a_line_longer_than_the_stack_buffer_draws_whole) {
  ASSERT_GT(advance, 0);
  std::string line(599, 'x');
  line += "M";  // the last character, far beyond 512 characters
  ASSERT_TRUE(utf8_text_out(dc, 0, 2, line.c_str(), static_cast<int>(line.size())));
  EXPECT_TRUE(inked(599 * advance, 600 * advance));
  EXPECT_FALSE(inked(600 * advance + 2, 6000));
}

TEST_F(text_canvas, a_text_of_multibyte_characters_measures_by_characters) {
  SIZE size{};
  ASSERT_TRUE(utf8_text_extent(dc, "\xC3\xA9t\xC3\xA9", -1, &size));  // "été"
  EXPECT_EQ(size.cx, 3 * advance);
}

struct fit_case {
  const char* name;
  const char* text;
  // The width in advances and a fraction of an advance in eighths.
  int advances;
  int eighths;
  int tab_advances;  // tab step in advances, 0 none
  int expected_bytes;
};

TEST_F(text_canvas, fit_count_takes_the_nearer_boundary) {
  ASSERT_EQ(advance % 2, 0);
  const std::vector<fit_case> cases = {
      {"exact boundary", "abcdef", 3, 0, 0, 3},
      {"just past a boundary rounds down", "abcdef", 3, 1, 0, 3},
      {"just before a boundary rounds up", "abcdef", 3, 7, 0, 4},
      {"halfway takes the later boundary", "abcdef", 3, 4, 0, 4},
      {"wider than the text", "abc", 10, 0, 0, 3},
      {"two-byte characters count whole", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, 0, 0, 4},
      {"tab stop passing the width ends there", "ab\tcd", 3, 0, 8, 2},
      {"text after a tab starts at the stop", "ab\tcd", 9, 0, 8, 4},
  };
  for (const fit_case& c : cases) {
    SCOPED_TRACE(c.name);
    int width = c.advances * advance + c.eighths * advance / 8;
    EXPECT_EQ(utf8_text_fit_count(dc, width, c.tab_advances * advance, c.text, -1), c.expected_bytes);
  }
}

TEST_F(text_canvas, fit_count_never_splits_a_surrogate_pair) {
  // Four emoji (four bytes, two UTF-16 units each).
  const std::string emoji = "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80";
  SIZE pair{};
  utf8_text_extent(dc, emoji.c_str(), 4, &pair);
  ASSERT_GT(pair.cx, 0);
  for (int width = 1; width < 4 * pair.cx; ++width) {
    int bytes = utf8_text_fit_count(dc, width, 0, emoji.c_str(), static_cast<int>(emoji.size()));
    EXPECT_EQ(bytes % 4, 0) << "width " << width;
  }
}

TEST_F(text_canvas, fit_count_of_nothing_is_nothing) {
  EXPECT_EQ(utf8_text_fit_count(dc, 0, 0, "abc", 3), 0);
  EXPECT_EQ(utf8_text_fit_count(dc, -5, 0, "abc", 3), 0);
  EXPECT_EQ(utf8_text_fit_count(dc, 100, 0, "abc", 0), 0);
}

TEST_F(text_canvas, line_width_stops_at_line_ends_and_follows_tab_stops) {
  struct width_case {
    const char* name;
    const char* text;
    int tab_advances;
    int expected_advances;
  };
  const std::vector<width_case> cases = {
      {"plain", "abcd", 0, 4},
      {"ends at a line break", "ab\r\ncdef", 0, 2},
      {"ends at a line feed", "abc\nd", 0, 3},
      {"tab moves to the next stop", "ab\tc", 8, 9},
      {"tab at a stop moves a whole step", "abcdefgh\tc", 8, 17},
  };
  for (const width_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_width_with_tabs(dc, c.text, -1, c.tab_advances * advance), c.expected_advances * advance);
  }
}

}  // namespace

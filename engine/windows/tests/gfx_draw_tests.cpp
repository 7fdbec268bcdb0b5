// The engine's drawing contexts and primitives on small bitmaps: the pool's
// limit, colour and monochrome modes, fonts, measuring, series with gaps and
// areas, markers and legend lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_draw.h"
#include "platform/tests/gdi_canvas.h"

namespace {

// Draws with the engine's primitives on small canvases and reads pixels or colour counts back. The
// fixture's open() wraps a canvas's device context in a context from the shared pool and notes it
// for TearDown to close, while rows_block builds the packed values and descriptors for the series
// and marker tests. The first graphics option chooses colour or monochrome; tests that need
// another mode set it before open(), as the opened context carries the mode.
class gfx : public testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    engine_settings.graphics_options[0] = 1;  // colour on screen
  }
  void TearDown() override {
    for (gfx_context* c : open_) gfx_close(c);
  }
  gfx_context* open(HDC dc) {
    gfx_context* c = gfx_open_window(HWND{}, dc, nullptr);
    // A refused open is not noted, so TearDown never closes a null context.
    if (c) open_.push_back(c);
    return c;
  }
  // Contexts TearDown still has to close; a test that closes one itself must take it out of here
  // first.
  std::vector<gfx_context*> open_;
};

// An item block with rows of 16-bit values, and their descriptors.
struct rows_block {
  std::vector<uint32_t> words;
  // The x row is stored first and the y row directly after it. The count comes from xs alone, so
  // ys must be at least as long.
  gfx_series_desc add(const std::vector<int16_t>& xs, const std::vector<int16_t>& ys) {
    gfx_series_desc d{row(xs), 0, 0, int32_t(xs.size())};
    d.y_row = row(ys);
    return d;
  }
  // Packs two values to a 32-bit word and returns the row's index in words, not values. An odd
  // count is rounded up: three values take (3 + 1) / 2 = 2 words, so the next row starts two words
  // later and the spare half stays zero.
  int32_t row(const std::vector<int16_t>& v) {
    const int32_t at = int32_t(words.size());
    words.resize(words.size() + (v.size() + 1) / 2, 0);
    std::memcpy(words.data() + at, v.data(), v.size() * 2);
    return at;
  }
  // The result points into the vector, so take it after the last row is added; a later resize may
  // move the words.
  gfx_rows rows() const { return gfx_rows{words.data(), words.size()}; }
};

int count_colour(const gdi_test::canvas& c, COLORREF colour, int y0 = 0, int y1 = -1) {
  const std::vector<uint32_t> px = c.pixels();
  int n = 0;
  // The width is derived from the fixed height: 4000 pixels / 40 = 100. A canvas of another height
  // would give wrong rows.
  const int w = int(px.size()) / 40;  // canvases here are 40 rows high
  for (size_t i = 0; i < px.size(); ++i) {
    const int y = int(i) / w;
    // The rows run from y0 up to but not including y1; a negative y1 means down to the bottom.
    if (y < y0 || (y1 >= 0 && y >= y1)) continue;
    const uint32_t p = px[i];
    // Canvas pixels hold red in bits 16 to 23, a COLORREF holds it in the lowest byte, so the
    // bytes are reordered before comparing.
    if (RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p)) == colour) ++n;
  }
  return n;
}

}  // namespace

TEST_F(gfx, the_thirty_first_context_is_refused_and_a_freed_slot_serves_again) {
  gdi_test::canvas canvas(8, 8);
  std::vector<gfx_context*> taken;
  for (int i = 0; i < GFX_POOL_SIZE; ++i) taken.push_back(open(canvas.dc()));
  for (gfx_context* c : taken) ASSERT_NE(c, nullptr);
  EXPECT_EQ(gfx_pool_in_use(), GFX_POOL_SIZE);
  EXPECT_EQ(gfx_pool_take(), nullptr);  // reported "DCC43327"; no slot in use is shared
  gfx_context* freed = taken[7];
  gfx_close(freed);
  // Both lists were filled in the same order, so index 7 is the same context; left here, it would
  // be closed a second time.
  open_.erase(open_.begin() + 7);
  EXPECT_EQ(open(canvas.dc()), freed);
}

TEST_F(gfx, a_new_context_asked_for_the_hollow_brush_fills_nothing) {
  gdi_test::canvas canvas(8, 8, RGB(192, 192, 192));
  gfx_context* c = open(canvas.dc());
  gfx_set_brush(c, -1);
  Rectangle(c->dc, 1, 1, 7, 7);
  // Rectangle covers pixels 1 to 6 each way: (4, 4) is inside and keeps the grey, (1, 4) is on the
  // outline, which the pen still draws.
  EXPECT_EQ(canvas.at(4, 4), RGB(192, 192, 192));
  EXPECT_EQ(canvas.at(1, 4), RGB(0, 0, 0));
}

TEST_F(gfx, centimetres_and_colour_modes) {
  // 2.54 cm is one inch, so the result is the horizontal resolution used without a context.
  EXPECT_EQ(gfx_cm_to_pixels(nullptr, 2.54, 1), 96);
  gdi_test::canvas canvas(8, 8);
  // The expected values read the option as bits: 1 is colour and 2 monochrome, 4 turns pen styles
  // on in colour, 8 turns them off in monochrome, and 0 behaves like 1.
  struct mode_case {
    uint8_t option;
    int colour, pen_style;
  } cases[] = {{1, 1, 0}, {1 | 4, 1, 1}, {2, 0, 1}, {2 | 8, 0, 0}, {0, 1, 0}};
  for (const mode_case& m : cases) {
    engine_settings.graphics_options[0] = m.option;
    gfx_context* c = open(canvas.dc());
    EXPECT_EQ(c->colour, m.colour) << int(m.option);
    EXPECT_EQ(c->pen_style, m.pen_style) << int(m.option);
  }
}

TEST_F(gfx, fonts_change_only_when_asked_for_another_and_text_measures_with_tabs) {
  gdi_test::canvas canvas(8, 8);
  gfx_context* c = open(canvas.dc());
  font_desc f{};
  f.size = 10;
  f.colour = 0;
  set_font_face(&f, "Arial");
  EXPECT_EQ(gfx_set_font(c, &f, nullptr, 0, -1, 0, nullptr), 1);
  // The same description again selects nothing new, which the 0 reports.
  EXPECT_EQ(gfx_set_font(c, &f, nullptr, 0, -1, 0, nullptr), 0);
  font_desc bigger{};
  bigger.size = 20;
  EXPECT_EQ(gfx_set_font(c, nullptr, &bigger, GFX_FONT_SIZE, -1, 0, nullptr), 1);
  EXPECT_EQ(c->font_desc_current.size, 20);
  EXPECT_GT(c->line_height, 20);
  const int a = gfx_text_width(c, "a");
  EXPECT_GT(a, 0);
  const int stop = c->ave_width * gfx_tab_width;
  // The tab carries the text to the first stop after the start at 10, whatever the width of the
  // "a" before it; the term a * 0 adds nothing.
  EXPECT_EQ(gfx_tabbed_text_end(c, 10, "a\tb", -1), 10 + stop + a * 0 + gfx_text_width(c, "b"));
  EXPECT_EQ(gfx_text_offset_at_x(c, "aaaa\nbbbbbbbb", a * 2), 2);
  EXPECT_EQ(gfx_text_offset_at_x(c, "aaaa\nbbbbbbbb", 10000), 4);  // the first line only
}

TEST_F(gfx, series_gaps_and_areas) {
  rows_block b;
  // Two points 2000 apart, then one 6000 further.
  const gfx_series_desc d = b.add({0, 2000, 8000}, {5000, 5000, 5000});
  // Values from 0 to 10000 span the plot, so the points lie at x 20, 20 and 80 in steps: 2000 is
  // pixel 20, 8000 pixel 80, and y 5000 row 20. A gap of 0 joins everything, 3000 breaks the step
  // of 6000 but not that of 2000, and -2 joins everything and in colour also fills below the line.
  struct gap_case {
    int16_t gap;
    bool colour;
    bool middle_drawn;  // between x 2000 and 8000
    bool area_below;
  } cases[] = {
      {0, true, true, false}, {3000, true, false, false}, {-2, true, true, true}, {-2, false, true, false}};
  for (const gap_case& g : cases) {
    gdi_test::canvas canvas(100, 40);
    engine_settings.graphics_options[0] = g.colour ? 1 : 2;
    gfx_context* c = open(canvas.dc());
    gfx_series s;
    s.context = c;
    s.rows = b.rows();
    s.desc = &d;
    s.plot = RECT{0, 0, 100, 40};
    s.gap = g.gap;
    gfx_series_line(s);
    const COLORREF ink = g.colour ? RGB(0, 0, 255) : RGB(0, 0, 0);
    SCOPED_TRACE(g.gap);
    EXPECT_EQ(canvas.at(10, 20), ink);
    EXPECT_EQ(canvas.at(50, 20) == ink, g.middle_drawn);
    EXPECT_EQ(canvas.at(50, 35) == ink, g.area_below);
  }
}

TEST_F(gfx, xy_rows_start_at_their_first_present_point_and_blocks_too_short_draw_nothing) {
  rows_block b;
  const gfx_series_desc d = b.add({0, 5000, 10000}, {0, 0, 0});
  // It must be added right after d's own rows, as the drawing finds it by position. Its first
  // value is missing, so the line begins at x 5000, pixel 50: pixel 10 stays white and pixel 70 is
  // red.
  b.row({GFX_MISSING, 5000, 5000});  // the first following row
  gdi_test::canvas canvas(100, 40);
  gfx_context* c = open(canvas.dc());
  gfx_series_lines_xy(c, b.rows(), RECT{0, 0, 100, 40}, d, 0, RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(10, 20), RGB(255, 255, 255));
  EXPECT_EQ(canvas.at(70, 20), RGB(255, 0, 0));
  // A descriptor that runs past the block reads nothing.
  gfx_series_desc beyond = d;
  // A row of 1000 values needs 500 words, while the block holds three rows of 2.
  beyond.count = 1000;
  gdi_test::canvas untouched(100, 40);
  gfx_context* c2 = open(untouched.dc());
  gfx_series s;
  s.context = c2;
  s.rows = b.rows();
  s.desc = &beyond;
  s.plot = RECT{0, 0, 100, 40};
  gfx_series_line(s);
  EXPECT_EQ(count_colour(untouched, RGB(255, 255, 255)), 100 * 40);
}

TEST_F(gfx, marker_types) {
  rows_block b;
  const gfx_series_desc d = b.add({5000, 12000}, {5000, 5000});  // the second lies outside the plot
  struct marker_case {
    int type;
    bool centre, edge;  // the centre pixel and the box's left edge at mid height
  } cases[] = {{0, true, true}, {1, false, true}, {3, false, true}, {4, true, true},
               {5, true, false}, {9, true, true}, {10, false, false}};
  for (const marker_case& m : cases) {
    gdi_test::canvas canvas(100, 40);
    gfx_context* c = open(canvas.dc());
    gfx_marker(c, b.rows(), nullptr, 1, 8, m.type, RECT{0, 0, 100, 40}, d);  // series 1: red, size 10
    SCOPED_TRACE(m.type);
    EXPECT_EQ(canvas.at(50, 20) == RGB(255, 0, 0), m.centre);
    EXPECT_EQ(canvas.at(45, 20) == RGB(255, 0, 0), m.edge);
    // The count tells a hollow marker, whose centre is also unpainted, from type 10, which paints
    // no red at all.
    EXPECT_EQ(count_colour(canvas, RGB(255, 0, 0)) > 0, m.type != 10);
  }
}

TEST_F(gfx, fills_and_lines_in_monochrome_are_black_or_patterned) {
  engine_settings.graphics_options[0] = 2;
  gdi_test::canvas canvas(100, 40);
  gfx_context* c = open(canvas.dc());
  gfx_line(c, RGB(255, 0, 0), 1, 0, 5, 99, 5);
  EXPECT_EQ(canvas.at(50, 5), RGB(0, 0, 0));
  gfx_fill_rect(c, 1, 10, 10, 50, 38);
  // Rows 11 to 36 leave out the line drawn at row 5 and the top and bottom edges of the filled
  // box.
  const int black = count_colour(canvas, RGB(0, 0, 0), 11, 37);
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 38 * 26);  // a pattern, not a solid fill
  gfx_marker_dotted_line(c, nullptr, 0, 2, 0, 10, 20, 60, 30);  // not horizontal: refused
}

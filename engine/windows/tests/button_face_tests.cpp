// Button faces on small memory bitmaps: frames, swatches, captions cut to
// the button, and the toolbar look with its rounded backgrounds.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings_icons.h"
#include "engine/windows/lang_bitmaps.h"
#include "engine/windows/sketch_resources.h"
#include "engine/windows/tooltip.h"
#include "engine/windows/window_classes.h"
#include "tests/support/golden_image.h"

namespace {

// The inked_columns helper treats FACE, WHITE, BLACK and SHADOW as blank. RED is left out of that
// set, so a test may use it as content.
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF FACE = RGB(212, 208, 200);
constexpr COLORREF SHADOW = RGB(128, 128, 128);
constexpr COLORREF RED = RGB(255, 0, 0);

// Each test draws into a white 120 by 60 memory bitmap and reads single pixels back. The bitmap
// belongs to one test, but engine_icon_settings is global: SetUp keeps a copy, so a test may
// change it freely, provided it calls compute_icon_metrics afterwards.
class face_canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    load_system_colours();
    saved_icons = engine_icon_settings;
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);  // a memory context alone would give a monochrome bitmap
    bitmap = CreateCompatibleBitmap(screen, 120, 60);
    ReleaseDC(nullptr, screen);
    // The context's first bitmap is kept because GDI cannot delete a bitmap that is still
    // selected. TearDown puts it back before it deletes the canvas.
    old_bitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 120, 60};
    // White differs from FACE, so a pixel the button did not touch can be told from one it filled.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    engine_icon_settings = saved_icons;
    // The metrics follow from the settings, so they are computed again once the saved settings are
    // back; otherwise the next test would start with sizes from this one.
    compute_icon_metrics();
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    scratch_release_forced();
  }
  // GetPixel answers 0xFFFFFFFF for a point outside the bitmap, and the mask turns that into
  // WHITE. Keep coordinates within 0 to 119 and 0 to 59, or a check for WHITE passes without
  // looking at anything.
  COLORREF at(int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }
  // Columns holding a pixel of neither the face nor the frame colours.
  std::vector<int> inked_columns(int top, int bottom) {
    // Columns come out in rising order and at most once each, because the inner loop stops at the
    // first hit. That lets callers take front() as the left edge of the ink and back() as the
    // right edge. A column whose pixels are purely black does not count; a caption is found by its
    // other shades.
    std::vector<int> columns;
    for (int x = 0; x < 120; ++x)
      for (int y = top; y < bottom; ++y) {
        COLORREF c = at(x, y);
        if (c != FACE && c != WHITE && c != BLACK && c != SHADOW) {
          columns.push_back(x);
          break;
        }
      }
    return columns;
  }
  HDC dc{};
  HBITMAP bitmap{};
  HGDIOBJ old_bitmap{};
  icon_settings saved_icons{};
};

// State 0 is raised, 1 pressed and -1 without a frame. The button starts at 10, 10 and measures 30
// by 20, so its last column is 10 + 30 - 1 = 39 and its last row 29. The inner frame lies one
// pixel further in, at 11 and 38, and columns 9 and 40 must keep the white canvas.
TEST_F(face_canvas, frames_are_lit_from_the_top_left_and_pressed_the_other_way) {
  struct frame_case {
    const char* name;
    int state;
    COLORREF left, top, right, bottom, inner_left, inner_right;
  };
  const std::vector<frame_case> cases = {
      {"raised", 0, WHITE, WHITE, BLACK, BLACK, FACE, SHADOW},
      {"pressed", 1, BLACK, BLACK, WHITE, WHITE, SHADOW, FACE},
      {"no frame", -1, FACE, FACE, FACE, FACE, FACE, FACE},
  };
  for (const frame_case& c : cases) {
    SCOPED_TRACE(c.name);
    button_face face{};
    face.paint_mode = 2;
    draw_button_face(dc, 10, 10, 30, 20, c.state, &face, 0);
    EXPECT_EQ(at(10, 20), c.left);
    EXPECT_EQ(at(25, 10), c.top);
    EXPECT_EQ(at(39, 20), c.right);
    EXPECT_EQ(at(25, 29), c.bottom);
    EXPECT_EQ(at(11, 20), c.inner_left);
    EXPECT_EQ(at(38, 20), c.inner_right);
    EXPECT_EQ(at(9, 20), WHITE) << "nothing outside the button";
    EXPECT_EQ(at(40, 20), WHITE);
  }
}

TEST_F(face_canvas, a_swatch_fills_the_inside_one_pixel_deeper_when_pressed) {
  button_face face{};
  face.paint_mode = 2;
  face.content_kind = 6;
  face.colour_or_source = RED;
  // Raised, the 20 by 12 button has a one-pixel frame, so the swatch runs from 1, 1 to 18, 10.
  draw_button_face(dc, 0, 0, 20, 12, 0, &face, 0);
  EXPECT_EQ(at(1, 1), RED);
  EXPECT_EQ(at(18, 10), RED);
  EXPECT_EQ(at(19, 5), BLACK);
  // Pressed, the swatch loses one more pixel on every side. With the button at x 30 it runs from
  // 32, 2 to 47, 9, leaving the shadow at 31 and the face colour at 48 as the inner frame.
  draw_button_face(dc, 30, 0, 20, 12, 1, &face, 0);
  EXPECT_EQ(at(31, 1), SHADOW);
  EXPECT_EQ(at(32, 2), RED);
  EXPECT_EQ(at(47, 9), RED);
  EXPECT_EQ(at(48, 10), FACE);
}

TEST_F(face_canvas, a_caption_wider_than_the_button_is_cut_to_fit) {
  button_face face{};
  face.paint_mode = 2;
  face.content_kind = 1;
  face.caption = "A caption far too wide for the button";
  draw_button_face(dc, 0, 0, 40, 20, 0, &face, 0);
  // Rows 0 and 19 hold the frame and are left out. In a button 40 wide the frame takes columns 0
  // and 39, so the ink has to stay within 1 to 38.
  std::vector<int> columns = inked_columns(1, 19);
  ASSERT_FALSE(columns.empty());
  EXPECT_GE(columns.front(), 1);
  EXPECT_LE(columns.back(), 38);
}

// The limits are ranges because the width of the letters depends on the font. For the
// right-aligned case the text ends at 100 - 2 = 98, so its last inked column is at most 97. The
// centred case has to straddle column 50.
TEST_F(face_canvas, captions_align_left_right_and_centre) {
  struct align_case {
    const char* name;
    uint8_t kind;
    int first_min, first_max, last_min, last_max;
  };
  // A 100-pixel button at x 0 with the caption "ab".
  const std::vector<align_case> cases = {
      {"left from x 2", 2, 2, 4, 5, 20},
      {"right ending 2 before the width", 3, 70, 95, 95, 97},
      {"centred", 1, 40, 50, 50, 60},
  };
  for (const align_case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT all{0, 0, 120, 60};
    // The cases share one spot on the canvas, so it is wiped first and ink from the case before
    // cannot be counted.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    button_face face{};
    face.paint_mode = 2;
    face.content_kind = c.kind;
    face.caption = "ab";
    draw_button_face(dc, 0, 0, 100, 20, -1, &face, 0);
    std::vector<int> columns = inked_columns(0, 20);
    ASSERT_FALSE(columns.empty());
    EXPECT_GE(columns.front(), c.first_min);
    EXPECT_LE(columns.front(), c.first_max);
    EXPECT_GE(columns.back(), c.last_min);
    EXPECT_LE(columns.back(), c.last_max);
  }
}

TEST_F(face_canvas, a_bitmap_face_copies_from_the_source_inset_by_the_margins) {
  HDC source = CreateCompatibleDC(dc);
  // The bitmap is made to match dc, which already holds a colour bitmap. A fresh memory context
  // such as source would give a monochrome one.
  HBITMAP picture = CreateCompatibleBitmap(dc, 8, 8);
  HGDIOBJ old = SelectObject(source, picture);
  RECT all{0, 0, 8, 8};
  HBRUSH red = CreateSolidBrush(RED);
  FillRect(source, &all, red);
  DeleteObject(red);
  // A bitmap can be selected into one context at a time. The picture has to leave source before
  // the face selects it into the context it makes itself.
  SelectObject(source, old);
  DeleteDC(source);

  button_face face{};
  face.paint_mode = 3;  // the face makes its own memory context
  face.content_kind = 5;
  face.bitmap = picture;
  face.margin_x = 3;
  face.margin_y = 2;
  // With margins 3 and 2 the 12 by 10 button leaves 12 - 6 = 6 columns and 10 - 4 = 6 rows for the
  // picture: x 3 to 8 and y 2 to 7. Columns 2 and 9 next to it show the face.
  draw_button_face(dc, 0, 0, 12, 10, 0, &face, 0);
  EXPECT_EQ(at(2, 5), FACE);
  EXPECT_EQ(at(3, 2), RED);
  EXPECT_EQ(at(8, 7), RED);
  EXPECT_EQ(at(9, 5), FACE);
  EXPECT_EQ(face.memory_dc, nullptr) << "the context made for the drawing is gone";
  DeleteObject(picture);
}

TEST_F(face_canvas, a_language_file_bitmap_on_a_button_matches_its_golden) {
  ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
  HBITMAP picture = lang_bitmap_load(28);
  ASSERT_TRUE(picture);
  BITMAP size{};
  GetObjectW(picture, sizeof size, &size);
  button_face face{};
  face.paint_mode = 3;
  face.content_kind = 5;
  face.bitmap = picture;
  face.margin_x = 4;
  face.margin_y = 4;
  // Up and pressed, side by side.
  draw_button_face(dc, 2, 2, size.bmWidth + 8, size.bmHeight + 8, 0, &face, 0);
  // The first button ends at bmWidth + 10, so this one starts after a gap of four pixels. Both fit
  // on the canvas only while the picture is at most 49 wide and 50 high.
  draw_button_face(dc, size.bmWidth + 14, 2, size.bmWidth + 8, size.bmHeight + 8, 1, &face, 0);
  DeleteObject(picture);
  // The canvas is taken out of dc so that the comparison can select or read it, then selected
  // again, because TearDown expects to find it there.
  SelectObject(dc, old_bitmap);
  EXPECT_TRUE(delvo_test::matches_golden(bitmap, "button_face_language_bitmap"));
  old_bitmap = SelectObject(dc, bitmap);
  lang_file_load(1, nullptr);
}

TEST_F(face_canvas, toolbar_buttons_have_rounded_backgrounds_by_state) {
  engine_icon_settings.old_icons = 0;
  engine_icon_settings.size_code = 0;
  compute_icon_metrics();
  struct tool_case {
    const char* name;
    int state;
    int type;
    COLORREF outline, fill;
  };
  // State 0 depends on the type: type 1 gets the chosen background, while type 4 gets none and
  // stays FACE. The outline is read at the middle of the left and top edges, away from the rounded
  // corners.
  const std::vector<tool_case> cases = {
      {"hot or pressed", 1, 1, RGB(76, 94, 121), RGB(216, 228, 242)},
      {"chosen", 0, 1, RGB(138, 101, 18), RGB(250, 225, 137)},
      {"no frame", -1, 1, FACE, FACE},
      {"type 4 raised", 0, 4, FACE, FACE},
  };
  for (const tool_case& c : cases) {
    SCOPED_TRACE(c.name);
    button_face face{};
    face.paint_mode = 1;
    draw_button_face(dc, 0, 0, 40, 30, c.state, &face, c.type);
    EXPECT_EQ(at(0, 15), c.outline);
    EXPECT_EQ(at(20, 0), c.outline);
    EXPECT_EQ(at(2, 15), c.fill);
    EXPECT_NE(at(20, 15), c.fill) << "an icon in the middle";
  }
}

TEST_F(face_canvas, old_icons_draw_the_classic_face) {
  engine_icon_settings.old_icons = 1;
  compute_icon_metrics();
  button_face face{};
  face.paint_mode = 2;
  // A return of 0 says that no toolbar look was drawn. For the same settings draw_button_face then
  // shows the classic frame, which the pixel checks below confirm.
  EXPECT_EQ(draw_tool_button_icon(dc, 0, 0, 40, 30, 1, &face, 2), 0);
  draw_button_face(dc, 0, 0, 40, 30, 0, &face, 2);
  EXPECT_EQ(at(0, 15), WHITE);
  EXPECT_EQ(at(39, 15), BLACK);
  EXPECT_EQ(at(20, 15), FACE);
}

TEST_F(face_canvas, captioned_tools_write_under_the_icon) {
  engine_icon_settings.old_icons = 0;
  engine_icon_settings.labels = 1;
  engine_icon_settings.size_code = 0;
  compute_icon_metrics();
  button_face face{};
  face.caption = "Tool";
  // State -1 draws no background, so the ground stays FACE and any other colour below the icon
  // must come from the caption. The scan starts one row below the icon's bottom edge and stops at
  // the first such pixel.
  draw_tool_button_icon(dc, 0, 0, 60, 50, -1, &face, 2);
  int icon_bottom = 3 + engine_icon_metrics.icon_size;
  bool under = false;
  for (int y = icon_bottom + 1; y < 50 && !under; ++y)
    for (int x = 0; x < 60 && !under; ++x) under = at(x, y) != FACE;
  EXPECT_TRUE(under);
}

// Which picture a toolbar button shows, by type: pixels of one button
// drawn by each way of naming the same icon are the same, and a button the
// tables hold no icon for keeps the classic face.
TEST_F(face_canvas, toolbar_icons_are_named_by_type_and_index) {
  engine_icon_settings.old_icons = 0;
  engine_icon_settings.labels = 0;
  engine_icon_settings.size_code = 0;
  compute_icon_metrics();
  // Returns the 24 by 24 pixels row by row and hands back the drawing's result through drawn. The
  // canvas is wiped first, so two calls can be compared without traces of an earlier one.
  auto pixels_of = [&](int type, uint32_t word, int* drawn) {
    RECT all{0, 0, 120, 60};
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    button_face face{};
    face.paint_mode = 1;
    face.colour_or_source = word;
    *drawn = draw_tool_button_icon(dc, 0, 0, 24, 24, 1, &face, type);
    std::vector<COLORREF> out;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) out.push_back(at(x, y));
    return out;
  };
  // Each case pairs two ways to name one icon. Word 37 of type 1 equals word 2 of type 2; index 1
  // with variant 1 in the upper 16 bits equals word 2 of type 5; word 6 of type 4 wraps to 6 - 4 =
  // 2.
  struct naming_case {
    const char* name;
    int type;
    uint32_t word;
    int same_type;  // ... draws as this type
    uint32_t same_word;  // ... with this word
  } cases[] = {
      {"a strip position", 1, 2 * 16 + 5, 2, 2},
      {"an index and a variant", 3, 1 | (1u << 16), 5, 2},
      {"the fixed table wraps at four", 4, 6, 4, 2},
      {"a variant's own type", 6, 3, 2, 3},
  };
  for (const naming_case& c : cases) {
    SCOPED_TRACE(c.name);
    int drawn = 0, drawn_too = 0;
    const std::vector<COLORREF> a = pixels_of(c.type, c.word, &drawn);
    const std::vector<COLORREF> b = pixels_of(c.same_type, c.same_word, &drawn_too);
    // Both drawings must report an icon; two buttons without one could also have equal pixels and
    // would prove nothing.
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(drawn_too, 1);
    EXPECT_TRUE(a == b);
  }
  // Different tools look different.
  int drawn = 0;
  // Guards the comparisons above: if every word drew the same picture, they would pass as well.
  EXPECT_FALSE(pixels_of(2, 0, &drawn) == pixels_of(2, 1, &drawn));
  EXPECT_FALSE(pixels_of(4, 0, &drawn) == pixels_of(4, 1, &drawn));
  // Past the table: no icon, so the caller draws the classic face.
  EXPECT_EQ(pixels_of(2, 16, &drawn), pixels_of(2, 16, &drawn));
  EXPECT_EQ(drawn, 0);
  button_face face{};
  face.paint_mode = 2;
  face.colour_or_source = 16;
  draw_button_face(dc, 0, 0, 40, 30, 0, &face, 2);
  EXPECT_EQ(at(0, 15), WHITE);
  EXPECT_EQ(at(39, 15), BLACK);
  EXPECT_EQ(at(20, 15), FACE);
}

// Every toolbar icon as its button draws it, raised and hot, at the
// smallest and a larger icon size.
TEST_F(face_canvas, the_toolbar_icons_match_their_golden) {
  engine_icon_settings.old_icons = 0;
  engine_icon_settings.labels = 0;
  for (int code : {0, 2}) {
    engine_icon_settings.size_code = code;
    compute_icon_metrics();
    free_sketch_resources();  // the icons load at the size now set
    const int cell = engine_icon_metrics.icon_size + 6;
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, cell * 10, cell * 4);
    ReleaseDC(nullptr, screen);
    HDC target = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(target, strip);
    RECT all{0, 0, cell * 10, cell * 4};
    FillRect(target, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Twenty icons fill ten columns, with a raised row and a hot row for each ten. Icon 13 when
    // hot lands in column 3, row 13 / 10 * 2 + 1 = 3. The first sixteen are words of type 2; the
    // last four use types 7 to 10, so 17 has type 8.
    for (int i = 0; i < 20; ++i) {
      button_face face{};
      face.paint_mode = 1;
      face.colour_or_source = uint32_t(i);
      const int type = i < 16 ? 2 : 7 + (i - 16);
      for (int state : {0, 1})
        EXPECT_EQ(draw_tool_button_icon(target, (i % 10) * cell, (i / 10 * 2 + state) * cell, cell, cell, state, &face, type), 1)
            << i;
    }
    SelectObject(target, old);
    DeleteDC(target);
    EXPECT_TRUE(delvo_test::matches_golden(strip, "tool_icons_" + std::to_string(code)));
    DeleteObject(strip);
  }
  // Drops the icons loaded at the last size, so that a later test loads them at its own.
  free_sketch_resources();
}

}  // namespace

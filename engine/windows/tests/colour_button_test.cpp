// The colour button and its palette under injected mouse input: a click on
// a cell becomes the button's colour and the parent hears of it, "none" only
// under flag 4, a release outside the cells keeps the colour, and the popup's
// place near the screen's edges.
#include <gtest/gtest.h>

#include "engine/foundation/lang_file.h"
#include "engine/windows/colour_button.h"
#include "engine/windows/window_classes.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/metrics.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"

namespace {

class ColourButton : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    ASSERT_EQ(register_window_classes(), 1);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    parent_ = window_test::make("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{100, 100, 400, 300});
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    window_test::fixture::TearDown();
    unregister_window_classes();
    lang_file_load(1, nullptr);
  }
  HWND button(COLORREF colour, uint16_t flags) {
    HWND b = CreateWindowExW(0, u"Trevik_colorbutton", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, parent_,
                             reinterpret_cast<HMENU>(intptr_t(77)), nullptr, nullptr);
    window_test::names()[b] = "button";
    SendMessageW(b, CBM_SET_COLOUR, flags, LPARAM(colour));
    return b;
  }
  // The palette answers with a press at `down` and a release at `up`
  // (client points of the popup).
  static void palette_answers(POINT down, POINT up) {
    plat_responder_add(delvo_test::rule("colour palette", {delvo_test::run([=](HWND popup) {
                                          POINT d = down, u = up;
                                          ClientToScreen(popup, &d);
                                          ClientToScreen(popup, &u);
                                          plat_inject_mouse_button(plat_mouse_button::left, true, d);
                                          pump_until_idle();
                                          plat_inject_mouse_move(u);
                                          plat_inject_mouse_button(plat_mouse_button::left, false, u);
                                          pump_until_idle();
                                        })}));
  }
  static POINT cell_centre(int cell) { return POINT{2 + (cell % 8) * 20 + 9, 2 + (cell / 8) * 14 + 6}; }
  static void click(HWND b) {
    POINT at{20, 10};
    ClientToScreen(b, &at);
    plat_inject_click(at);
    pump_until_idle();
  }
  HWND parent_ = nullptr;
};

TEST_F(ColourButton, AClickedCellBecomesTheColourAndTheParentHears) {
  HWND b = button(0x0000FF, 0);
  palette_answers(cell_centre(9), cell_centre(9));
  window_test::clear();
  click(b);
  EXPECT_EQ(COLORREF(SendMessageW(b, CBM_GET_COLOUR, 0, 0)), 0x004080u);
  bool told = false;
  for (const auto& e : window_test::log())
    told |= e.hwnd == parent_ && e.message == WM_COMMAND && LOWORD(e.wparam) == 77;
  EXPECT_TRUE(told);
  ASSERT_EQ(plat_responder_log().size(), 1u);
  EXPECT_EQ(plat_responder_log()[0].kind, "colour palette");
  // The popup is gone and the button is raised again.
  EXPECT_EQ(GetWindowWord(b, 4) & COLOUR_PRESSED, 0);
}

TEST_F(ColourButton, NoneOnlyUnderFlagFourAndAReleaseOutsideKeepsTheColour) {
  struct pick_case {
    uint16_t flags;
    COLORREF start;
    POINT down, up;
    int expected;  // -2 nothing picked
  } cases[] = {
      {COLOUR_NONE_ALLOWED, COLORREF_NONE, cell_centre(0), cell_centre(0), -1},
      {0, 0x00FF00, cell_centre(0), cell_centre(0), 0},
      {0, 0x00FF00, cell_centre(5), POINT{150, 110}, -2},   // dragged off the cell
      {0, 0x00FF00, POINT{21, 8}, POINT{21, 8}, -2},          // between cells
      {0, 0x00FF00, cell_centre(63), cell_centre(63), 0xC0C0C0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.down.x << "," << c.down.y);
    plat_responder_clear_rules();
    palette_answers(c.down, c.up);
    EXPECT_EQ(colour_palette_popup(nullptr, 200, 200, 20, 0, c.flags, c.start), c.expected) << c.down.x;
  }
  // Through the button: the colour stays.
  HWND b = button(0x00FF00, 0);
  plat_responder_clear_rules();
  palette_answers(cell_centre(5), POINT{150, 110});
  click(b);
  EXPECT_EQ(COLORREF(SendMessageW(b, CBM_GET_COLOUR, 0, 0)), 0x00FF00u);
  // Unanswered, the popup ends with nothing.
  plat_responder_clear_rules();
  EXPECT_EQ(colour_palette_popup(nullptr, 0, 0, 20, 0, 0, 0), -2);
}

// The palette as shown: 64 cells, "-" for none under flag 4, the current
// colour's cell pressed.
TEST_F(ColourButton, ThePaletteLooksAsItsGoldenImage) {
  cairo_surface_t* image = nullptr;
  plat_responder_add(delvo_test::rule("colour palette", {delvo_test::run([&](HWND popup) {
                                        UpdateWindow(popup);
                                        image = plat_window_image(popup);
                                        POINT away{-30, -30};  // outside the popup
                                        ClientToScreen(popup, &away);
                                        plat_inject_mouse_button(plat_mouse_button::left, true, away);
                                        plat_inject_mouse_button(plat_mouse_button::left, false, away);
                                        pump_until_idle();
                                      })}));
  // The release ends the popup on the current (pressed) cell.
  EXPECT_EQ(colour_palette_popup(nullptr, 200, 200, 20, 0, COLOUR_NONE_ALLOWED, 0x0080FF), 0x0080FF);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(image, "colour_palette"));
  cairo_surface_destroy(image);
}

TEST_F(ColourButton, ThePopupStaysOnTheScreen) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  struct place_case {
    int x, y, height;
    bool above;
    POINT expected;
  } cases[] = {
      {100, 100, 20, false, {100, 120}},
      {100, 100, 20, true, {100, 100 - PALETTE_HEIGHT}},
      {w - 30, h - 25, 20, false, {w - PALETTE_WIDTH, h - 25 - PALETTE_HEIGHT}},
  };
  for (const auto& c : cases) {
    POINT p = palette_position(c.x, c.y, c.height, c.above);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
  EXPECT_EQ(palette_cell_at(2, 2), 0);
  EXPECT_EQ(palette_cell_at(21, 2), -1);  // in the gap after cell 0
  EXPECT_EQ(palette_cell_at(22, 16), 9);
  EXPECT_EQ(palette_colour(27), 0x62A040u);
}

}  // namespace

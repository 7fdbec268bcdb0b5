// The look of every kind of button in its states, against a golden image.
#include "platform/controls/button/tests/button_fixture.h"
#include "platform/tests/window_pixels.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

namespace {

// Draws real button windows and judges them by their pixels. One test compares a whole sheet of
// buttons with a stored image; the others read pixels back to check that a new font, a new caption
// or a change of the enabled state leaves nothing stale behind. They all pump the message queue
// before looking, since painting is deferred until then.
class ButtonGolden : public window_test::fixture {
 protected:
  delvo_test::scoped_manual_clock clock;
};

// All buttons share one parent and one image, so a change in any item's look or place changes the
// golden image for the whole sheet.
TEST_F(ButtonGolden, EveryKindAndState) {
  window_test::register_class(u"FaceWnd", 0, 0, make_handle<HBRUSH>(COLOR_BTNFACE + 1));
  HWND top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 440, 300}, nullptr, 0, 0, u"FaceWnd");
  ASSERT_NE(top, nullptr);
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  enum extra { none, checked, indeterminate, pushed, disabled, focused, icon };
  struct item {
    DWORD style;
    const char16_t* text;
    RECT r;
    // Each item has room for one state only; a button that needs two gets the second by hand
    // inside the loop.
    extra state;
  };
  const item items[] = {
      // Push buttons.
      {BS_DEFPUSHBUTTON, u"&Default", {10, 10, 85, 33}, none},
      {BS_PUSHBUTTON, u"Plain", {95, 10, 170, 33}, none},
      {BS_PUSHBUTTON, u"Pushed", {180, 10, 255, 33}, pushed},
      {BS_PUSHBUTTON, u"Disabled", {265, 10, 340, 33}, disabled},
      {BS_PUSHBUTTON, u"Focused", {350, 10, 425, 33}, focused},
      // Check boxes.
      {BS_AUTOCHECKBOX, u"Unchecked", {10, 45, 110, 61}, none},
      {BS_AUTOCHECKBOX, u"&Checked", {115, 45, 215, 61}, checked},
      {BS_AUTO3STATE, u"Third state", {220, 45, 320, 61}, indeterminate},
      {BS_AUTOCHECKBOX, u"Held down", {325, 45, 425, 61}, pushed},
      {BS_AUTOCHECKBOX, u"Disabled", {10, 70, 110, 86}, disabled},
      {BS_AUTOCHECKBOX, u"Disabled on", {115, 70, 215, 86}, checked},
      {BS_AUTOCHECKBOX | BS_LEFTTEXT, u"Text left", {220, 70, 320, 86}, checked},
      {BS_AUTOCHECKBOX | BS_PUSHLIKE, u"Push-like", {325, 67, 425, 90}, checked},
      // A group of radio buttons.
      {BS_GROUPBOX, u"&Group", {10, 100, 215, 200}, none},
      {BS_AUTORADIOBUTTON | WS_GROUP, u"Radio on", {20, 120, 200, 136}, checked},
      {BS_AUTORADIOBUTTON, u"Radio off", {20, 140, 200, 156}, none},
      {BS_AUTORADIOBUTTON, u"Radio disabled", {20, 160, 200, 176}, disabled},
      {BS_AUTORADIOBUTTON, u"Radio held", {20, 178, 200, 194}, pushed},
      // Layout bits, and an icon.
      {BS_PUSHBUTTON | BS_MULTILINE, u"A long caption that wraps", {225, 105, 325, 150}, none},
      {BS_PUSHBUTTON | BS_LEFT | BS_TOP, u"Top left", {335, 105, 425, 150}, none},
      {BS_PUSHBUTTON | BS_ICON, u"", {225, 160, 275, 210}, icon},
      {BS_GROUPBOX | BS_CENTER, u"Centred", {285, 160, 425, 210}, none},
      {BS_AUTOCHECKBOX | BS_RIGHT | BS_MULTILINE, u"Right aligned over two lines", {10, 215, 150, 250}, none},
      {BS_GROUPBOX, u"Disabled group", {160, 215, 425, 285}, disabled},
  };
  HWND focus = nullptr;
  int id = 100;
  for (const item& it : items) {
    HWND b = CreateWindowExW(0, u"Button", it.text, WS_CHILD | WS_VISIBLE | it.style, it.r.left, it.r.top,
                             it.r.right - it.r.left, it.r.bottom - it.r.top, top,
                             reinterpret_cast<HMENU>(intptr_t(id++)), nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    // FALSE asks for no repaint: the first paint happens in the pump after the loop, when the font
    // is already set.
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    switch (it.state) {
      case checked: SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0); break;
      case indeterminate: SendMessageW(b, BM_SETCHECK, BST_INDETERMINATE, 0); break;
      // BM_SETSTATE holds the pushed look without a mouse press, so no capture is involved and
      // several buttons can look pushed together.
      case pushed: SendMessageW(b, BM_SETSTATE, TRUE, 0); break;
      case disabled: EnableWindow(b, FALSE); break;
      // Only remembered here, as a single window can hold the focus; were two items marked
      // focused, the last would win.
      case focused: focus = b; break;
      case icon: SendMessageW(b, BM_SETIMAGE, IMAGE_ICON, LPARAM(handle_id(LoadIconW(nullptr, IDI_APPLICATION)))); break;
      case none: break;
    }
    // This button is both checked and disabled, and is found by its caption. Changing that caption
    // in the table would leave the button enabled without any error here.
    if (it.state == checked && std::u16string_view(it.text) == u"Disabled on") EnableWindow(b, FALSE);
  }
  SetFocus(focus);
  pump_until_idle();
  EXPECT_TRUE(delvo_test::matches_golden(plat_window_surface(top, nullptr), "button_kinds_and_states"));
}

}  // namespace

namespace {

// How far right the text of a button reaches: its last column with dark pixels.
int text_extent(HWND b) {
  RECT r{};
  GetClientRect(b, &r);
  HDC dc = GetDC(b);
  int last = -1;
  // The scan starts at 16 to pass over the check mark. Columns are visited from left to right, so
  // the last dark pixel found is the rightmost one; without any, the result stays -1.
  for (int x = 16; x < r.right; ++x)
    for (int y = 0; y < r.bottom; ++y)
      if (GetRValue(GetPixel(dc, x, y)) < 100) last = x;
  ReleaseDC(b, dc);
  return last;
}

TEST_F(ButtonGolden, TextIsDrawnInTheFontSet) {
  HWND top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100});
  // A negative height asks for the height of the characters rather than that of the whole line
  // cell.
  HFONT small = CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HFONT large = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  struct font_case {
    const char* what;
    HFONT font;
    BOOL redraw;
  };
  // Going back to the small font is the case that matters for erasing: any remains of the wider
  // large text would push the measured extent to the right.
  const font_case cases[] = {{"small", small, TRUE}, {"large", large, TRUE}, {"small again", small, TRUE}};
  HWND b = CreateWindowExW(0, u"Button", u"Some text", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 280, 40, top,
                           nullptr, nullptr, nullptr);
  std::vector<int> extents;
  for (const font_case& c : cases) {
    SCOPED_TRACE(c.what);
    // With TRUE the button has to repaint by itself; the test never invalidates it.
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), c.redraw);
    pump_until_idle();
    extents.push_back(text_extent(b));
  }
  // Measured widths: the text in each font, after the 16 pixels of the mark.
  HDC dc = GetDC(b);
  SIZE s{}, l{};
  SelectObject(dc, small);
  GetTextExtentPoint32W(dc, u"Some text", 9, &s);
  SelectObject(dc, large);
  GetTextExtentPoint32W(dc, u"Some text", 9, &l);
  ReleaseDC(b, dc);
  // The last dark column is an index and glyphs may have blank edges, hence the tolerance of 2. A
  // text 50 wide is expected at 66, and 64 to 68 pass.
  EXPECT_NEAR(extents[0], 16 + s.cx, 2);
  EXPECT_NEAR(extents[1], 16 + l.cx, 2);
  EXPECT_EQ(extents[2], extents[0]) << "a new font repaints the whole button";
  // The button goes before the fonts because it still uses the small one; WM_SETFONT hands over no
  // ownership.
  DestroyWindow(b);
  DeleteObject(small);
  DeleteObject(large);
}

}  // namespace

namespace {

// The area is in client coordinates with right and bottom left out. Only the red channel is
// compared, and both loops stop at the first dark pixel.
bool has_dark_pixels(HWND b, RECT area) {
  HDC dc = GetDC(b);
  bool dark = false;
  for (int y = area.top; y < area.bottom && !dark; ++y)
    for (int x = area.left; x < area.right && !dark; ++x) dark = GetRValue(GetPixel(dc, x, y)) < 100;
  ReleaseDC(b, dc);
  return dark;
}

// New text repaints the button, and a shorter text leaves nothing of the
// old one behind (a group box has its parent repaint under the caption).
TEST_F(ButtonGolden, NewTextReplacesTheOld) {
  window_test::register_class(u"FaceWnd", 0, 0, make_handle<HBRUSH>(COLOR_BTNFACE + 1));
  HWND top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0, 0, u"FaceWnd");
  struct text_case {
    const char* what;
    DWORD style;
    int height;
    RECT old_text_area;  // where only the long text had pixels
  };
  // The areas begin at x = 40, beyond the reach of the short text "X". For the push button they
  // also leave out three rows at the top and bottom: of 24 rows, 3 to 20 are searched, which keeps
  // the edges out of the result.
  const text_case cases[] = {
      {"group box", BS_GROUPBOX, 120, {40, 0, 200, 6}},
      {"check box", BS_AUTOCHECKBOX, 24, {40, 0, 200, 24}},
      {"push button", BS_PUSHBUTTON | BS_LEFT, 24, {40, 3, 200, 21}},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = CreateWindowExW(0, u"Button", u"A rather long caption here", WS_CHILD | WS_VISIBLE | c.style, 10, 10,
                             250, c.height, top, nullptr, nullptr, nullptr);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    pump_until_idle();
    // Without this check the later one would prove nothing, since an area that never held text
    // also has no dark pixels.
    EXPECT_TRUE(has_dark_pixels(b, c.old_text_area)) << "the long text is drawn";
    SetWindowTextW(b, u"X");
    pump_until_idle();
    EXPECT_FALSE(has_dark_pixels(b, c.old_text_area)) << "the long text is gone";
    DestroyWindow(b);
    // Pumped once more so that the parent repaints the spot before the next case puts its button
    // there.
    pump_until_idle();
  }
}

}  // namespace

namespace {

// A group box greyed and then enabled again looks, on a display, as the
// same box freshly painted: the greyed caption's raised shadow (a pixel
// below and right of each letter, under the strip the box fills beneath
// its caption where a letter reaches down) is gone, wherever the caption
// stands.
TEST_F(ButtonGolden, AGroupBoxGreyedAndEnabledAgainLooksAsAFreshPaint) {
  window_test::register_class(u"FaceWnd", 0, 0, make_handle<HBRUSH>(COLOR_BTNFACE + 1));
  HWND top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 120}, nullptr, 0, 0, u"FaceWnd");
  struct caption_case {
    const char* what;
    DWORD align;
    const char16_t* text;
  };
  // The same text stands in three places, so a repaint that covers only a caption at the left
  // would fail the other two cases.
  const caption_case cases[] = {
      {"on the left", 0, u"Shipping &going"},
      {"centred", BS_CENTER, u"Shipping &going"},
      {"on the right", BS_RIGHT, u"Shipping &going"},
  };
  for (const caption_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND box = CreateWindowExW(0, u"Button", c.text, WS_CHILD | WS_VISIBLE | BS_GROUPBOX | c.align, 10, 10, 220, 90,
                               top, nullptr, nullptr, nullptr);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    pump_until_idle();
    // The order matters: greying draws the shadow, and enabling must then remove it.
    for (BOOL enable : {FALSE, TRUE}) {
      SCOPED_TRACE(enable ? "enabled again" : "greyed");
      EnableWindow(box, enable);
      pump_until_idle();
      // The comparison takes in the parent and not just the box, and it has to hold after both
      // steps.
      EXPECT_EQ(unlike_a_full_paint(top), 0);
    }
    DestroyWindow(box);
    pump_until_idle();
  }
}

}  // namespace

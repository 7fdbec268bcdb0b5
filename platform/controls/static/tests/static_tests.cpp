// The "Static" control: clicks pass through without SS_NOTIFY, images by
// style, fonts, colours from the parent, owner draw, and every style byte
// drawn (golden image).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/window_pixels.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/platform_scope.h"

using namespace window_test;

namespace {

// Exercises the built-in "Static" class through real windows, with messages, injected clicks and
// pixels read back from the parent's surface. SetUp makes a face-coloured parent at screen (100,
// 100), and make_static puts children in it and names them for the log. The tests then compare the
// parent's logged messages, the control's answers or the painted result. Painting and input are
// queued, so pump_until_idle comes before such checks, while SendMessageW answers at once.
class statics : public fixture {
 protected:
  HWND parent_ = nullptr;
  void SetUp() override {
    // The base fixture is set up first, before its helpers register a class and make a window.
    fixture::SetUp();
    register_class(u"FaceWnd", CS_DBLCLKS, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
    parent_ = make("parent", WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400}, nullptr, 0, 0, u"FaceWnd");
  }
  // The rectangle holds edges in the parent's client coordinates, not a size. The parent has no
  // border, so a control at (10, 10) is at (110, 110) on the screen.
  HWND make_static(DWORD style, const char16_t* text, RECT r, int id = 50) {
    HWND h = CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent_, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    names()[h] = "static";
    return h;
  }
};

TEST_F(statics, clicks_pass_through_unless_notify) {
  struct click_case {
    const char* name;
    DWORD style;
    bool twice;
    std::vector<std::string> want;  // the parent's messages
  };
  // Without SS_NOTIFY the hit test answers HTTRANSPARENT and the parent gets the raw press and
  // release; with it the static takes the mouse and the parent hears only WM_COMMAND.
  const click_case cases[] = {
      {"plain label: the parent gets the press", SS_LEFT, false, {"parent:WM_LBUTTONDOWN", "parent:WM_LBUTTONUP"}},
      {"frame: the parent gets the press", SS_GRAYFRAME, false, {"parent:WM_LBUTTONDOWN", "parent:WM_LBUTTONUP"}},
      {"SS_NOTIFY: a click", SS_LEFT | SS_NOTIFY, false, {"parent:WM_COMMAND"}},
      {"SS_NOTIFY: a double click", SS_ICON | SS_NOTIFY, true, {"parent:WM_COMMAND", "parent:WM_COMMAND"}},
  };
  delvo_test::scoped_manual_clock clock;
  for (const click_case& c : cases) {
    advance(1000);  // no double click with the case before
    HWND s = make_static(c.style, u"Label", RECT{10, 10, 110, 40});
    pump_until_idle();
    // Drops what creating and painting the control logged, so the trace holds the click alone.
    clear();
    // The point (20, 20) in the parent lies inside the control's 10..110 by 10..40.
    plat_inject_click(POINT{100 + 20, 100 + 20});
    // The same point with no clock advance in between makes the second press a double click.
    if (c.twice) plat_inject_click(POINT{100 + 20, 100 + 20});
    pump_until_idle();
    EXPECT_EQ(trace({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_COMMAND}), c.want) << c.name;
    std::vector<WORD> codes;
    for (const entry& e : log())
      if (e.message == WM_COMMAND) {
        // The low word carries the control's id, 50 by default in make_static; the high word
        // carries the notification code.
        EXPECT_EQ(LOWORD(e.wparam), 50) << c.name;
        EXPECT_EQ(reinterpret_cast<HWND>(e.lparam), s) << c.name;
        codes.push_back(HIWORD(e.wparam));
      }
    if (c.style & SS_NOTIFY) {
      std::vector<WORD> want{STN_CLICKED};
      // The first press of a double click is already reported as STN_CLICKED, so two presses give
      // two different codes, in this order.
      if (c.twice) want.push_back(STN_DBLCLK);
      EXPECT_EQ(codes, want) << c.name;
    }
    // Every case uses the same rectangle; a control left behind would overlap the next one.
    DestroyWindow(s);
  }
}

// A dialog template names an icon by number: the text {0xFFFF, number}.
TEST_F(statics, an_icon_named_by_number_is_loaded) {
  // The 0xFFFF marker makes the control take the next unit as a resource number instead of reading
  // the text as a name.
  const char16_t ordinal[] = {0xFFFF, 32512, 0};  // the application icon
  HWND ic = make_static(SS_ICON, ordinal, RECT{10, 10, 100, 100});
  ASSERT_NE(ic, nullptr);
  // Loading the same system icon twice gives the same shared handle, so comparing handles is
  // enough.
  EXPECT_EQ(SendMessageW(ic, STM_GETICON, 0, 0), LPARAM(LoadIconW(nullptr, IDI_APPLICATION)));
  DestroyWindow(ic);
}

TEST_F(statics, images_follow_the_style) {
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 12);
  ReleaseDC(nullptr, screen);
  HWND ic = make_static(SS_ICON, nullptr, RECT{10, 10, 100, 100});
  HWND bm = make_static(SS_BITMAP, nullptr, RECT{10, 110, 100, 200});
  HWND centred = make_static(SS_BITMAP | SS_CENTERIMAGE, nullptr, RECT{110, 110, 200, 200});
  HWND text = make_static(SS_LEFT, u"x", RECT{210, 10, 300, 40});

  EXPECT_EQ(SendMessageW(ic, STM_SETIMAGE, IMAGE_ICON, LPARAM(icon)), 0);
  EXPECT_EQ(SendMessageW(ic, STM_GETIMAGE, IMAGE_ICON, 0), LPARAM(icon));
  EXPECT_EQ(SendMessageW(ic, STM_GETICON, 0, 0), LPARAM(icon));
  // Setting 0 removes the icon, yet the answer is the one held until then.
  EXPECT_EQ(SendMessageW(ic, STM_SETICON, 0, 0), LPARAM(icon)) << "answers the old icon";
  // Here 0 means that the kind was refused, whereas the 0 from the first STM_SETIMAGE meant that
  // there was no earlier image.
  EXPECT_EQ(SendMessageW(ic, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)), 0) << "not a bitmap static";
  EXPECT_EQ(SendMessageW(ic, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_EQ(SendMessageW(text, STM_SETIMAGE, IMAGE_ICON, LPARAM(icon)), 0) << "a label holds no image";

  SendMessageW(bm, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
  SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
  RECT r{};
  GetClientRect(bm, &r);
  // The control was made 90 x 90 and shrinks to the bitmap's 20 x 12 as soon as the image is set.
  EXPECT_EQ(r.right, 20) << "a picture static takes the picture's size";
  EXPECT_EQ(r.bottom, 12);
  GetClientRect(centred, &r);
  EXPECT_EQ(r.right, 90) << "SS_CENTERIMAGE keeps the control's size";
  pump_until_idle();
  // The (black) bitmap is drawn centred, the rest is the background.
  EXPECT_EQ(client_surface_pixel(centred, 45, 45), RGB(0, 0, 0));
  // The centred picture starts at ((90 - 20) / 2, (90 - 12) / 2) = (35, 39) and covers 35..54 by
  // 39..50, so (45, 45) is inside it and (5, 5) is not.
  EXPECT_NE(client_surface_pixel(centred, 5, 5), RGB(0, 0, 0));
  DestroyWindow(bm);
  DestroyWindow(centred);
  // The statics keep only the bitmap's id and do not delete it, so the test does, once no control
  // uses it.
  DeleteObject(bitmap);
}

TEST_F(statics, messages_of_a_label) {
  HWND s = make_static(SS_LEFT, u"Hello", RECT{10, 10, 100, 30});
  EXPECT_EQ(SendMessageW(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  // 0 means that no font was set and the context's own font is used for drawing.
  EXPECT_EQ(SendMessageW(s, WM_GETFONT, 0, 0), 0);
  HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(s, WM_SETFONT, WPARAM(font), TRUE);
  EXPECT_EQ(SendMessageW(s, WM_GETFONT, 0, 0), LRESULT(font));
  // Paints what WM_SETFONT invalidated, so the update region found below can only come from the
  // new text.
  pump_until_idle();
  SetWindowTextW(s, u"Changed");
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(s, &update, FALSE)) << "new text repaints";
  char16_t buf[16];
  GetWindowTextW(s, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"Changed");
  // A text longer than one drawing call takes is drawn as far as it goes.
  std::u16string long_text(70000, u'w');
  SetWindowTextW(s, long_text.c_str());
  pump_until_idle();
  // 70000 is more than 16 bits hold, so the stored length must not be cut even where the drawing
  // is.
  EXPECT_EQ(GetWindowTextLengthW(s), 70000);
}

TEST_F(statics, sunken_style_gives_the_static_edge) {
  HWND s = make_static(SS_SUNKEN, u"x", RECT{10, 10, 60, 40});
  EXPECT_TRUE(GetWindowLongW(s, GWL_EXSTYLE) & WS_EX_STATICEDGE);
  RECT r{};
  GetClientRect(s, &r);
  // The edge takes one pixel on each side: 50 - 2 = 48 and 30 - 2 = 28. It is added in
  // WM_NCCREATE, early enough for the first client rectangle.
  EXPECT_EQ(r.right, 48);
  EXPECT_EQ(r.bottom, 28);
}

TEST_F(statics, parent_chooses_colours_and_draws_owner_drawn) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Holds copies, because the structure behind WM_DRAWITEM is a local of the painter and is gone
  // once the message returns.
  std::vector<DRAWITEMSTRUCT> drawn;
  hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (h != parent_) return std::nullopt;
    if (m == WM_CTLCOLORSTATIC) {
      SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
      return LRESULT(red);
    }
    if (m == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    }
    return std::nullopt;
  };
  // The text is empty so that no glyph can cover the pixel checked in the middle.
  HWND label = make_static(SS_LEFT, u"", RECT{10, 10, 60, 30});
  HWND owner = make_static(SS_OWNERDRAW, nullptr, RECT{10, 40, 60, 60}, 77);
  pump_until_idle();
  EXPECT_EQ(client_surface_pixel(label, 25, 10), RGB(255, 0, 0)) << "the parent's brush";

  struct draw_case {
    bool enabled;
    UINT want_state;
  };
  for (const draw_case& c : {draw_case{true, 0}, draw_case{false, ODS_DISABLED}}) {
    drawn.clear();
    EnableWindow(owner, c.enabled);
    // Enabling a control that is already enabled changes nothing, so the first case needs this to
    // get a new paint.
    InvalidateRect(owner, nullptr, TRUE);
    pump_until_idle();
    ASSERT_FALSE(drawn.empty());
    // More than one paint may have been logged; the last one shows the state after EnableWindow.
    const DRAWITEMSTRUCT& d = drawn.back();
    EXPECT_EQ(d.CtlType, ODT_STATIC);
    EXPECT_EQ(d.CtlID, 77u);
    EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(d.itemState, c.want_state);
    EXPECT_EQ(d.hwndItem, owner);
    // The item rectangle is the whole client area, 60 - 10 = 50 by 60 - 40 = 20.
    EXPECT_EQ(d.rcItem.right, 50);
    EXPECT_EQ(d.rcItem.bottom, 20);
  }
  // The hook refers to this test's locals and has to go before they do; the brush is deleted after
  // the controls that paint with it.
  hook() = nullptr;
  DestroyWindow(label);
  DestroyWindow(owner);
  DeleteObject(red);
}

TEST_F(statics, golden_every_style_byte) {
  // Types 0..0x1F (0x0A, 0x0F and 0x13.. are unknown or undrawn here and
  // must not crash: unknown types draw as left text), then the modifiers.
  int i = 0;
  for (DWORD type = 0; type <= 0x1F; ++type, ++i) {
    // The loop still advances i, so the skipped type leaves an empty cell and the later types keep
    // their places in the image.
    if (type == SS_OWNERDRAW) continue;  // the parent would draw it
    int col = i % 8, row = i / 8;
    // Cells are 45 x 30 with gaps of 4, eight to a row: type 9 has column 1 and row 1 and starts
    // at (53, 38).
    RECT r{4 + col * 49, 4 + row * 34, 4 + col * 49 + 45, 4 + row * 34 + 30};
    HWND s = make_static(type, u"A&b cd efg hij", r);
    if (type == SS_ICON) SendMessageW(s, STM_SETICON, WPARAM(LoadIconW(nullptr, IDI_APPLICATION)), 0);
  }
  const DWORD modifiers[] = {SS_SUNKEN,
                             SS_NOPREFIX,
                             SS_CENTER | SS_CENTERIMAGE,
                             SS_ENDELLIPSIS,
                             SS_RIGHT | SS_SUNKEN,
                             SS_SIMPLE | SS_NOPREFIX,
                             SS_ICON | SS_CENTERIMAGE,
                             SS_ETCHEDFRAME | SS_SUNKEN};
  for (int k = 0; k < 8; ++k) {
    // A fifth row under the four rows of types, 4 pixels further down: its top is 4 + 136 + 4 =
    // 144 and its bottom 174.
    RECT r{4 + k * 49, 4 + 4 * 34 + 4, 4 + k * 49 + 45, 4 + 4 * 34 + 34};
    HWND s = make_static(modifiers[k], u"A&b cd efg hij", r);
    if ((modifiers[k] & SS_TYPEMASK) == SS_ICON)
      SendMessageW(s, STM_SETICON, WPARAM(LoadIconW(nullptr, IDI_APPLICATION)), 0);
  }
  HWND disabled = make_static(SS_LEFT, u"Disabled", RECT{4, 180, 100, 200});
  // Adds the grey text of a disabled label to the image.
  EnableWindow(disabled, FALSE);
  // The dialog font, as in a dialog (the rest keep the default font).
  HWND gui = make_static(SS_LEFT, u"Dialog &font", RECT{110, 180, 220, 200});
  SendMessageW(gui, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  pump_until_idle();
  // Compares the whole parent surface, so a change in any cell's size, place or drawing fails
  // here.
  EXPECT_TRUE(delvo_test::matches_golden(plat_window_surface(parent_, nullptr), "static_styles"));
}

}  // namespace

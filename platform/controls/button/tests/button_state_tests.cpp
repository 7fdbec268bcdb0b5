// Button states and answers: check states per type, BM_SETSTYLE, the
// dialog codes, hit testing, fonts and images.
#include <functional>

#include "platform/controls/button/tests/button_fixture.h"

namespace {

using button_test::fixture;

// Checks how buttons answer messages about their state, type, position, font and image, and that
// they survive bad handles and extreme values. The tests create real buttons through the fixture,
// send messages to them and read the result back with the matching query, mostly from tables with
// a fresh button per row. The image table is the exception: its rows share one button and build on
// each other, so their order matters.
class ButtonState : public fixture {};

TEST_F(ButtonState, CheckStatesFollowTheType) {
  struct check_case {
    const char* what;
    DWORD style;
    // The four messages go to the same button in turn. A value past the highest state of the type
    // is cut down to it: 7 gives 2 on a 3-state box and 1 on a plain check box or radio button.
    // Kinds without a check mark stay at 0.
    LRESULT after[4];  // after BM_SETCHECK 1, 2, 7, 0
  };
  const check_case cases[] = {
      {"check box", BS_CHECKBOX, {1, 1, 1, 0}},
      {"auto check box", BS_AUTOCHECKBOX, {1, 1, 1, 0}},
      {"3-state", BS_3STATE, {1, 2, 2, 0}},
      {"auto 3-state", BS_AUTO3STATE, {1, 2, 2, 0}},
      {"radio", BS_RADIOBUTTON, {1, 1, 1, 0}},
      {"auto radio", BS_AUTORADIOBUTTON, {1, 1, 1, 0}},
      {"push button", BS_PUSHBUTTON, {0, 0, 0, 0}},
      {"default push button", BS_DEFPUSHBUTTON, {0, 0, 0, 0}},
      {"group box", BS_GROUPBOX, {0, 0, 0, 0}},
      {"owner draw", BS_OWNERDRAW, {0, 0, 0, 0}},
      {"push-like check box", BS_AUTOCHECKBOX | BS_PUSHLIKE, {1, 1, 1, 0}},
  };
  const WPARAM values[4] = {BST_CHECKED, BST_INDETERMINATE, 7, BST_UNCHECKED};
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = button("b", c.style, RECT{10, 10, 110, 40}, 7);
    EXPECT_EQ(check_of(b), 0);
    for (int i = 0; i < 4; ++i) {
      SendMessageW(b, BM_SETCHECK, values[i], 0);
      EXPECT_EQ(check_of(b), c.after[i]) << "after BM_SETCHECK " << values[i];
      // The full state has to equal the check state, which also shows that setting the check
      // leaves the pushed and focus bits clear.
      EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), c.after[i]);
    }
    DestroyWindow(b);
  }
}

TEST_F(ButtonState, PushedAndFocusStates) {
  HWND b = button("b", BS_AUTOCHECKBOX, RECT{10, 10, 110, 40}, 7);
  SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  // BM_GETSTATE packs the parts into one number: checked 1 plus pushed 4 is 5, and the focus adds
  // 8 to make 13 further down. BM_GETCHECK must go on giving the 1 alone.
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), LRESULT(BST_CHECKED | BST_PUSHED));
  EXPECT_EQ(check_of(b), BST_CHECKED) << "the check state stays apart";
  SetFocus(b);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), LRESULT(BST_CHECKED | BST_PUSHED | BST_FOCUS));
  // The pushed and focus bits are taken back separately; the check mark must outlast both.
  SendMessageW(b, BM_SETSTATE, FALSE, 0);
  SetFocus(parent);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), LRESULT(BST_CHECKED));
}

TEST_F(ButtonState, DialogCodesPerTypeAndAfterBmSetStyle) {
  struct code_case {
    const char* what;
    DWORD style;
    // A dialog reads these codes to find its default push button and to move among radio buttons.
    // An owner-drawn button answers as a plain push button, and a group box as static text.
    LRESULT code;
  };
  const code_case cases[] = {
      {"push button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"default push button", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"check box", BS_CHECKBOX, DLGC_BUTTON},
      {"auto check box", BS_AUTOCHECKBOX, DLGC_BUTTON},
      {"3-state", BS_3STATE, DLGC_BUTTON},
      {"auto 3-state", BS_AUTO3STATE, DLGC_BUTTON},
      {"radio", BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"auto radio", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {"group box", BS_GROUPBOX, DLGC_STATIC},
      {"owner draw", BS_OWNERDRAW, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
  };
  for (const code_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = button("b", c.style, RECT{10, 10, 110, 40}, 7);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code);
    DestroyWindow(b);
  }
}

TEST_F(ButtonState, BmSetStyleSwitchesTheTypeAndKeepsTheRest) {
  struct style_case {
    const char* what;
    DWORD style;
    WPARAM set;
    // The type left in the window style can differ from the one asked for. An owner-drawn button
    // keeps BS_OWNERDRAW while its dialog code turns to default, so being the default cannot be
    // read from the type bits alone.
    DWORD type_after;
    LRESULT code_after;
  };
  const style_case cases[] = {
      {"plain to default", BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"default to plain", BS_DEFPUSHBUTTON, BS_PUSHBUTTON, BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {"owner draw made default stays owner drawn", BS_OWNERDRAW, BS_DEFPUSHBUTTON, BS_OWNERDRAW,
       DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {"check box to radio", BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_AUTORADIOBUTTON,
       DLGC_BUTTON | DLGC_RADIOBUTTON},
  };
  for (const style_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra styles are given at creation but left out of the value sent with BM_SETSTYLE. They
    // survive if the button replaces its type bits and nothing else.
    HWND b = button("b", c.style | BS_NOTIFY | BS_MULTILINE | WS_TABSTOP, RECT{10, 10, 110, 40}, 7);
    SendMessageW(b, BM_SETSTYLE, c.set, TRUE);
    const DWORD style = DWORD(GetWindowLongPtrW(b, GWL_STYLE));
    EXPECT_EQ(style & BS_TYPEMASK, c.type_after);
    EXPECT_EQ(style & (BS_NOTIFY | BS_MULTILINE | WS_TABSTOP | WS_CHILD),
              BS_NOTIFY | BS_MULTILINE | WS_TABSTOP | WS_CHILD);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code_after);
    DestroyWindow(b);
  }
}

TEST_F(ButtonState, AGroupBoxIsTransparentToTheMouse) {
  HWND group = button("group", BS_GROUPBOX, RECT{10, 10, 200, 150}, 1, u"Group");
  HWND inside = button("inside", BS_PUSHBUTTON, RECT{20, 30, 100, 60}, 2);
  // WM_NCHITTEST takes screen coordinates; the parent's client area starts at the screen's origin
  // here, so the same numbers serve for both. HTTRANSPARENT sends the search on to the window
  // beneath.
  EXPECT_EQ(SendMessageW(group, WM_NCHITTEST, 0, MAKELPARAM(15, 15)), HTTRANSPARENT);
  EXPECT_EQ(SendMessageW(inside, WM_NCHITTEST, 0, MAKELPARAM(25, 35)), HTCLIENT);
  // The point 150, 120 lies within the group box but outside the inner button, which ends at 100,
  // 60, so the parent is found. The point 25, 35 lies within both, and the button wins.
  EXPECT_EQ(WindowFromPoint(POINT{150, 120}), parent);
  EXPECT_EQ(WindowFromPoint(POINT{25, 35}), inside);
  // A press on the group box reaches the parent and takes no focus.
  window_test::clear();
  plat_inject_click(POINT{150, 120});
  pump_until_idle();
  EXPECT_NE(GetFocus(), group);
  EXPECT_TRUE(notifications().empty());
}

TEST_F(ButtonState, FontsAndImagesAreKept) {
  HWND b = button("b", BS_PUSHBUTTON | BS_BITMAP, RECT{10, 10, 110, 40}, 7);
  EXPECT_EQ(SendMessageW(b, WM_GETFONT, 0, 0), 0) << "no font until one is set";
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(b, WM_GETFONT, 0, 0)), font);

  HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  // Turns a bitmap or icon handle into the number BM_SETIMAGE carries, so a returned value can be
  // compared directly with what was sent.
  const auto as_l = [](auto h) { return LPARAM(handle_id(h)); };
  // The button holds one image at a time. Each row gives the value returned, which is the image
  // replaced, and then what a query for each type finds: after the icon is set, the bitmap query
  // gives 0. The refused type 7 returns 0 and leaves the icon in place.
  struct image_case {
    const char* what;
    WPARAM type;
    LPARAM image;
    LRESULT returns;
    LRESULT bitmap_after, icon_after;
  };
  const image_case cases[] = {
      {"first bitmap", IMAGE_BITMAP, as_l(first), 0, as_l(first), 0},
      {"second bitmap returns the first", IMAGE_BITMAP, as_l(second), as_l(first), as_l(second), 0},
      {"an icon replaces the bitmap", IMAGE_ICON, as_l(icon), as_l(second), 0, as_l(icon)},
      {"an unknown image type is refused", 7, as_l(first), 0, 0, as_l(icon)},
  };
  for (const image_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, c.type, c.image), c.returns);
    EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), c.bitmap_after);
    EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_ICON, 0), c.icon_after);
  }
  pump_until_idle();  // paints with the icon while a bitmap style asks for a bitmap: nothing drawn, no failure
  // The button goes before the font and bitmaps it was using. These belong to the test, which
  // deletes them; the icon is a shared system one and is not destroyed.
  DestroyWindow(b);
  DeleteObject(font);
  DeleteObject(first);
  DeleteObject(second);
}

}  // namespace

namespace {

class ButtonBadInput : public fixture {};

// Stale handles and extreme values leave a working button behind.
TEST_F(ButtonBadInput, StaleHandlesAndExtremesFailQuietly) {
  using action = std::function<void(HWND)>;
  struct bad_case {
    const char* what;
    DWORD style;
    RECT r;
    action act;
  };
  // The handle is sent after its bitmap is gone, so the message carries a value that no longer
  // names a live object. The font case below works the same way.
  auto deleted_bitmap = [](HWND b) {
    HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
    DeleteObject(bm);
    SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(handle_id(bm)));
  };
  auto deleted_font = [](HWND b) {
    HFONT f = CreateFontW(-30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    DeleteObject(f);
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(f), TRUE);
  };
  auto long_text = [](HWND b) {
    // 70000 characters do not fit a 16-bit length, whose limit is 65535, and are far wider than
    // the 80 pixel button.
    const std::u16string text(70000, u'W');
    SetWindowTextW(b, text.c_str());
  };
  const bad_case cases[] = {
      {"a deleted bitmap", BS_PUSHBUTTON | BS_BITMAP, {10, 10, 90, 40}, deleted_bitmap},
      {"a garbage icon", BS_PUSHBUTTON | BS_ICON, {10, 10, 90, 40},
       [](HWND b) { SendMessageW(b, BM_SETIMAGE, IMAGE_ICON, 0x7FFF1234); }},
      {"a deleted font", BS_AUTOCHECKBOX, {10, 10, 90, 40}, deleted_font},
      {"over-long text on a push button", BS_PUSHBUTTON | BS_MULTILINE, {10, 10, 90, 40}, long_text},
      {"over-long text on a group box", BS_GROUPBOX, {10, 10, 90, 40}, long_text},
      {"no size at all", BS_AUTORADIOBUTTON, {10, 10, 10, 10}, [](HWND b) { SendMessageW(b, BM_CLICK, 0, 0); }},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND b = button("b", c.style, c.r, 7);
    c.act(b);
    // Forces a full repaint, so the bad handle or the long text is met by the painting code as
    // well as by the message that set it.
    InvalidateRect(b, nullptr, TRUE);
    EXPECT_TRUE(pump_until_idle());
    // Works for each kind in the table, the group box and the button of no size included: the
    // pushed bit is plain state and needs nothing on the screen.
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    EXPECT_NE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "still answers";
    DestroyWindow(b);
  }
}

}  // namespace

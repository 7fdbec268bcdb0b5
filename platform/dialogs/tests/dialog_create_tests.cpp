// Building dialogs: units and placement, what items receive, the default
// procedure's answers, and handles that are gone.
#include <gtest/gtest.h>

#include "platform/dialogs/tests/dialog_test_support.h"
#include "platform/win32/error.h"

using namespace dialog_test;
using item = template_builder::item_desc;

namespace {

// Builds modeless dialogs from templates made in memory. They all use script_proc as their
// procedure, and a test steers it by setting script().on_message before it calls create().
class DialogCreate : public fixture {
 protected:
  HWND create(const template_builder& b, HWND owner = nullptr, LPARAM param = 0) {
    // Kept in a member so that the bytes stay in place for the whole creation and after it, until
    // the next create().
    bytes_ = b.bytes();
    return plat_create_dialog_indirect(nullptr, bytes_.data(), bytes_.size(), owner, script_proc, param);
  }
  std::vector<uint8_t> bytes_;
};

RECT client_rect_in(HWND dialog, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // The screen rectangle is mapped as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Horizontal units are scaled by base width / 4 and vertical ones by base height / 8, with halves
// rounded up. With 7 x 13, x = 10 gives 17.5, so 18, and y = 20 gives 32.5, so 33. The client area
// is 100 * 7 / 4 = 175 wide and 50 * 13 / 8 = 81.25, so 81, high.
TEST_F(DialogCreate, DialogUnitsFollowTheDialogFont) {
  struct units_case {
    const char* what;
    bool set_font;
    SIZE units;   // base units of the font
    RECT mapped;  // MapDialogRect of (10, 20, 50, 32)
    // Position and size are rounded apart. With 7 x 13 the height of 12 units is 19.5, so 20, and
    // the bottom is 33 + 20 = 53, while MapDialogRect scales the edge at 32 straight to 52.
    RECT placed;  // the item at (10, 20), 40 x 12 units: its size is scaled on its own
    SIZE client;  // 100 x 50 units
  };
  // Our faces are wider than the classic ones: 7 x 13 and 10 x 16 where
  // Windows has 6 x 13 and 8 x 16.
  const units_case cases[] = {
      {"MS Shell Dlg 8", true, {7, 13}, {18, 33, 88, 52}, {18, 33, 88, 53}, {175, 81}},
      {"default (system font)", false, {10, 16}, {25, 40, 125, 64}, {25, 40, 125, 64}, {250, 100}},
  };
  for (const units_case& c : cases) {
    SCOPED_TRACE(c.what);
    template_builder b(WS_POPUP | WS_CAPTION, 100, 50);
    // Without this call the template names no font, which is the second case.
    if (c.set_font) b.font(8, u"MS Shell Dlg");
    b.add(item{WS_VISIBLE, 10, 20, 40, 12, 100, 0, u"TStatic", u"x"});
    HWND dlg = create(b);
    ASSERT_TRUE(dlg);
    const SIZE u = plat_dialog_units(dlg);
    EXPECT_EQ(u.cx, c.units.cx);
    EXPECT_EQ(u.cy, c.units.cy);
    RECT r{10, 20, 50, 32};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_EQ(r.left, c.mapped.left);
    EXPECT_EQ(r.top, c.mapped.top);
    EXPECT_EQ(r.right, c.mapped.right);
    EXPECT_EQ(r.bottom, c.mapped.bottom);
    const RECT placed = client_rect_in(dlg, GetDlgItem(dlg, 100));
    EXPECT_EQ(placed.left, c.placed.left);
    EXPECT_EQ(placed.top, c.placed.top);
    EXPECT_EQ(placed.right, c.placed.right);
    EXPECT_EQ(placed.bottom, c.placed.bottom);
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, c.client.cx);
    EXPECT_EQ(client.bottom, c.client.cy);
    DestroyWindow(dlg);
  }
  // The default font's units are the system's dialog base units.
  EXPECT_EQ(LONG(MAKELONG(cases[1].units.cx, cases[1].units.cy)), GetDialogBaseUnits());
}

TEST_F(DialogCreate, ShellDialogFontIsEightPointsAtNinetySixDpi) {
  HWND dlg = create(template_builder(WS_POPUP, 50, 20).font(8, u"MS Shell Dlg"));
  ASSERT_TRUE(dlg);
  LOGFONTW lf{};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HGDIOBJ>(plat_dialog_font(dlg)), sizeof lf, &lf));
  // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks for a character
  // height, not a cell height.
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"MS Shell Dlg");
  // The dialog must answer WM_GETFONT with the very handle it keeps, not with an equal font.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0)), plat_dialog_font(dlg));
}

TEST_F(DialogCreate, ExtendedTemplateFontAttributes) {
  // Weight and italic exist only in the extended layout, hence the `true` that selects it.
  HWND dlg = create(template_builder(WS_POPUP, 50, 20, u"Ex", true).font(10, u"Tahoma", FW_BOLD, 1));
  ASSERT_TRUE(dlg);
  LOGFONTW lf{};
  ASSERT_TRUE(GetObjectW(reinterpret_cast<HGDIOBJ>(plat_dialog_font(dlg)), sizeof lf, &lf));
  EXPECT_EQ(lf.lfHeight, -13);  // 10 points at 96 dpi, rounded
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
}

// A dialog of the application's own class, whose procedure passes what it
// does not handle to DefDlgProcW.
LRESULT own_dialog_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // An answer that only this procedure gives, so the test can tell that messages reach the class's
  // own procedure first.
  if (m == WM_USER + 5) return 55;
  return DefDlgProcW(h, m, w, l);
}

TEST_F(DialogCreate, DialogOfItsOwnClass) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = own_dialog_proc;
  // Room for the DWLP_* words. A dialog class of the application's own must reserve it, or the
  // DWLP_USER value set below would have no place in the window.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = u"OwnDialog";
  RegisterClassExW(&wc);
  script().on_message = [](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) SetWindowLongPtrW(dlg, DWLP_USER, 99);
    // TRUE for WM_INITDIALOG lets the dialog manager set the default focus, which the last check
    // of this test relies on.
    return m == WM_INITDIALOG;
  };
  HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 50, 20)
                        .dialog_class(u"owndialog")
                        .add(item{WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 10, 1, 0, u"TEdit", u"x"}));
  ASSERT_TRUE(dlg);
  char16_t name[32];
  GetClassNameW(dlg, name, 32);
  // The template says "owndialog": class names are matched without regard to case, and the window
  // reports the spelling that was registered.
  EXPECT_EQ(std::u16string(name), u"OwnDialog");
  EXPECT_EQ(SendMessageW(dlg, WM_USER + 5, 0, 0), 55);
  EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 99);  // its procedure saw WM_INITDIALOG
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1));
}

TEST_F(DialogCreate, PlacementRelativeToTheOwner) {
  // A popup without border or caption, so its client origin is its window origin, (100, 200).
  HWND owner = CreateWindowExW(0, u"TStatic", u"owner", WS_POPUP | WS_VISIBLE, 100, 200, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(owner);
  struct place_case {
    const char* what;
    DWORD style;
    // The owner's origin plus the scaled offset is (100 + 25, 200 + 16). DS_ABSALIGN leaves the
    // owner out, and DS_CENTER ignores the offset: (100 + 75, 200 + 100).
    POINT client_origin;  // on the screen
  };
  // 10 x 8 units of the system font are 25 x 16 pixels; the dialog is
  // 250 x 100.
  const place_case cases[] = {
      {"owner's client origin", 0, {125, 216}},
      {"DS_ABSALIGN: the screen", DS_ABSALIGN, {25, 16}},
      {"DS_CENTER: centred on the owner", DS_CENTER, {100 + (400 - 250) / 2, 200 + (300 - 100) / 2}},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dlg = create(template_builder(WS_POPUP | c.style, 100, 50).at(10, 8), owner);
    ASSERT_TRUE(dlg);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    EXPECT_EQ(origin.x, c.client_origin.x);
    EXPECT_EQ(origin.y, c.client_origin.y);
    // Checked in every case, since DS_ABSALIGN changes where the dialog stands but not who owns
    // it.
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
    DestroyWindow(dlg);
  }
}

TEST_F(DialogCreate, ModalFrameStyleAndChildDialogs) {
  HWND dlg = create(template_builder(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 100, 50));
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(GetWindowLongPtrW(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  // A page as a tabbed dialog would hold it. WS_CAPTION is asked for on purpose, to show that
  // DS_CONTROL takes it away again.
  HWND page = create(template_builder(WS_CHILD | WS_CAPTION | DS_CONTROL | WS_VISIBLE, 40, 20).at(5, 5), dlg);
  ASSERT_TRUE(page);
  EXPECT_EQ(GetParent(page), dlg);
  // This extended style lets tab navigation of the outer dialog go into the page's controls.
  EXPECT_TRUE(GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_FALSE(GetWindowLongPtrW(page, GWL_STYLE) & WS_CAPTION);
  RECT r = client_rect_in(dlg, page);
  // 5 * 10 / 4 = 12.5, rounded to 13, and 5 * 16 / 8 = 10. The page is a child, so the offset
  // counts from its parent's client area.
  EXPECT_EQ(r.left, 13);  // 5 x 5 units of the system font (10 x 16)
  EXPECT_EQ(r.top, 10);
}

TEST_F(DialogCreate, ItemsGetTheFontCreationDataAndTheFirstFocus) {
  HWND dlg =
      create(template_builder(WS_POPUP | WS_VISIBLE, 100, 60)
                 .font(8, u"MS Shell Dlg")
                 .add(item{WS_VISIBLE, 0, 0, 40, 10, 10, 0, u"TStatic", u"&Name:"})
                 .add(item{WS_VISIBLE | WS_TABSTOP, 0, 10, 40, 10, 11, 0, u"TEdit", u"text", 0, {7, 8}})
                 .add(item{WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 30, 40, 10, IDOK, 0, u"TButton", u"OK"}),
             nullptr, 1234);
  ASSERT_TRUE(dlg);
  for (int id : {10, 11, IDOK}) {
    SCOPED_TRACE(id);
    const auto fonts = received(id, WM_SETFONT);
    // Exactly one WM_SETFONT per item, carrying the dialog's own font handle.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HFONT>(fonts[0].wparam), plat_dialog_font(dlg));
  }
  // The control sees the count word first, low byte first, and then the two bytes given above.
  EXPECT_EQ(creation_data()[11], (std::vector<uint8_t>{2, 0, 7, 8}));
  // An item without creation data must have no entry at all, not an empty one.
  EXPECT_EQ(creation_data().count(10), 0u);
  // WM_INITDIALOG came once the items existed, with the first tab stop.
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 11));
  const auto selections = received(11, EM_SETSEL);
  ASSERT_FALSE(selections.empty());
  // A selection from 0 to -1 covers the whole text, which an edit gets when the dialog gives it
  // the focus. The last message is taken because earlier ones do not matter here.
  EXPECT_EQ(selections.back().wparam, 0u);
  EXPECT_EQ(selections.back().lparam, -1);
  EXPECT_TRUE(IsWindowVisible(dlg));
  // The high word says that there is a default button and the low word holds its id, here taken
  // from the item with BS_DEFPUSHBUTTON.
  EXPECT_EQ(HIWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), DC_HASDEFID);
  EXPECT_EQ(LOWORD(SendMessageW(dlg, DM_GETDEFID, 0, 0)), IDOK);
}

TEST_F(DialogCreate, InitDialogSeesItsParameterAndMayKeepTheFocus) {
  struct init_case {
    const char* what;
    INT_PTR answer;
    bool focused;
  };
  const init_case cases[] = {{"TRUE: default focus", TRUE, true}, {"FALSE: left alone", FALSE, false}};
  for (const init_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the focus left from the round before, so that the FALSE case cannot pass or fail by
    // what happened earlier.
    SetFocus(nullptr);
    WPARAM first = 0;
    LPARAM param = 0;
    script().on_message = [&](HWND dlg, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
      if (m != WM_INITDIALOG) return FALSE;
      first = w;
      param = l;
      EXPECT_TRUE(GetDlgItem(dlg, 21));  // the items exist already
      return c.answer;
    };
    HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 100, 60)
                          .add(item{WS_VISIBLE, 0, 0, 40, 10, 20, 0, u"TStatic", u"label"})
                          .add(item{WS_VISIBLE | WS_TABSTOP, 0, 10, 40, 10, 21, 0, u"TButton", u"b"}),
                      nullptr, 77);
    ASSERT_TRUE(dlg);
    // The message names the control due to get the focus: the button, since the label before it is
    // no tab stop.
    EXPECT_EQ(reinterpret_cast<HWND>(first), GetDlgItem(dlg, 21));
    EXPECT_EQ(param, 77);
    // Compared as a truth value because the FALSE case only requires that the button was not given
    // the focus.
    EXPECT_EQ(GetFocus() == GetDlgItem(dlg, 21), c.focused);
    DestroyWindow(dlg);
  }
}

TEST_F(DialogCreate, ModelessDialogWithoutVisibleStaysHidden) {
  HWND dlg = create(template_builder(WS_POPUP, 100, 60));
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(IsWindowVisible(dlg));
  // Shown first, so that the hiding by EndDialog can be seen.
  ShowWindow(dlg, SW_SHOW);
  EXPECT_TRUE(EndDialog(dlg, 5));
  EXPECT_TRUE(IsWindow(dlg));  // EndDialog only hides a modeless dialog
  EXPECT_FALSE(IsWindowVisible(dlg));
}

TEST_F(DialogCreate, DefaultProcedureAnswers) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    switch (m) {
      // For most messages the procedure's return value only says "handled", and the real answer
      // goes into DWLP_MSGRESULT.
      case WM_NOTIFY: SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 42); return TRUE;
      // The colour messages are an exception: the brush is returned directly and the result word
      // is not used.
      case WM_CTLCOLORSTATIC: return reinterpret_cast<INT_PTR>(red);
      case WM_USER: SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 9); return FALSE;  // not handled: the word is ignored
      default: return m == WM_INITDIALOG;
    }
  };
  HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 100, 60)
                        .add(item{WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 10, IDCANCEL, 0, u"TButton", u"Cancel"}));
  ASSERT_TRUE(dlg);
  NMHDR hdr{dlg, 1, 0};
  // 42 comes from the result word; the TRUE that the procedure returned would have shown up as 1.
  EXPECT_EQ(SendMessageW(dlg, WM_NOTIFY, 1, LPARAM(&hdr)), 42);
  EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORSTATIC, 0, 0), reinterpret_cast<LRESULT>(red));
  EXPECT_EQ(SendMessageW(dlg, WM_USER, 0, 0), 0);
  // The Cancel button has no BS_DEFPUSHBUTTON, so both the flag and the id are 0.
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), 0);  // no default push button
  // Closing is Cancel, from the Cancel button.
  SendMessageW(dlg, WM_CLOSE, 0, 0);
  // Lets a command that was posted, not sent, arrive before the commands are counted.
  pump_until_idle();
  ASSERT_EQ(script().commands.size(), 1u);
  EXPECT_EQ(script().commands[0].second, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  // The script only records the command and never ends the dialog, so WM_CLOSE alone must not
  // destroy it.
  EXPECT_TRUE(IsWindow(dlg));
  DeleteObject(red);
}

TEST_F(DialogCreate, SetDefIdRestylesBothButtons) {
  HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 100, 60)
                        .add(item{WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 40, 10, IDOK, 0, u"TButton", u"OK"})
                        .add(item{WS_VISIBLE | WS_TABSTOP, 0, 20, 40, 10, 50, 0, u"TButton", u"Other"}));
  ASSERT_TRUE(dlg);
  // Drops what was logged during creation, so that the counts below cover only the effect of
  // DM_SETDEFID.
  control_log().clear();
  EXPECT_TRUE(SendMessageW(dlg, DM_SETDEFID, 50, 0));
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(50, DC_HASDEFID));
  // The old default button must lose the heavy border as the new one gains it, with one restyling
  // each.
  ASSERT_EQ(received(IDOK, BM_SETSTYLE).size(), 1u);
  EXPECT_EQ(received(IDOK, BM_SETSTYLE)[0].wparam, BS_PUSHBUTTON);
  ASSERT_EQ(received(50, BM_SETSTYLE).size(), 1u);
  EXPECT_EQ(received(50, BM_SETSTYLE)[0].wparam, BS_DEFPUSHBUTTON);
}

TEST_F(DialogCreate, ItemHelpers) {
  HWND dlg = create(template_builder(WS_POPUP, 100, 60)
                        .add(item{WS_VISIBLE, 0, 0, 40, 10, 1, 0, u"TEdit", u""})
                        .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 40, 10, 2, 0, u"TButton", u"a"})
                        .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 20, 40, 10, 3, 0, u"TButton", u"b"})
                        .add(item{WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 30, 40, 10, 4, 0, u"TButton", u"c"}));
  ASSERT_TRUE(dlg);
  struct int_case {
    const char16_t* text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
  };
  // The rows sit on both sides of each limit: 2147483647 is the largest signed value and
  // 4294967295 the largest unsigned one, and one more fails. Blanks around the number are
  // accepted, but a letter after it, a minus sign in unsigned mode or an empty text is not. Each
  // failure gives 0 with `translated` FALSE.
  const int_case cases[] = {
      {u"123", TRUE, 123, TRUE},
      {u"  -45 ", TRUE, UINT(-45), TRUE},
      {u"-45", FALSE, 0, FALSE},
      {u"2147483647", TRUE, 2147483647u, TRUE},
      {u"2147483648", TRUE, 0, FALSE},
      {u"-2147483648", TRUE, 0x80000000u, TRUE},
      {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},
      {u"12x", TRUE, 0, FALSE},
      {u"", TRUE, 0, FALSE},
  };
  for (const int_case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    ASSERT_TRUE(SetDlgItemTextW(dlg, 1, c.text));
    // Neither TRUE nor FALSE, so a call that forgot to write the flag would be noticed in every
    // row.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, 1, &ok, c.is_signed), c.value);
    EXPECT_EQ(ok, c.translated);
  }
  ASSERT_TRUE(SetDlgItemInt(dlg, 1, UINT(-7), TRUE));
  char16_t buffer[16];
  // The length leaves out the terminating 0.
  EXPECT_EQ(GetDlgItemTextW(dlg, 1, buffer, 16), 2u);
  EXPECT_EQ(std::u16string(buffer), u"-7");
  // A buffer of 2 holds one character and the terminating 0, so "-7" is cut to "-".
  EXPECT_EQ(GetDlgItemTextW(dlg, 1, buffer, 2), 1u);  // cut by the buffer
  EXPECT_EQ(std::u16string(buffer), u"-");
  // Checks button 3 and unchecks the others from 2 to 4.
  EXPECT_TRUE(CheckRadioButton(dlg, 2, 4, 3));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 2), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 3), BST_CHECKED);
  EXPECT_TRUE(CheckDlgButton(dlg, 4, BST_CHECKED));
  EXPECT_EQ(SendDlgItemMessageW(dlg, 4, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
  // Cleared first, so the code read below must come from the failing call.
  SetLastError(0);
  EXPECT_FALSE(SetDlgItemTextW(dlg, 99, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
}

// Each dialog function must refuse the handle of a destroyed window with its own failure value,
// instead of reaching a record that was dropped with the window.
TEST_F(DialogCreate, DestroyedDialogHandleFailsCleanly) {
  HWND dlg = create(template_builder(WS_POPUP | WS_VISIBLE, 100, 60)
                        .add(item{WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 10, 1, 0, u"TEdit", u"x"}));
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(DestroyWindow(dlg));
  RECT r{1, 1, 2, 2};
  // Starts with a character, so that the check for a 0 proves the buffer was emptied.
  char16_t buffer[8] = {u'z'};
  MSG msg{dlg, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  // Starts as TRUE, so that FALSE below must have been written by GetDlgItemInt.
  BOOL ok = TRUE;
  EXPECT_FALSE(EndDialog(dlg, 1));
  // EndDialog finds no such window and sets this code before it touches any record.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(SetDlgItemTextW(dlg, 1, u"y"));
  EXPECT_EQ(GetDlgItemTextW(dlg, 1, buffer, 8), 0u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetDlgItemInt(dlg, 1, &ok, TRUE), 0u);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CheckDlgButton(dlg, 1, BST_CHECKED));
  EXPECT_FALSE(CheckRadioButton(dlg, 1, 2, 1));
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1, WM_USER, 0, 0), 0);
  EXPECT_FALSE(MapDialogRect(dlg, &r));
  EXPECT_FALSE(IsDialogMessageW(dlg, &msg));
  EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), nullptr);
  EXPECT_EQ(GetNextDlgGroupItem(dlg, nullptr, FALSE), nullptr);
  EXPECT_EQ(DefDlgProcW(dlg, WM_CLOSE, 0, 0), 0);
  // A dead owner refuses the dialog.
  SetLastError(0);
  // The destroyed dialog now serves as the owner. Creation must fail, not fall back to a dialog
  // without an owner.
  EXPECT_EQ(create(template_builder(WS_POPUP, 10, 10), dlg), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace

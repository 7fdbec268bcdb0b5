// The look of list boxes against a golden image: a selection, the focus
// rectangle, tab stops, an extended selection, a disabled list, and a list
// scrolled with its vertical bar.
#include "platform/controls/listbox/tests/listbox_fixture.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

namespace {

// Builds three lists side by side in one popup, puts each into a different state with messages,
// and compares the popup's drawn surface with a stored image.
class ListBoxGolden : public listbox_test::fixture {};

TEST_F(ListBoxGolden, SelectionFocusTabsAndAScrollBar) {
  window_test::register_class(u"FaceWnd", 0, 0, make_handle<HBRUSH>(COLOR_BTNFACE + 1));
  HWND top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 420, 150}, nullptr, 0, 0, u"FaceWnd");
  ASSERT_TRUE(top);
  // The image is taken of this window, so it has to replace the fixture's parent before the first
  // list is made.
  parent = top;
  auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  std::vector<std::u16string> fruit = {u"Apple",  u"Banana", u"Cherry", u"Damson", u"Elderberry", u"Fig",
                                       u"Grape",  u"Huckleberry", u"Kiwi", u"Lemon", u"Mango", u"Nectarine", u"Orange", u"Peach"};
  HWND scrolled = list("scrolled", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, RECT{10, 10, 130, 140});
  HWND tabs = list("tabs", WS_BORDER | LBS_USETABSTOPS | LBS_EXTENDEDSEL, RECT{140, 10, 280, 140});
  HWND off = list("off", WS_BORDER, RECT{290, 10, 410, 140});
  for (HWND h : {scrolled, tabs, off}) send(h, WM_SETFONT, font, FALSE);
  for (const auto& f : fruit) send_text(scrolled, LB_ADDSTRING, 0, f.c_str());
  for (const char16_t* t : {u"Name\tSize", u"a.txt\t12", u"b.dat\t3400", u"c\t5"}) send_text(tabs, LB_ADDSTRING, 0, t);
  for (const char16_t* t : {u"Disabled", u"with a", u"selection"}) send_text(off, LB_ADDSTRING, 0, t);
  // With the top at 2, item 4 is already in view on the third row, so selecting it next leaves the
  // top alone.
  send(scrolled, LB_SETTOPINDEX, 2);
  send(scrolled, LB_SETCURSEL, 4);
  send(tabs, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 2));
  // Selection and caret are kept apart here: items 1 and 2 are selected while the caret sits on 3.
  send(tabs, LB_SETCARETINDEX, 3);
  send(off, LB_SETCURSEL, 1);
  EnableWindow(off, FALSE);
  SetFocus(scrolled);
  // Painting has to be finished before the surface is read, or the image would miss the last
  // changes.
  pump_until_idle();
  EXPECT_TRUE(delvo_test::matches_golden(plat_window_surface(top, nullptr), "listbox_looks"));
}

}  // namespace

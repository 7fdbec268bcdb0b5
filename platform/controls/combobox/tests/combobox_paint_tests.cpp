// What the combo box draws: owner-drawn fields and entries, heights that
// follow the font, and a golden picture of the three styles and a dropped
// list.
#include <cairo.h>

#include "platform/controls/combobox/tests/combobox_test_support.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"

namespace {

using namespace combo_test;

class ComboPaint : public fixture {};

TEST_F(ComboPaint, OwnerDrawnCombosMeasureOnceAndDrawFieldAndEntries) {
  struct drawn {
    UINT id, state;
    RECT rc;
  };
  std::vector<std::pair<UINT, UINT>> measured;  // itemID, CtlType
  std::vector<drawn> draws;
  // Installed before the combo is created, because the measuring happens during creation. The
  // vectors are captured by reference, so the hook may not outlive this test.
  window_test::hook() = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MEASUREITEM) {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      measured.push_back({mi->itemID, mi->CtlType});
      // Item -1 stands for the field. The two heights differ so that the queries below show which
      // one they return.
      mi->itemHeight = mi->itemID == UINT(-1) ? 20 : 18;
      return TRUE;
    }
    if (m == WM_DRAWITEM) {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      EXPECT_EQ(di->CtlType, ODT_COMBOBOX);
      EXPECT_EQ(di->CtlID, 7u);
      // The values are copied because the structure belongs to the sender and is good only while
      // the message is handled.
      draws.push_back({di->itemID, di->itemState, di->rcItem});
      return TRUE;
    }
    return std::nullopt;
  };
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
  ASSERT_TRUE(combo);
  // The field is measured first, then item 0 for the one height the entries share. This happens
  // while the combo is still empty, and adding entries later does not ask again.
  EXPECT_EQ(measured, (std::vector<std::pair<UINT, UINT>>{{UINT(-1), ODT_COMBOBOX}, {0u, ODT_COMBOBOX}}));
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), 20);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 18);
  // Without CBS_HASSTRINGS an entry is its data.
  SendMessageW(combo, CB_ADDSTRING, 0, 0x1111);
  SendMessageW(combo, CB_ADDSTRING, 0, 0x2222);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 0x2222);
  // With no strings stored, the search compares the data value itself: 0x2222 is at index 1.
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), 0x2222), 1);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  pump_until_idle();
  ASSERT_FALSE(draws.empty());
  // The last drawing is the field showing the selected entry, which ODS_COMBOBOXEDIT tells apart
  // from the same entry in the list.
  EXPECT_EQ(draws.back().id, 1u);
  EXPECT_TRUE(draws.back().state & ODS_COMBOBOXEDIT);
  draws.clear();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  pump_until_idle();
  std::vector<std::pair<UINT, bool>> entries;  // itemID, selected
  // The field may be drawn again as the list drops, so its drawings are left out and only the
  // list's rows are compared.
  for (const drawn& d : draws)
    if (!(d.state & ODS_COMBOBOXEDIT)) entries.push_back({d.id, (d.state & ODS_SELECTED) != 0});
  EXPECT_EQ(entries, (std::vector<std::pair<UINT, bool>>{{0u, false}, {1u, true}}));
  // The hook refers to locals that end with this function.
  window_test::hook() = nullptr;
}

TEST_F(ComboPaint, HeightsFollowTheFont) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  // A negative height asks for a character height of 30, not a cell height.
  HFONT big = CreateFontW(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  // Taken before the new font is set, as the value to compare with.
  LRESULT small_item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_EQ(SendMessageW(combo, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(big));
  LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  EXPECT_GT(item, small_item);
  RECT wr{};
  GetWindowRect(combo, &wr);
  // The window is the field's height plus 6 for its edges, so a field 18 high gives a window 24
  // high.
  EXPECT_EQ(wr.bottom - wr.top, SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0) + 6);
  // An explicit height stays whatever the font.
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 40), CB_OKAY);
  // Going back to the default font would shrink a height that follows the font; the 40 set above
  // must survive it.
  SendMessageW(combo, WM_SETFONT, 0, FALSE);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 40);
  // The window goes before the font that was made for it.
  DestroyWindow(combo);
  DeleteObject(big);
}

TEST_F(ComboPaint, TheThreeStylesAndADroppedList) {
  HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  struct placed {
    DWORD style;
    RECT r;
    int id;
  };
  // The rectangles of the drop-down kinds include the room for the dropped list. Combo 2 may
  // therefore reach down to 150 while combo 4 starts at 140: closed, it covers only its field.
  const placed combos[] = {
      {CBS_SIMPLE, {10, 10, 130, 120}, 1},
      {CBS_DROPDOWN, {140, 10, 260, 150}, 2},
      {CBS_DROPDOWNLIST, {270, 10, 390, 150}, 3},
      {CBS_DROPDOWNLIST, {140, 140, 260, 280}, 4},
  };
  HWND made[4] = {};
  for (int i = 0; i < 4; ++i) {
    made[i] = make_combo(combos[i].style, combos[i].r, combos[i].id);
    ASSERT_TRUE(made[i]);
    SendMessageW(made[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    add(made[i], {u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot"});
    SendMessageW(made[i], CB_SETCURSEL, WPARAM(i % 3), 0);
  }
  add(made[3], {u"Golf", u"Hotel", u"India", u"Juliett"});  // more than fit: the list shows its bar
  // Six entries come from the loop and four from the line above, so index 8 is India.
  SendMessageW(made[3], CB_SETCURSEL, 8, 0);
  SendMessageW(made[3], CB_SHOWDROPDOWN, TRUE, 0);
  // With the focus nowhere, no caret or focus mark can get into the picture.
  SetFocus(nullptr);
  pump_until_idle();

  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(made[3], &info));
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* cr = cairo_create(picture);
  POINT origin{};
  // The dropped list is a window with its own surface, so the picture is put together from two:
  // the parent first, then the list over it. The parent sits at the screen's origin, so the list's
  // screen coordinates serve as picture coordinates.
  cairo_set_source_surface(cr, plat_window_surface(top, &origin), 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, plat_window_surface(info.hwndList, &origin), list.left, list.top);
  cairo_rectangle(cr, list.left, list.top, list.right - list.left, list.bottom - list.top);
  cairo_fill(cr);
  cairo_destroy(cr);
  EXPECT_TRUE(delvo_test::matches_golden(picture, "combobox_styles"));
  cairo_surface_destroy(picture);
}

}  // namespace

// Scroll-bar styles given to a combo box are its list's: the field has no
// bar of its own, whatever the style.
TEST_F(ComboPaint, ScrollBarStylesLeaveTheFieldWithoutABar) {
  for (DWORD kind : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
    HWND combo = make_combo(kind | WS_VSCROLL | WS_HSCROLL);
    ASSERT_NE(combo, nullptr);
    RECT wr, cr;
    GetWindowRect(combo, &wr);
    GetClientRect(combo, &cr);
    // A vertical bar would take its width from the client area, so equal widths show that there is
    // none.
    EXPECT_EQ(cr.right, wr.right - wr.left) << kind;
    // The bits are also gone from the combo's own style, not merely left undrawn.
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0) << kind;
    DestroyWindow(combo);
  }
}

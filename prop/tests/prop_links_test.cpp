// Linked controls: a screen's list of controls borrowed from other screens
// edited in place (new, moved, deleted, the id chosen in place), and a
// slider made the master of another slider, which then no longer offers
// links of its own, until "Remove All" undoes the link on both sides.
#include <gtest/gtest.h>

#include "common/screen_settings.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/screen_writer/screen_writer.h"

namespace prop_test {
namespace {

std::vector<std::u16string> list_rows(HWND list) {
  std::vector<std::u16string> out;
  const int count = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char16_t text[300] = {};
    SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    out.push_back(text);
  }
  return out;
}

std::vector<std::u16string> strings(const CStringArray& a) {
  std::vector<std::u16string> out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) out.emplace_back(a[i].GetString());
  return out;
}

using rows_t = std::vector<std::u16string>;

class PropLinks : public PropHost {
 protected:
  PROP_SCREEN* screen_record() {
    return reinterpret_cast<PROP_SCREEN*>(SendMessageW(view->GetSafeHwnd(), WM_USER + 50, 0, 0));
  }
  void press(int id) {
    click_item(id);
    advance(1000);  // the next press is no double click
  }
  // The second slider's window (below the first).
  HWND second_slider() {
    const placed* p = nullptr;
    int sliders = 0;
    for (const placed& c : start_screen_controls())
      if (c.type == 10 && ++sliders == 2) p = &c;
    if (!p) return nullptr;
    POINT at{p->x + 2, p->y + 2};
    return ChildWindowFromPoint(view->GetSafeHwnd(), at);
  }
};

// New entries read "<screen>.QNN" and "0000"; the screen and the id move
// together, wrapping at the ends; the id typed in place is stored.
TEST_F(PropLinks, TheScreenListIsEditedInPlace) {
  open_designer();
  properties_of_screen();
  click_tab(8);
  ASSERT_EQ(tab_captions()[8], u"Linked Controls");
  PROP_SCREEN* r = screen_record();
  ASSERT_NE(r, nullptr);
  press(1187);
  press(1187);
  EXPECT_EQ(strings(r->arrLinkedScreens), (rows_t{u"<screen>.QNN", u"<screen>.QNN"}));
  EXPECT_EQ(strings(r->arrLinkedIds), (rows_t{u"0000", u"0000"}));
  // The id of the last row typed in place.
  double_click_row(1132, 1);
  select_all();
  type_text(u"512");
  press_key(VK_RETURN);
  EXPECT_EQ(strings(r->arrLinkedIds), (rows_t{u"0000", u"512"}));
  EXPECT_EQ(list_rows(page_item(1132)), (rows_t{u"0000", u"512"}));
  // The last row moved down becomes the first.
  press(1189);
  EXPECT_EQ(strings(r->arrLinkedIds), (rows_t{u"512", u"0000"}));
  EXPECT_EQ(list_rows(page_item(1132)), (rows_t{u"512", u"0000"}));
  // The screen chosen in place (Escape keeps the entry).
  double_click_row(1135, 0);
  press_key(VK_ESCAPE);
  EXPECT_EQ(strings(r->arrLinkedScreens)[0], u"<screen>.QNN");
  double_click_row(1135, 0);
  HWND combo = GetFocus();
  const int main_entry = int(SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Main.QNN")));
  ASSERT_GE(main_entry, 0);
  key_to_entry(main_entry);
  press_key(VK_RETURN);
  EXPECT_EQ(strings(r->arrLinkedScreens), (rows_t{u"Main.QNN", u"<screen>.QNN"}));
  EXPECT_EQ(strings(r->arrLinkedIds), (rows_t{u"512", u"0000"}));
  // Deleting the first row makes the next one current; the last delete
  // leaves nothing.
  press(1186);
  EXPECT_EQ(strings(r->arrLinkedIds), (rows_t{u"0000"}));
  press(1186);
  EXPECT_EQ(r->arrLinkedIds.GetSize(), 0);
  EXPECT_EQ(r->arrLinkedScreens.GetSize(), 0);
  press(1186);
  EXPECT_EQ(list_rows(page_item(1132)).size(), 0u);
}

// A control linked on the page shows on the screen as soon as the row names
// it, with an id of its own; it is not written with the screen (opened
// again, the screen shows it once, from its link), and deleting the row
// takes it away.
TEST_F(PropLinks, ALinkedControlShowsOnTheScreenAsTheRowNamesIt) {
  delvo_test::screen_spec parts;
  delvo_test::screen_button linked;
  linked.caption = "Linked";
  linked.x = 550, linked.y = 200, linked.width = 70, linked.height = 30;
  parts.buttons = {linked};  // id 500, as the start screen's first control
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Parts.QNN", parts));
  const POINT at{560, 210};
  open_designer();
  properties_of_screen();
  click_tab(8);
  press(1187);
  double_click_row(1132, 0);
  select_all();
  type_text(u"500");
  press_key(VK_RETURN);
  EXPECT_EQ(ChildWindowFromPoint(view->GetSafeHwnd(), at), view->GetSafeHwnd());
  double_click_row(1135, 0);
  HWND combo = GetFocus();
  const int entry = int(SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Parts.QNN")));
  ASSERT_GE(entry, 0);
  key_to_entry(entry);
  press_key(VK_RETURN);
  HWND copy = ChildWindowFromPoint(view->GetSafeHwnd(), at);
  ASSERT_NE(copy, view->GetSafeHwnd());
  char16_t caption[32] = {};
  GetWindowTextW(copy, caption, 32);
  EXPECT_EQ(std::u16string(caption), u"Linked");
  auto captioned_linked = [&] {
    int count = 0;
    for (HWND c = GetWindow(view->GetSafeHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char16_t text[32] = {};
      GetWindowTextW(c, text, 32);
      if (std::u16string(text) == u"Linked") ++count;
    }
    return count;
  };
  int same_id = 0;
  for (HWND c = GetWindow(view->GetSafeHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == GetDlgCtrlID(copy)) ++same_id;
  EXPECT_EQ(same_id, 1);
  ASSERT_TRUE(save_and_reopen_screen());
  EXPECT_EQ(captioned_linked(), 1);
  properties_of_screen();
  click_tab(8);
  press(1186);
  EXPECT_EQ(captioned_linked(), 0);
}

// A slider linked to another becomes its master; the linked one lists no
// candidates and offers its master; "Remove All" there undoes both sides.
TEST_F(PropLinks, ASliderBecomesTheMasterOfAnother) {
  open_designer();
  properties_of(10);
  click_tab(6);
  ASSERT_EQ(tab_captions()[6], u"Linked Controls");
  PROP_CONTROL* first = block(10);
  auto* second = reinterpret_cast<PROP_CONTROL*>(SendMessageW(second_slider(), WM_USER + 50, 0, 0));
  ASSERT_NE(second, nullptr);
  const int first_id = GetDlgCtrlID(control_window(10));
  const int second_id = GetDlgCtrlID(second_slider());
  HWND list = page_item(1332);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 1);  // the other slider only
  EXPECT_EQ(int(SendMessageW(list, LB_GETITEMDATA, 0, 0)), second_id);
  RECT row{};
  SendMessageW(list, LB_GETITEMRECT, 0, LPARAM(&row));
  click_at(list, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  ASSERT_EQ(first->arrSumGroup.GetSize(), 1);
  EXPECT_EQ(first->arrSumGroup[0], second_id);
  EXPECT_EQ(first->nSumMode, 2);
  EXPECT_EQ(second->nSumMode, 3);
  EXPECT_EQ(second->nSumOwnerID, first_id);
  type_into(1333, u"0.5");
  EXPECT_FLOAT_EQ(first->fSumLimit, 0.5f);

  // The linked slider: its master and itself are no candidates.
  SetFocus(second_slider());
  view->SendMessage(WM_COMMAND, 32819, 0);
  pump();
  click_tab(6);
  EXPECT_EQ(SendMessageW(page_item(1332), LB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(page_item(1459)));
  EXPECT_FALSE(IsWindowEnabled(page_item(1332)));
  // "Select Master": the sheet shows the first slider, whose page lists the
  // linked one chosen, and what is typed there is the master's.
  click_item(1459);
  EXPECT_EQ(tab_captions()[size_t(active_tab())], u"Linked Controls");
  ASSERT_EQ(SendMessageW(page_item(1332), LB_GETCOUNT, 0, 0), 1);
  EXPECT_GT(SendMessageW(page_item(1332), LB_GETSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(page_item(1459)));
  type_into(1333, u"0.25");
  EXPECT_FLOAT_EQ(first->fSumLimit, 0.25f);
  EXPECT_FLOAT_EQ(second->fSumLimit, 1.0f);
  // Back to the linked slider to undo the link from its side.
  SetFocus(second_slider());
  view->SendMessage(WM_COMMAND, 32819, 0);
  pump();
  click_tab(6);
  advance(1000);
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)},
                                      u"", 1));
  click_item(1458);
  EXPECT_EQ(first->arrSumGroup.GetSize(), 0);
  EXPECT_EQ(second->nSumMode, 1);
  EXPECT_EQ(second->nSumOwnerID, 0);
  EXPECT_TRUE(IsWindowEnabled(page_item(1332)));
  EXPECT_FALSE(IsWindowEnabled(page_item(1459)));
}

}  // namespace
}  // namespace prop_test

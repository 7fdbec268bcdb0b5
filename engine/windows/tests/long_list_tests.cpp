// The long list in a logging host window: filling, scrolling past the
// 16-bit range, keys, finding by letter, dragging lines into a new order and
// the reordering dialog answered by the responder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/windows/list_reorder.h"
#include "engine/windows/long_list.h"
#include "engine/windows/scroll_bars.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "engine/windows/window_classes.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

constexpr int LIST_ID = 77;

class long_list : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    plat_reset_input_state();
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 400});
  }
  void TearDown() override {
    window_test::fixture::TearDown();
    unregister_window_classes();
  }

  HWND make_list(DWORD style = 0, int height = 200) {
    HWND list = CreateWindowExW(0, u"Trevik_longlist", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10, 200,
                                height, host, reinterpret_cast<HMENU>(intptr_t(LIST_ID)), nullptr, nullptr);
    if (list) window_test::names()[list] = "list";
    return list;
  }

  static void fill(HWND list, const std::vector<std::string>& lines) {
    std::vector<const char*> texts;
    for (const std::string& s : lines) texts.push_back(s.c_str());
    SendMessageW(list, LL_SET_ITEMS, WPARAM(texts.size()), reinterpret_cast<LPARAM>(texts.data()));
  }

  static longlist_view_info view(HWND list) {
    longlist_view_info v{};
    EXPECT_TRUE(longlist_view(list, &v));
    return v;
  }

  // Resizes the list to exactly `rows` full rows.
  static void size_to_rows(HWND list, int rows) {
    RECT outer, client;
    GetWindowRect(list, &outer);
    GetClientRect(list, &client);
    const int frame = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(list, nullptr, 0, 0, outer.right - outer.left, rows * view(list).row_height + frame,
                 SWP_NOMOVE | SWP_NOZORDER);
  }

  static std::vector<int> order_of(HWND list) {
    std::vector<int32_t> order(size_t(SendMessageW(list, LL_COUNT, 0, 0)));
    SendMessageW(list, LL_GET_ORDER, 0, reinterpret_cast<LPARAM>(order.data()));
    return {order.begin(), order.end()};
  }

  // The selection-changed notifications the host received.
  std::vector<WORD> notifications() const {
    std::vector<WORD> codes;
    for (const window_test::entry& e : window_test::log())
      if (e.hwnd == host && e.message == WM_COMMAND && LOWORD(e.wparam) == LIST_ID) codes.push_back(HIWORD(e.wparam));
    return codes;
  }

  HWND host = nullptr;
};

std::vector<std::string> numbered_lines(int count) {
  std::vector<std::string> lines;
  lines.reserve(size_t(count));
  for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST_F(long_list, a_hundred_thousand_lines_scroll_through_a_scaled_bar) {
  HWND list = make_list();
  fill(list, numbered_lines(100000));
  UpdateWindow(list);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(list, SB_VERT, &info);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, (100000 - 2) / 4 + 1);

  SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10000), 0);
  EXPECT_EQ(view(list).top, 40000);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 10000);
  UpdateWindow(list);
  // The row of a line is measured from the top line; lines above it sit at 0.
  const int row = view(list).row_height;
  EXPECT_EQ(SendMessageW(list, LL_ROW_OFFSET, 40003, 0), 3 * row);
  EXPECT_EQ(SendMessageW(list, LL_ROW_OFFSET, 12, 0), 0);
  char text[32];
  EXPECT_EQ(SendMessageW(list, LL_GET_TEXT, 40000, reinterpret_cast<LPARAM>(text)), 10);
  EXPECT_STREQ(text, "line 40000");
  EXPECT_EQ(SendMessageW(list, LL_GET_TEXT, 100000, reinterpret_cast<LPARAM>(text)), -1);
}

TEST_F(long_list, scroll_bar_helpers_fit_the_page_and_hide_a_bar_that_shows_everything) {
  HWND list = make_list();
  struct bar_case {
    int first, total, page, position, answer;
  };
  const bar_case cases[] = {
      {0, 50, 10, 45, 40},      // the page must fit: pulled back to 40
      {0, 50, 60, 20, 0},       // everything visible: the first position
      {5, 50, 50, 30, 5},       // a page equal to the range hides it too
      {0, 100000, 10, 50000, 50000},
      {0, 100, -1, 30, 1},      // a negative page only moves the thumb
  };
  for (const bar_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " " << c.page << " " << c.position);
    EXPECT_EQ(set_scroll_bar(list, SB_VERT, c.first, c.total, c.page, c.position), c.answer);
  }
  EXPECT_EQ(scroll_thumb_position(MAKEWPARAM(SB_THUMBTRACK, 100), 0, 32000), 100);
  EXPECT_EQ(scroll_thumb_position(MAKEWPARAM(SB_THUMBTRACK, 100), 0, 64000), 300);
}

TEST_F(long_list, keys_move_the_selection_and_tell_the_parent) {
  HWND list = make_list();
  fill(list, numbered_lines(200));
  size_to_rows(list, 10);
  ASSERT_EQ(view(list).full_rows, 10);
  EXPECT_EQ(SendMessageW(list, LL_SELECT, 50, 0), 50);
  SetFocus(list);
  pump_until_idle();
  window_test::clear();

  struct key_case {
    UINT key;
    int caret;
  };
  const key_case cases[] = {{VK_PRIOR, 41}, {VK_NEXT, 50}, {VK_DOWN, 51}, {VK_UP, 50}, {VK_END, 199}, {VK_HOME, 0}};
  for (const key_case& c : cases) {
    delvo_test::press_key(c.key);
    EXPECT_EQ(SendMessageW(list, LL_SELECTION, 0, 0), c.caret) << c.key;
    const longlist_view_info v = view(list);
    EXPECT_TRUE(c.caret >= v.top && c.caret < v.top + v.full_rows) << "the selection is in view";
  }
  EXPECT_EQ(notifications(), std::vector<WORD>(6, LLN_SELCHANGE));

  // Without a selection the arrows go to the former selection.
  EXPECT_EQ(SendMessageW(list, LL_SELECT, WPARAM(-1), 0), -1);
  delvo_test::press_key(VK_DOWN);
  EXPECT_EQ(SendMessageW(list, LL_SELECTION, 0, 0), 0);
}

TEST_F(long_list, a_typed_letter_finds_the_first_line_that_begins_with_it) {
  HWND list = make_list();
  fill(list, {"alpha", "beta", "mango", "melon", "mint", "zebra"});
  SetFocus(list);
  struct char_case {
    char16_t typed;
    int caret;
  };
  const char_case cases[] = {{u'm', 2}, {u'Z', 5}, {u'q', 5}, {u'a', 0}};
  for (const char_case& c : cases) {
    delvo_test::type_text(std::u16string(1, c.typed));
    EXPECT_EQ(SendMessageW(list, LL_SELECTION, 0, 0), c.caret) << char(c.typed);
  }
  // The find message scans from its start, wrapping, with "_" as a blank.
  fill(list, {"big cat", "small dog", "big_bird", "cat"});
  EXPECT_EQ(SendMessageW(list, LL_FIND, 0, reinterpret_cast<LPARAM>("big_c")), 0);
  EXPECT_EQ(SendMessageW(list, LL_FIND, 1, reinterpret_cast<LPARAM>("big b")), 2);
  EXPECT_EQ(SendMessageW(list, LL_FIND, 3, reinterpret_cast<LPARAM>("small")), 1);
  EXPECT_EQ(SendMessageW(list, LL_FIND, 0, reinterpret_cast<LPARAM>("horse")), -1);
}

TEST_F(long_list, dragging_a_line_reorders_and_a_release_outside_changes_nothing) {
  HWND list = make_list(LLS_REORDER);
  fill(list, {"a", "b", "c", "d", "e", "f"});
  const int row = view(list).row_height;
  // Each drag presses elsewhere in the line, as two presses in one place
  // in quick succession are a double click.
  auto drag = [&](int x, int from_row, int to_y) {
    delvo_test::drag_by_capture(list, {POINT{x, from_row * row + 1}, POINT{x, 1}, POINT{x, to_y}});
  };
  drag(5, 3, -40);
  EXPECT_EQ(order_of(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(SendMessageW(list, LL_COUNT, 0, 0), 6);
  SendMessageW(list, LL_SELECT, WPARAM(-1), 0);

  drag(25, 3, 1);
  EXPECT_EQ(order_of(list), (std::vector<int>{3, 0, 1, 2, 4, 5}));
  EXPECT_EQ(SendMessageW(list, LL_SELECTION, 0, 0), 0);
  char text[8];
  SendMessageW(list, LL_GET_TEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "d");
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(long_list, a_lifted_line_stays_the_lists_and_goes_back_when_the_drag_is_cut_short) {
  HWND list = make_list(LLS_REORDER);
  fill(list, {"a", "b", "c", "d", "e", "f"});
  const int row = view(list).row_height;
  // The line is lifted and still held: the list has six lines and the
  // order all six, as a program asking now sizes its buffer by the count.
  delvo_test::drag_by_capture(list, {POINT{5, 2 * row + 1}, POINT{5, 1}}, true);
  ASSERT_EQ(GetCapture(), list);
  EXPECT_EQ(order_of(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Another window takes the mouse before the release (a box shown mid-drag).
  SetCapture(host);
  ReleaseCapture();
  plat_inject_mouse_button(plat_mouse_button::left, false, delvo_test::screen_point(list, POINT{5, 1}));
  pump_until_idle();
  EXPECT_EQ(order_of(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  char text[8];
  for (int line = 0; line < 6; ++line) {
    ASSERT_EQ(SendMessageW(list, LL_GET_TEXT, WPARAM(line), reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_EQ(text[0], "abcdef"[line]);
  }
  // The next drag (pressed elsewhere in the line: not a double click) moves
  // the line as the first would have.
  delvo_test::drag_by_capture(list, {POINT{25, 2 * row + 1}, POINT{25, 1}});
  EXPECT_EQ(order_of(list), (std::vector<int>{2, 0, 1, 3, 4, 5}));
  // Lines the program adds or deletes keep the order in step with them.
  SendMessageW(list, LL_ADD, 0, reinterpret_cast<LPARAM>("g"));
  SendMessageW(list, LL_DELETE, 1, 0);
  EXPECT_EQ(order_of(list), (std::vector<int>{2, 1, 3, 4, 5, 6}));
}

TEST_F(long_list, lines_are_added_inserted_deleted_and_cut_at_the_length_limit) {
  HWND list = make_list();
  EXPECT_EQ(SendMessageW(list, LL_COUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LL_SELECTION, 0, 0), -1);
  SendMessageW(list, LL_ADD, 0, reinterpret_cast<LPARAM>("one"));
  SendMessageW(list, LL_ADD, 0, reinterpret_cast<LPARAM>("three"));
  SendMessageW(list, LL_INSERT, 1, reinterpret_cast<LPARAM>("two"));
  SendMessageW(list, LL_SELECT, 2, 0);
  SendMessageW(list, LL_DELETE, 0, 0);
  EXPECT_EQ(SendMessageW(list, LL_COUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(list, LL_SELECTION, 0, 0), 1) << "the selection follows its line";
  // A line longer than 65,535 bytes of two-byte characters is cut before a
  // character that would not fit whole.
  std::string long_line;
  for (int i = 0; i < 40000; ++i) long_line += "\xC3\xA9";
  SendMessageW(list, LL_ADD, 0, reinterpret_cast<LPARAM>(long_line.c_str()));
  EXPECT_EQ(SendMessageW(list, LL_TEXT_LENGTH, 2, 0), 65534);
  SendMessageW(list, LL_RESET, 0, 0);
  EXPECT_EQ(SendMessageW(list, LL_COUNT, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(list));
}

class reorder_dialog : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    plat_reset_input_state();
  }
  void TearDown() override {
    engine_ui_fixture::TearDown();
    unregister_window_classes();
  }
};

TEST_F(reorder_dialog, the_dialog_returns_the_order_the_user_dragged) {
  const char* texts[] = {"first", "second", "third", "fourth", "fifth"};
  int32_t order[5] = {-1, -1, -1, -1, -1};
  reorder_request request{"Order of the runs", order, texts, 5};
  for (bool ok : {false, true}) {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run([ok](HWND dialog) {
                                        HWND list = GetDlgItem(dialog, REORDER_LIST_ID);
                                        longlist_view_info v{};
                                        ASSERT_TRUE(longlist_view(list, &v));
                                        delvo_test::drag(list, {POINT{5, 3 * v.row_height + 1}, POINT{5, 1}});
                                        EXPECT_TRUE(delvo_test::click_item(dialog, ok ? IDOK : IDCANCEL));
                                      })},
                                      {}, 1);
    r.template_id = REORDER_TEMPLATE;
    plat_responder_add(std::move(r));
    EXPECT_EQ(reorder_list(&request, nullptr), ok ? 1 : 0);
    if (!ok) {
      EXPECT_EQ(order[0], -1) << "a cancelled dialog leaves the order alone";
    }
  }
  EXPECT_EQ(std::vector<int32_t>(order, order + 5), (std::vector<int32_t>{3, 0, 1, 2, 4}));
}

}  // namespace

// The element selection dialogs under injected clicks: 12 elements open the
// small dialog and 13 the large one, the marks follow the clicks; presets,
// adding and removing in the large dialog; marks from lists and spans.
#include <string>
#include <vector>

#include "engine/foundation/model_display.h"
#include "engine/foundation/subscript_marks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/subscript_dialogs.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::act;
using delvo_test::rule;

// Works the element dialogs and the marking functions on one small model, then compares what they
// leave behind: the VF_SELECTED flags of the elements and the selected_count of each range. Every
// test loads the model afresh and builds its range table first. For a dialog, a responder rule
// with the clicks is queued before run_subscript_dialog is called, because the marks can be read
// only once the dialog has been answered. The range pair shares b2 and b3 with big, so it serves
// as a preset there and as a range name in a list.
const char* const RANGES_MODEL =
    "{UTF-8}\n"
    "small : s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12 ~~|\n"
    "big : b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13 ~~|\n"
    "pair : b2, b3 ~~|\n"
    "x[small] = 1 ~~|\n"
    "y[big] = 2 ~~|\n"
    "FINAL TIME = 1 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

class SubscriptDialogs : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("r.qmf", settings_section(""), RANGES_MODEL)), 1);
    // Must follow the load: number_of and selected_count both read the table built here from the
    // current model.
    build_subscript_range_table(current_model, 0);
    plat_responder_install();
    plat_responder_clear_rules();
    // The tests compare the size of the log with exactly 1, so entries from an earlier test must
    // not remain.
    plat_responder_clear_log();
    clear_shown_messages();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // The runner is a global that one test sets, so it is put back here and not left to the tests
    // that follow.
    subscript_dialog_runner = nullptr;
    CommandTest::TearDown();
  }
  // Finds the row by comparing symbols, not names, and gives -1 for a name without a row.
  // selected_count uses the result as an index directly, so its argument must name a range of the
  // table.
  int32_t number_of(const char* range) {
    const auto& table = model_parts_of(current_model)->subscript_ranges;
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i].range == symtab_lookup(current_model, range)) return int32_t(i);
    return -1;
  }
  // Lists the marked elements in the order of the range, whatever the order of the clicks. Each
  // name is followed by a blank, so two marks read "s1 s6 " and no marks give an empty string.
  std::string marked(const char* range) {
    std::string names;
    for (int32_t e : range_elements(current_model, symtab_lookup(current_model, range)))
      if (var_flags_of(current_model, e) & VF_SELECTED) names += std::string(var_name(current_model, e)) + " ";
    return names;
  }
  int32_t selected_count(const char* range) {
    return model_parts_of(current_model)->subscript_ranges[size_t(number_of(range))].selected_count;
  }
  // A click on entry `index` of list `id`.
  static void click_entry(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    // The list gives the entry's rectangle in its own client coordinates, while the injected click
    // needs screen coordinates, hence the middle point and its conversion. The entry has to be in
    // view for the click to reach it.
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &at);
    plat_inject_click(at);
    // The click has to be handled before the caller looks at the list or clicks again.
    pump_until_idle();
  }
  static void click_button(HWND dialog, int id) {
    delvo_test::click_item(dialog, id);
  }
};

TEST_F(SubscriptDialogs, TwelveElementsOpenTheSmallDialogAndTheMarksFollowTheClicks) {
  std::u16string title;
  plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                             title.resize(64);
                                             // Cuts the 64-unit buffer down to the length the call
                                             // returns, which leaves out the terminator; otherwise
                                             // the comparison with the title would fail on the
                                             // padding.
                                             title.resize(size_t(GetWindowTextW(d, title.data(), 64)));
                                             // Entries count from 0, so 0, 2 and 5 are s1, s3 and
                                             // s6. The second click on 2 takes s3 out again, which
                                             // leaves s1 and s6.
                                             click_entry(d, 1476, 0);
                                             click_entry(d, 1476, 2);
                                             click_entry(d, 1476, 5);
                                             click_entry(d, 1476, 2);  // again: off
                                             // This button ends the dialog with IDOK, as the log
                                             // shows below, and the marks are compared after that.
                                             click_button(d, 1475);
                                           })}));
  EXPECT_EQ(run_subscript_dialog(current_model, number_of("small")), 1);
  auto log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].template_id, 225);
  EXPECT_EQ(log[0].result, IDOK);
  EXPECT_EQ(title, u"Elements of small");
  EXPECT_EQ(marked("small"), "s1 s6 ");
  EXPECT_EQ(selected_count("small"), 2);

  // Select all, then clear all.
  plat_responder_clear_rules();
  plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                             click_button(d, 1474);
                                             EXPECT_EQ(SendDlgItemMessageW(d, 1476, LB_GETSELCOUNT, 0, 0), 12);
                                           }),
                                           act(plat_ui_action::press, 1475)}));
  run_subscript_dialog(current_model, number_of("small"));
  EXPECT_EQ(selected_count("small"), 12);
  // Starts from the 12 marks the previous run left, so an empty result shows that 1477 took every
  // one of them away.
  plat_responder_add(rule(PLAT_UI_DIALOG, {act(plat_ui_action::press, 1477), act(plat_ui_action::press, 1475)}));
  run_subscript_dialog(current_model, number_of("small"));
  EXPECT_EQ(marked("small"), "");
}

TEST_F(SubscriptDialogs, ThirteenElementsOpenTheLargeDialogWithPresets) {
  // The mark is set before the dialog opens, so that the selected list has something to start
  // with. The function takes writable characters, and the temporary string lives until the call
  // has returned.
  mark_variable_list(current_model, std::string("b13").data());
  plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                             // The selected list starts with the marked element.
                                             EXPECT_EQ(SendDlgItemMessageW(d, 806, LB_GETCOUNT, 0, 0), 1);
                                             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 807)));
                                             // Presets: All, None, then the sub-range.
                                             EXPECT_EQ(SendDlgItemMessageW(d, 802, LB_GETCOUNT, 0, 0), 3);
                                             // Entry 2 is pair, after All and None. Choosing it
                                             // only selects b2 and b3 in list 799; they reach the
                                             // selected list 806 with the click on 803, making 3
                                             // entries with b13.
                                             click_entry(d, 802, 2);
                                             EXPECT_EQ(SendDlgItemMessageW(d, 799, LB_GETSELCOUNT, 0, 0), 2);
                                             click_button(d, 803);
                                             EXPECT_EQ(SendDlgItemMessageW(d, 806, LB_GETCOUNT, 0, 0), 3);
                                             // Remove the first selected entry (b2).
                                             click_entry(d, 806, 0);
                                             // b2 is entry 0 although b13 was in the list before
                                             // it, so the selected list follows the order of the
                                             // range and not the order of adding. Taking b2 out
                                             // leaves b3 and b13.
                                             click_button(d, 805);
                                             click_button(d, 801);
                                           })}));
  EXPECT_EQ(run_subscript_dialog(current_model, number_of("big")), 1);
  auto log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].template_id, 174);
  EXPECT_EQ(marked("big"), "b3 b13 ");
  EXPECT_EQ(selected_count("big"), 2);

  // Through the selection command's road: a number beyond the table is 1710.
  subscript_dialog_runner = run_subscript_dialog;
  EXPECT_EQ(open_subscript_dialog(99, nullptr, current_model), 0);
  // The log was not cleared, so the one entry is the dialog from above, and the refused number
  // opened no second one.
  EXPECT_TRUE(plat_responder_log().size() == 1u);
  ASSERT_FALSE(shown_messages().empty());
  // Searching backwards from position 0 tests for a prefix, so the shown message may go on after
  // the text of 1710.
  EXPECT_EQ(shown_messages().back().text.rfind(message_text(1710), 0), 0u);
}

TEST_F(SubscriptDialogs, MarksFromListsAndSpans) {
  std::string list = "pair,s4,nosuch,x,";
  // The result is not the number of marks: pair marks b2 and b3, and s4 marks itself, which makes
  // three. The names nosuch and x mark nothing and give one message each, in list order.
  EXPECT_EQ(mark_variable_list(current_model, list.data()), 2);
  EXPECT_EQ(marked("big"), "b2 b3 ");
  EXPECT_EQ(marked("small"), "s4 ");
  ASSERT_EQ(shown_messages().size(), 2u);
  EXPECT_EQ(shown_messages()[0].level, 5);
  EXPECT_NE(shown_messages()[0].text.find("nosuch"), std::string::npos);
  EXPECT_NE(shown_messages()[1].text.find("neither"), std::string::npos);
  // The list named pair, yet the count of big follows too, because b2 and b3 are elements of both
  // ranges.
  EXPECT_EQ(selected_count("big"), 2);

  // Positions count from 0 and both ends belong to the span: 4 to 6 gives b5, b6 and b7. An end
  // past the last position, 12, is cut there, so 11 to 40 gives b12 and b13.
  struct span_case {
    int first, last;
    const char* after;
  } spans[] = {
      {4, 6, "b5 b6 b7 "},
      {6, 6, "b5 b6 b7 "},   // no span: unchanged
      {13, 20, "b5 b6 b7 "}, // beyond the range: unchanged
      {11, 40, "b12 b13 "},
  };
  // The order of the cases matters: the two unchanged ones expect the marks of the first. A valid
  // span replaces earlier marks, as b2 and b3 from the list are gone after the first case.
  for (const auto& s : spans) {
    select_element_span(current_model, symtab_lookup(current_model, "big"), s.first, s.last);
    EXPECT_EQ(marked("big"), s.after) << s.first << ".." << s.last;
  }
}

}  // namespace

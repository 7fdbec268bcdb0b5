// The engine's question dialogs run headless from the language file's
// templates: the scripted responder opens them, injected keys and clicks edit
// their fields and press their buttons, and the answers come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "engine/windows/tests/engine_ui_fixture.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"

namespace {

class EngineDialogs : public engine_ui_fixture {
 protected:
  void SetUp() override {
    engine_ui_fixture::SetUp();
    // In strict mode a dialog that no rule answers is cancelled and recorded, so a missing rule
    // shows as a failure and does not leave the test waiting.
    plat_responder_set_strict(true);
    // Key and button state is shared by the whole process; a key left down by an earlier test
    // would change what the injected ones mean.
    plat_reset_input_state();
  }

  // Answers the next engine dialog of `template_id` by calling `act` with it.
  static void when_dialog(int template_id, std::function<void(HWND)> act) {
    // The rule must be in place before the dialog is opened, because the opening call returns only
    // when the dialog has ended. Anything `act` captures by reference has to live until then.
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(act))}, {}, 1);
    r.template_id = template_id;
    plat_responder_add(std::move(r));
  }
};

// Gives screen coordinates, as the injected clicks need: edges at 10 and 30 give 20.
POINT centre_of(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string item_text(HWND dialog, int id) {
  char buffer[256];
  // A result of zero or less becomes an empty string, so a missing field reads the same as an
  // empty one.
  int n = utf8_get_dlg_item_text(dialog, id, buffer, sizeof buffer);
  return std::string(buffer, size_t(n > 0 ? n : 0));
}

std::vector<std::string> list_texts(HWND dialog, int id) {
  std::vector<std::string> texts;
  int count = int(SendDlgItemMessageW(dialog, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char buffer[256];
    // LB_GETTEXT carries no buffer size, so the entries listed here must fit 256 bytes with their
    // zero. If the list does not exist the count is not positive and the result is empty.
    int n = int(utf8_send_dlg_item_message(dialog, id, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer)));
    texts.emplace_back(buffer, size_t(n > 0 ? n : 0));
  }
  return texts;
}

TEST_F(EngineDialogs, TextEntryIsEditedByKeysAndClosedByAClickOnOk) {
  std::string prompt_seen, text_seen;
  when_dialog(242, [&](HWND dialog) {
    prompt_seen = item_text(dialog, 1658);
    text_seen = item_text(dialog, 1660);
    // The field opens with its text selected; moving to the end drops the selection, so the typed
    // text follows "10" and does not replace it.
    plat_inject_keypress(VK_END);
    plat_inject_text(u" years \u00e9");
    // The typed characters must be in the field before the click closes the dialog. The click
    // itself is left to the dialog's own loop.
    pump_until_idle();
    plat_inject_click(centre_of(GetDlgItem(dialog, IDOK)));
  });
  const char* answer = ask_user_text_ex(nullptr, "How long?", "10", nullptr);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "10 years \u00e9");
  EXPECT_EQ(prompt_seen, "How long?");
  EXPECT_EQ(text_seen, "10");
  EXPECT_TRUE(plat_responder_unanswered().empty());
  // The record says which dialog it was and how its own input ended it.
  auto log = plat_responder_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().template_id, 242);
  EXPECT_EQ(log.back().module, "delvosim");
  EXPECT_EQ(log.back().result, IDOK);
}

TEST_F(EngineDialogs, EscapeCancelsTheTextEntry) {
  when_dialog(242, [](HWND) { plat_inject_keypress(VK_ESCAPE); });
  EXPECT_EQ(ask_user_text_ex(nullptr, "Name?", "x", nullptr), nullptr);
}

TEST_F(EngineDialogs, TwoFieldTemplateAnswersBothTexts) {
  std::string first_seen, second_seen;
  when_dialog(269, [&](HWND dialog) {
    first_seen = item_text(dialog, 1661);
    second_seen = item_text(dialog, 1659);
    // No End key here, so "abc" replaces the selected "one" in the first field.
    plat_inject_text(u"abc");
    plat_inject_click(centre_of(GetDlgItem(dialog, 1659)));
    // The click has to move the focus before the next keys are sent, or they would go to the first
    // field. A click selects nothing, so "two" is kept and "def" is added after it.
    pump_until_idle();
    plat_inject_keypress(VK_END);
    plat_inject_text(u"def");
    plat_inject_keypress(VK_RETURN);
  });
  const char* answer = ask_user_text_ex(nullptr, "First", "one", "two");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(first_seen, "one");
  EXPECT_EQ(second_seen, "two");
  // Both texts, one after the other, each ended by its zero byte.
  EXPECT_STREQ(answer, "abc");
  // "abc" and its zero take four bytes, so the second text starts at offset 4.
  EXPECT_STREQ(answer + 4, "twodef");
}

TEST_F(EngineDialogs, ListChoiceByKeysAndByDoubleClick) {
  const char* names[] = {"alpha", "beta", "gamma"};
  std::vector<std::string> shown;
  std::string caption;
  when_dialog(240, [&](HWND dialog) {
    shown = list_texts(dialog, 1660);
    char buffer[64];
    int n = utf8_get_window_text(dialog, buffer, sizeof buffer);
    caption.assign(buffer, size_t(n > 0 ? n : 0));
    // The list opens on row 0, the last argument of the call, so one step down chooses row 1.
    plat_inject_keypress(VK_DOWN);
    plat_inject_keypress(VK_RETURN);
  });
  EXPECT_EQ(ask_user_list_choice("Pick one", names, 3, 0), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(caption, "Pick one");

  when_dialog(240, [](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1660);
    RECT item;
    SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    // The row's rectangle is relative to the list, while the click needs a screen point.
    ClientToScreen(list, &p);
    plat_inject_click(p);
    // The second click falls on the same point after the first has been handled, and the two
    // together count as a double click, which chooses the row without the OK button. The list
    // opens with no row chosen (-1), so the 2 can come only from the mouse.
    pump_until_idle();
    plat_inject_click(p);
  });
  EXPECT_EQ(ask_user_list_choice("Pick one", names, 3, -1), 2);
}

TEST_F(EngineDialogs, UnansweredDialogIsCancelledAndRecordedInStrictMode) {
  const char* names[] = {"one"};
  // No rule was added, so the dialog is cancelled; -1 is the list's answer for no choice.
  EXPECT_EQ(ask_user_list_choice("Nobody answers", names, 1, 0), -1);
  auto unanswered = plat_responder_unanswered();
  ASSERT_EQ(unanswered.size(), 1u);
  EXPECT_EQ(unanswered[0].template_id, 240);
  // The unanswered entry was expected here and is removed so that it is not left in the log after
  // the test.
  plat_responder_clear_log();
}

TEST_F(EngineDialogs, InteractiveAskUserTextShowsThePromptAsTitle) {
  // With the flag set, as the fixture leaves it, this question would not open a dialog. It is a
  // global, so the test sets it back at the end.
  engine_non_interactive = false;
  std::string caption, field;
  when_dialog(241, [&](HWND dialog) {
    char buffer[64];
    int n = utf8_get_window_text(dialog, buffer, sizeof buffer);
    caption.assign(buffer, size_t(n > 0 ? n : 0));
    field = item_text(dialog, 515);
    plat_inject_text(u"typed");
    plat_inject_keypress(VK_RETURN);
  });
  const char* answer = ask_user_text("Prompt", "old");
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "typed");
  EXPECT_EQ(caption, "Prompt");
  EXPECT_EQ(field, "old");
  // Cancelled, there is no text.
  when_dialog(241, [](HWND) { plat_inject_keypress(VK_ESCAPE); });
  EXPECT_EQ(ask_user_text("Prompt", "old"), nullptr);
  engine_non_interactive = true;
}

TEST_F(EngineDialogs, CodePageChoices) {
  const struct {
    int choice;
    uint32_t codepage;
    const char* name;
  } cases[] = {{1, 65001, "Unicode UTF-8 (Trevik Standard)"}, {2, 1252, "ANSI Standard (ASCII + Latin)"},
               {3, 1256, "Arabic"},      {5, 28592, "Central European"}, {10, 20866, "Cyrillic (KO18-R)"},
               {16, 50225, "Korean (ISO)"}, {19, 1258, "Vietnamese"},
               // Outside the list counts as the first choice.
               {0, 65001, "Unicode UTF-8 (Trevik Standard)"}, {20, 65001, "Unicode UTF-8 (Trevik Standard)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(codepage_of_choice(c.choice), c.codepage) << c.choice;
    EXPECT_STREQ(codepage_choice_name(c.choice), c.name) << c.choice;
  }
  // Interactive, the list shows the names (without UTF-8 when asked) and
  // the chosen row counts from the first shown.
  engine_non_interactive = false;
  std::vector<std::string> shown;
  when_dialog(240, [&](HWND dialog) {
    shown = list_texts(dialog, 1660);
    plat_inject_keypress(VK_DOWN);
    plat_inject_keypress(VK_RETURN);
  });
  // Without the UTF-8 entry the first row shown is choice 2. One step down is row 1, and 2 + 1
  // gives choice 3.
  EXPECT_EQ(choose_codepage("Code page?", 1), 3);
  engine_non_interactive = true;
  // The choices run from 1 to 19; leaving out UTF-8 gives 18 rows.
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown[0], "ANSI Standard (ASCII + Latin)");
}

TEST_F(EngineDialogs, MissingTemplateGivesMinusOne) {
  EXPECT_EQ(lang_dialog_box(9999, nullptr, nullptr, 0), -1);
  // A dialog that could not be opened must not leave the count of open modal dialogs raised.
  EXPECT_EQ(engine_modal_count, 0);
}

}  // namespace

namespace {

// Returning true for WM_INITDIALOG lets the system set the first focus; false for the rest leaves
// them to the default dialog handling.
INT_PTR plain_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// A modeless dialog replaces the one its variable holds, and the modeless
// list keeps only the living one, at the front.
TEST_F(EngineDialogs, ModelessDialogReplacesTheOneBefore) {
  HWND dialog = nullptr;
  // The variable is passed by address: the call reads the dialog it held before and stores the new
  // one there.
  lang_dialog_create(242, plain_proc, nullptr, &dialog, 1);
  ASSERT_NE(dialog, nullptr);
  HWND first = dialog;
  EXPECT_EQ(modeless_window(0), first);
  lang_dialog_create(241, plain_proc, nullptr, &dialog, 1);
  ASSERT_NE(dialog, nullptr);
  // The earlier dialog is really destroyed and not just hidden, and it leaves the list, so the
  // count below stays at 1.
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(modeless_count(), 1);
  EXPECT_EQ(modeless_window(0), dialog);
  EXPECT_NE(GetDlgItem(dialog, 515), nullptr);  // template 241's field
  // A template that does not exist leaves no dialog behind.
  HWND kept = dialog;
  // The old dialog is closed even though no new one can take its place, and the variable is set to
  // null, so it never keeps the handle of a destroyed window.
  lang_dialog_create(9999, plain_proc, nullptr, &dialog, 1);
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(IsWindow(kept));
  EXPECT_EQ(modeless_count(), 0);
}

}  // namespace

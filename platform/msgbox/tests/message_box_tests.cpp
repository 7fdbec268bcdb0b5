// MessageBoxW: buttons and defaults per type, the keyboard, the record,
// modality, bad arguments, boxes from other threads, and how a box looks.
#include <thread>

#include <functional>

#include "platform/clipboard/clipboard.h"
#include "platform/msgbox/message_box_layout.h"
#include "platform/win32/common_dialogs.h"
#include "platform/msgbox/tests/msgbox_fixture.h"
#include "platform/win32/error.h"
#include "platform/win32/thread.h"
#include "platform/window/input_injection.h"
#include "platform/window/modal_loop.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/temp_dir.h"

using namespace msgbox_test;

namespace {

// Ways to end a box without naming a button. A failing check prints the number, so 1 is Enter and
// 4 is WM_CLOSE.
enum class input { none, enter, escape, alt_f4, close_message };

// Keys are injected as keyboard input and go to whatever has the focus; only the close message is
// aimed at the box itself. It is posted, not sent, so the box's own message loop picks it up after
// the rule's action has returned.
void send(input what, HWND box) {
  switch (what) {
    case input::none: break;
    case input::enter: plat_inject_keypress(VK_RETURN); break;
    case input::escape: plat_inject_keypress(VK_ESCAPE); break;
    case input::alt_f4:
      // Alt is held down around F4 so that the pair arrives as a system key, and let go again so
      // that it does not stay down for later input.
      plat_inject_key(VK_MENU, true);
      plat_inject_keypress(VK_F4);
      plat_inject_key(VK_MENU, false);
      break;
    case input::close_message: PostMessageW(box, WM_CLOSE, 0, 0); break;
  }
}

}  // namespace

TEST_F(MessageBoxes, ButtonsDefaultsAndKeysPerType) {
  struct row {
    UINT type;
    std::vector<int> buttons;
    int default_id;  // unanswered, and Enter
    // A box without a Cancel button, such as Abort, Retry, Ignore or Yes, No, ignores these inputs
    // and then ends unanswered with its default. So with MB_DEFBUTTON2 the Abort, Retry, Ignore
    // row expects IDRETRY. A box with OK alone gives IDOK.
    int escape;      // Esc, Alt+F4 and WM_CLOSE (the default when they do nothing)
  } rows[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDIGNORE},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, IDRETRY},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
      {MB_RETRYCANCEL | MB_DEFBUTTON3, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},  // beyond the count: the first
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON4, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCONTINUE, IDCANCEL},
      {MB_OK | MB_HELP, {IDOK, IDHELP}, IDOK, IDOK},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << r.type);
    // The first call of each row must find no rule, as it checks the unanswered result, and the
    // log must hold that one box alone.
    plat_responder_clear_rules();
    plat_responder_clear_log();
    EXPECT_EQ(MessageBoxW(owner_, u"Text", u"Caption", r.type), r.default_id);
    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].buttons, r.buttons);
    EXPECT_EQ(log[0].result, r.default_id);
    // Each closing button, pressed by a rule.
    for (int id : r.buttons) {
      // Help does not close the box, so it can never be the result.
      if (id == IDHELP) continue;
      plat_responder_clear_rules();
      plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, id)}));
      EXPECT_EQ(MessageBoxW(owner_, u"Text", u"Caption", r.type), id);
    }
    // The keyboard.
    struct key {
      input what;
      int result;
    } keys[] = {{input::enter, r.default_id},
                {input::escape, r.escape},
                {input::alt_f4, r.escape},
                {input::close_message, r.escape}};
    for (const key& k : keys) {
      plat_responder_clear_rules();
      // The rule only sends the input and presses nothing itself. It captures k by reference,
      // which works because it runs within the MessageBoxW call below and is cleared before the
      // next key.
      plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([&](HWND box) { send(k.what, box); })}));
      EXPECT_EQ(MessageBoxW(owner_, u"Text", u"Caption", r.type), k.result) << "input " << int(k.what);
    }
  }
}

TEST_F(MessageBoxes, AButtonsLetterPressesIt) {
  // The letter works without Alt. An unanswered box would give IDYES and Esc would give IDCANCEL,
  // so IDNO can come only from the letter.
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([](HWND) { plat_inject_text(u"n"); })}));
  EXPECT_EQ(MessageBoxW(owner_, u"Text", u"Caption", MB_YESNOCANCEL), IDNO);
}

TEST_F(MessageBoxes, EverythingShownIsRecorded) {
  // The last argument is a caption pattern, so this rule answers the first box alone. The second
  // has no caption of its own and ends unanswered with its default.
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, IDNO)}, u"Save*"));
  EXPECT_EQ(MessageBoxW(owner_, u"Save the changes?", u"Save", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Done.", nullptr, MB_OK | MB_ICONINFORMATION), IDOK);
  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, PLAT_UI_MESSAGE_BOX);
  EXPECT_EQ(log[0].caption, u"Save");
  EXPECT_EQ(log[0].text, u"Save the changes?");
  EXPECT_EQ(log[0].icon, MB_ICONQUESTION);
  EXPECT_EQ(log[0].owner, owner_);
  EXPECT_EQ(log[0].thread, GetCurrentThreadId());
  EXPECT_TRUE(log[0].answered);
  EXPECT_EQ(log[0].result, IDNO);
  EXPECT_EQ(log[1].caption, u"Error");  // no caption given
  // MB_ICONINFORMATION and MB_ICONASTERISK are two names for the same value.
  EXPECT_EQ(log[1].icon, MB_ICONASTERISK);
  EXPECT_EQ(log[1].owner, nullptr);
  EXPECT_FALSE(log[1].answered);
  EXPECT_EQ(log[1].result, IDOK);
}

TEST_F(MessageBoxes, PressingAButtonTheBoxLacksEndsWithTheDefault) {
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, IDYES)}));
  // The second button is made the default, so IDCANCEL shows that the box ended with its default
  // and not simply with its first button.
  EXPECT_EQ(MessageBoxW(owner_, u"Text", u"Caption", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  // IDYES is 6, the number named in the note.
  EXPECT_EQ(log[0].note, "no button 6: ended with the default");
}

TEST_F(MessageBoxes, BadArgumentsFailWithoutShowingAnything) {
  // Destroyed at once to get a handle that is not null but no longer names a window.
  HWND gone = make_owner(u"Gone");
  DestroyWindow(gone);
  struct row {
    HWND owner;
    UINT type;
    DWORD error;
  } rows[] = {
      {nullptr, 0x7, ERROR_INVALID_PARAMETER},                          // no such button set
      {nullptr, MB_OK | 0x50, ERROR_INVALID_PARAMETER},                 // no such icon
      {nullptr, MB_OK | 0x400, ERROR_INVALID_PARAMETER},                // no fifth default
      {nullptr, MB_SYSTEMMODAL | MB_TASKMODAL, ERROR_INVALID_PARAMETER},
      {nullptr, 0x01000000, ERROR_INVALID_PARAMETER},                   // an unknown flag
      {gone, MB_OK, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const row& r : rows) {
    // Cleared before each call, so an error left by the previous row cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(MessageBoxW(r.owner, u"Text", u"Caption", r.type), 0) << std::hex << r.type;
    EXPECT_EQ(GetLastError(), r.error) << std::hex << r.type;
  }
  EXPECT_TRUE(plat_responder_log().empty());
  // Very long text is shown (and recorded) whole.
  std::u16string long_text(100000, u'x');
  EXPECT_EQ(MessageBoxW(owner_, long_text.c_str(), u"Long", MB_OK), IDOK);
  // A count of one also shows that none of the refused calls above left a record.
  ASSERT_EQ(plat_responder_log().size(), 1u);
  EXPECT_EQ(plat_responder_log()[0].text.size(), long_text.size());
}

TEST_F(MessageBoxes, TheOwnerOrTheWholeTaskIsDisabledMeanwhile) {
  HWND other = make_owner(u"Other");
  // Disabled before any box opens. A task modal box must not enable it on closing, since the box
  // was not what disabled it.
  HWND already_disabled = make_owner(u"Disabled");
  EnableWindow(already_disabled, FALSE);
  struct row {
    const char* name;
    HWND owner;
    UINT type;
    // What is expected while the box is up. An owner alone is disabled by a plain box. A task
    // modal box without an owner disables both windows, and a plain box without one disables
    // neither.
    bool owner_disabled, other_disabled;
  } rows[] = {
      {"application modal", owner_, MB_OK, true, false},
      {"task modal without an owner", nullptr, MB_OK | MB_TASKMODAL, true, true},
      {"no owner", nullptr, MB_OK, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    plat_responder_clear_rules();
    // Left empty until the rule runs. An empty optional equals neither true nor false, so a rule
    // that never ran fails both comparisons.
    std::optional<bool> owner_enabled, other_enabled;
    plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([&](HWND) {
                                                    owner_enabled = IsWindowEnabled(owner_) != FALSE;
                                                    other_enabled = IsWindowEnabled(other) != FALSE;
                                                  }),
                                                  act(plat_ui_action::press, IDOK)}));
    EXPECT_EQ(MessageBoxW(r.owner, u"Text", u"Caption", r.type), IDOK);
    EXPECT_EQ(owner_enabled, !r.owner_disabled);
    EXPECT_EQ(other_enabled, !r.other_disabled);
    // By the time MessageBoxW returns, whatever the box disabled must be usable again.
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_FALSE(IsWindowEnabled(already_disabled));
  }
}

TEST_F(MessageBoxes, ABoxFromAWorkerThreadIsAnsweredThere) {
  // Added on the main thread but applied to a box on another one: rules are shared between
  // threads. The default here would be IDYES, so IDNO shows that the rule was used.
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {act(plat_ui_action::press, IDNO)}, u"Worker"));
  int result = 0;
  DWORD worker_id = 0;
  std::thread worker([&] {
    worker_id = GetCurrentThreadId();
    result = MessageBoxW(nullptr, u"Carry on?", u"Worker", MB_YESNO | MB_ICONWARNING);
  });
  // The main thread waits here without handling messages, so the box has to be answered entirely
  // on its own thread. The join also makes it sound to read result and worker_id, which the worker
  // wrote without a lock.
  worker.join();
  EXPECT_EQ(result, IDNO);
  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].thread, worker_id);
  EXPECT_NE(log[0].thread, GetCurrentThreadId());
  EXPECT_EQ(log[0].result, IDNO);
}

// Works on computed rectangles alone, so it needs neither the fixture nor a window on screen.
TEST(MessageBoxLayout, IconTextAndButtons) {
  HFONT font = nullptr;  // the stock font: only the proportions matter here
  struct row {
    const char* name;
    std::u16string text;
    bool icon;
    size_t buttons;
  } rows[] = {
      {"short text, one button", u"Done.", false, 1},
      {"short text beside an icon", u"Done.", true, 3},
      {"a long line wraps", std::u16string(60, u'w') + u" " + std::u16string(60, u'w'), true, 2},
      {"lines of their own", u"One\nTwo\nThree", false, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row is checked by relations between the rectangles and not by exact pixels, which would
    // change with the font.
    plat_box_layout l = plat_box_layout_for(r.text, font, r.icon, r.buttons);
    EXPECT_EQ(l.buttons.size(), r.buttons);
    // The limit is on the text alone; the icon and the margins come on top of it. The long row can
    // break at its one space, between two runs of 60 letters.
    EXPECT_LE(l.text.right - l.text.left, plat_box_wrap_width());
    if (r.icon) {
      EXPECT_GE(l.text.left, l.icon.right);
    }
    for (const RECT& b : l.buttons) {
      EXPECT_GE(b.top, std::max(l.text.bottom, l.icon.bottom));  // below the text and the icon
      EXPECT_GE(b.left, 0);
      EXPECT_LE(b.right, l.client.cx);
      EXPECT_LE(b.bottom, l.client.cy);
    }
    // The row is centred.
    EXPECT_NEAR(l.buttons.front().left, l.client.cx - l.buttons.back().right, 1);
    EXPECT_LE(l.text.right, l.client.cx);
  }
  plat_box_layout one_line = plat_box_layout_for(u"Done.", font, false, 1);
  // The same long text without an icon must come out taller than one line, which shows that it was
  // wrapped and not cut off.
  plat_box_layout wrapped = plat_box_layout_for(std::u16string(60, u'w') + u" " + std::u16string(60, u'w'), font,
                                                false, 1);
  EXPECT_GT(wrapped.text.bottom - wrapped.text.top, one_line.text.bottom - one_line.text.top);
}

TEST_F(MessageBoxes, LooksLikeABox) {
  WNDCLASSEXW wc{};
  // Without the Button class there would be no proper buttons to compare, so the test is skipped
  // instead of failed.
  if (!GetClassInfoExW(nullptr, u"Button", &wc)) GTEST_SKIP() << "the Button class is not registered yet";
  testing::AssertionResult same = testing::AssertionFailure() << "not drawn";
  // The picture is taken while the box is still open, and only then is Cancel pressed. If the rule
  // never runs, same keeps its "not drawn" failure.
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([&](HWND box) {
                                                  same = delvo_test::matches_golden(
                                                      plat_window_surface(box, nullptr), "msgbox_question_three");
                                                }),
                                                act(plat_ui_action::press, IDCANCEL)}));
  EXPECT_EQ(MessageBoxW(owner_, u"Save the changes to \"Report 3\" before closing?", u"Editor",
                        MB_YESNOCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  EXPECT_TRUE(same);
}

TEST_F(MessageBoxes, RulesFromAFileAnswerBoxes) {
  delvo_test::temp_dir dir;
  // Both lines match the first box, and the one naming the caption and text wins. The second box's
  // text has no "changes" in it, so only the general line fits. Its IDOK differs from that box's
  // default, Cancel, so the rule must have acted.
  dir.write("answers.txt",
            "when message box press IDOK\n"
            "when message box caption \"Save*\" text \"*changes*\" press IDNO\n");
  std::string error;
  // Loading reports a bad line through error, which is printed if the check fails.
  ASSERT_TRUE(plat_responder_load_file(dir.file("answers.txt").c_str(), &error)) << error;
  EXPECT_EQ(MessageBoxW(owner_, u"Keep the changes?", u"Save", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBoxW(owner_, u"Keep the file?", u"Save", MB_OKCANCEL | MB_DEFBUTTON2), IDOK);
}

namespace {

// The last WM_HELP an owner received.
HELPINFO help_seen{};
// Kept apart from help_seen so that a request that never came is told from one whose fields are
// zero.
bool help_arrived = false;

LRESULT help_owner_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_HELP) {
    // The record is copied because the pointer in lParam is good only while the message is being
    // handled.
    help_seen = *reinterpret_cast<const HELPINFO*>(lparam);
    help_arrived = true;
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

TEST_F(MessageBoxes, HelpGoesToTheOwnerAndLeavesTheBoxUp) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The request is delivered to the owner's window procedure, so the test needs an owner of a
  // class of its own to catch it.
  wc.lpfnWndProc = help_owner_proc;
  wc.lpszClassName = u"MsgBoxHelpOwner";
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, u"MsgBoxHelpOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  made_.push_back(owner);
  struct row {
    const char* name;
    // Asks for help in one particular way, given the box. It runs inside the box's own message
    // loop.
    std::function<void(HWND)> ask;
  } rows[] = {
      {"the Help button", [](HWND box) { SendMessageW(GetDlgItem(box, IDHELP), BM_CLICK, 0, 0); }},
      {"F1", [](HWND) { plat_inject_keypress(VK_F1); }},
      {"Enter on the focused Help button",
       [](HWND box) {
         // With the focus on Help, Enter must press that button and not the box's default, Yes.
         SetFocus(GetDlgItem(box, IDHELP));
         plat_inject_keypress(VK_RETURN);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    help_arrived = false;
    help_seen = {};
    HWND shown = nullptr;
    plat_responder_clear_rules();
    // The box still takes its "n" after the help: it stayed up.
    plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([&](HWND box) {
                                                    shown = box;
                                                    r.ask(box);
                                                    plat_inject_text(u"n");
                                                  })}));
    // Yes is the default, so IDNO can come only from the "n" typed after the help request.
    EXPECT_EQ(MessageBoxW(owner, u"Delete it?", u"Editor", MB_YESNO | MB_HELP), IDNO);
    ASSERT_TRUE(help_arrived);
    EXPECT_EQ(help_seen.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(help_seen.iContextType, HELPINFO_WINDOW);
    // The request names the box itself, not the Help button, and the control id stays 0 however
    // the help was asked for.
    EXPECT_EQ(help_seen.hItemHandle, shown);
    EXPECT_EQ(help_seen.iCtrlId, 0);
  }
}

TEST_F(MessageBoxes, CtrlCCopiesTheBoxAsText) {
  struct row {
    const char* name;
    UINT key;
  } rows[] = {{"Ctrl+C", 'C'}, {"Ctrl+Insert", VK_INSERT}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Emptied for each row, so the second key cannot pass on the text that the first one copied.
    plat_clipboard_clear();
    plat_responder_clear_rules();
    plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([&](HWND) {
                                                    // Ctrl is held around the key and let go before Esc,
                                                    // so that Esc arrives as a plain key. The box is
                                                    // still up after copying, and Esc then ends it with
                                                    // IDCANCEL.
                                                    plat_inject_key(VK_CONTROL, true);
                                                    plat_inject_keypress(r.key);
                                                    plat_inject_key(VK_CONTROL, false);
                                                    plat_inject_keypress(VK_ESCAPE);
                                                  })}));
    EXPECT_EQ(MessageBoxW(owner_, u"Save the changes?", u"Editor", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
    // The copied text has the caption, the message and the buttons between dashed rules, with CR
    // LF line ends. Each button's label is followed by three spaces, the last one included, and
    // has no access key mark.
    EXPECT_EQ(plat_clipboard_text(),
              u"---------------------------\r\nEditor\r\n---------------------------\r\nSave the changes?\r\n"
              u"---------------------------\r\nYes   No   Cancel   \r\n---------------------------\r\n");
  }
  // C alone copies nothing (nor presses a button).
  plat_clipboard_clear();
  plat_responder_clear_rules();
  plat_responder_add(rule(PLAT_UI_MESSAGE_BOX, {run([](HWND) {
                                                  // C comes before the "n" on purpose: if it had
                                                  // pressed Cancel, the result would be IDCANCEL and
                                                  // not IDNO.
                                                  plat_inject_keypress('C');
                                                  plat_inject_text(u"n");
                                                })}));
  EXPECT_EQ(MessageBoxW(owner_, u"Save the changes?", u"Editor", MB_YESNOCANCEL), IDNO);
  EXPECT_FALSE(plat_clipboard_has_text());
}

// The responder as the modal-loop hook: what it does to dialogs, boxes and
// menus with and without a rule, in strict and lenient mode, and nested.
#include <optional>

#include "platform/responder/tests/responder_fixture.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/message_box.h"
#include "platform/window/modal_loop.h"

using namespace responder_test;

namespace {

// A stand-in dialog: answers DM_GETDEFID as told, records its commands, and
// ends its loop on a command when told to (as a dialog procedure calling
// EndDialog would).
struct fake_dialog {
  LRESULT defid = 0;
  bool ends_on_command = true;
  std::vector<std::pair<int, int>> commands;  // id, notification
};

// The state pointer travels in lpCreateParams and is stored at WM_NCCREATE. Until then d is null,
// so messages sent earlier, and WM_NCCREATE itself, go to DefWindowProcW, which must see that
// message for the window to be created with its caption.
LRESULT fake_dialog_proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  auto* d = reinterpret_cast<fake_dialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (m == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  if (d && m == DM_GETDEFID) return d->defid;
  if (d && m == WM_COMMAND) {
    d->commands.emplace_back(LOWORD(w), HIWORD(w));
    // The command is recorded first, then the loop ends with the button's id as its result. Other
    // notifications are recorded but leave the loop running.
    if (d->ends_on_command && HIWORD(w) == BN_CLICKED) plat_modal_end(hwnd, LOWORD(w));
    return 0;
  }
  return DefWindowProcW(hwnd, m, w, l);
}

// A list that knows three colours and keeps the selection.
LRESULT fake_list_proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  static const std::u16string entries[] = {u"Red", u"Green", u"Blue"};
  if (m == LB_FINDSTRINGEXACT) {
    // The position in entries is the list index: "Blue" gives 2, while "Mauve" gives LB_ERR, which
    // the test of a missing entry relies on. The comparison here is exact, case included.
    for (size_t i = 0; i < 3; ++i)
      if (entries[i] == plat_wview(reinterpret_cast<LPCWSTR>(l))) return LRESULT(i);
    return LB_ERR;
  }
  if (m == LB_SETCURSEL) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(w));
    return LRESULT(w);
  }
  return DefWindowProcW(hwnd, m, w, l);
}

// Window classes last for the whole process while the fixture's SetUp runs for each test, so the
// flag keeps them from being registered twice. One WNDCLASSEXW is reused, as registering copies
// what it needs.
void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = fake_dialog_proc;
  wc.lpszClassName = u"FakeDialog";
  RegisterClassExW(&wc);
  wc.lpfnWndProc = fake_list_proc;
  wc.lpszClassName = u"FakeList";
  RegisterClassExW(&wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"FakeEdit";
  RegisterClassExW(&wc);
}

// Gives each test a visible owner window and a way to run a modal loop without the real dialog
// manager. A test makes a window with make_dialog, adds rules if it wants any, calls run_loop, and
// then checks three things: the loop's result, the commands the fake dialog received, and the
// responder's log.
class ResponderLoops : public Responder {
 protected:
  void SetUp() override {
    Responder::SetUp();
    // These tests read the notes of rules that could not act.
    plat_responder_set_failure_hook([](const std::string&) {});
    register_classes();
    owner_ = CreateWindowExW(0, u"FakeDialog", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, &owner_state_);
  }
  void TearDown() override {
    // Destroying a window also destroys those it owns, so a nested dialog may be gone before its
    // turn comes.
    for (HWND w : made_)
      if (IsWindow(w)) DestroyWindow(w);
    DestroyWindow(owner_);
    delvo_test::fail_tests_on_responder_failures();
    Responder::TearDown();
  }
  // The window keeps the state pointer, so the state must live as long as the window does. Without
  // an owner given, the fixture's own window is used. The handle is kept in made_ for TearDown to
  // destroy.
  HWND make_dialog(const char16_t* caption, fake_dialog* state, HWND owner = nullptr) {
    HWND h = CreateWindowExW(0, u"FakeDialog", caption, WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 120,
                             owner ? owner : owner_, nullptr, nullptr, state);
    made_.push_back(h);
    return h;
  }
  // Runs a loop of `kind` over `window`, as the dialog manager would.
  static INT_PTR run_loop(HWND window, HWND owner, const char* kind, INT_PTR default_result = IDCANCEL,
                          int template_id = 0) {
    plat_modal loop;
    loop.window = window;
    loop.owner = owner;
    loop.kind = kind;
    loop.default_result = default_result;
    loop.template_id = template_id;
    // Returns once something ends the loop. Reporting the end afterwards lets the responder record
    // a loop it has not seen yet.
    INT_PTR r = plat_modal_run(loop);
    plat_responder_loop_ended(loop);
    return r;
  }
  HWND owner_ = nullptr;
  fake_dialog owner_state_;
  std::vector<HWND> made_;
};

}  // namespace

// A defid made with DC_HASDEFID names button 5 as the default; a defid of 0 lacks that flag, so
// IDOK is pressed instead. The third row's dialog ignores the press, yet the loop still ends with
// IDOK. In strict mode button 5 is left alone and the result is IDCANCEL.
TEST_F(ResponderLoops, AnUnansweredDialogPerMode) {
  struct row {
    const char* name;
    bool strict;
    LRESULT defid;
    bool ends_on_command;
    INT_PTR result;
    std::vector<std::pair<int, int>> commands;
    bool listed;  // among plat_responder_unanswered()
  } rows[] = {
      {"lenient: its default push button is pressed", false, MAKELRESULT(5, DC_HASDEFID), true, 5, {{5, BN_CLICKED}},
       false},
      {"lenient, no default button: IDOK", false, 0, true, IDOK, {{IDOK, BN_CLICKED}}, false},
      {"lenient, the press does not end it: it ends with that id", false, 0, false, IDOK, {{IDOK, BN_CLICKED}},
       false},
      {"strict: IDCANCEL, nothing pressed, listed", true, MAKELRESULT(5, DC_HASDEFID), true, IDCANCEL, {}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    plat_responder_clear_log();
    plat_responder_set_strict(r.strict);
    fake_dialog d{r.defid, r.ends_on_command, {}};
    HWND dlg = make_dialog(u"Unexpected", &d);
    // The loop's own default result is -1, which no row expects, so a matching result shows that
    // the responder chose it.
    EXPECT_EQ(run_loop(dlg, owner_, PLAT_UI_DIALOG, -1, 241), r.result);
    EXPECT_EQ(d.commands, r.commands);
    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, u"Unexpected");
    EXPECT_EQ(log[0].template_id, 241);
    EXPECT_EQ(log[0].owner, owner_);
    EXPECT_EQ(log[0].window, dlg);
    EXPECT_FALSE(log[0].answered);
    EXPECT_EQ(log[0].result, r.result);
    std::vector<plat_ui_event> unanswered = plat_responder_unanswered();
    EXPECT_EQ(!unanswered.empty(), r.listed);
    if (r.listed) {
      EXPECT_EQ(unanswered[0].caption, u"Unexpected");
    }
  }
}

// The second of the Yes, No and Cancel buttons is the default, hence IDNO in both modes. Neither
// the box nor the file dialog is listed as unanswered, even in strict mode.
TEST_F(ResponderLoops, AnUnansweredBoxAndCommonDialogDoNotDependOnTheMode) {
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "lenient");
    plat_responder_set_strict(strict);
    plat_responder_clear_log();
    EXPECT_EQ(MessageBoxW(owner_, u"Go on?", u"Question", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    plat_ui_event e;
    e.kind = PLAT_UI_FILE_OPEN;
    EXPECT_TRUE(plat_responder_consult(e, nullptr).empty());  // a common dialog: cancelled by its caller
    EXPECT_TRUE(plat_responder_unanswered().empty());
  }
}

// Each rule matches but its one action cannot be carried out. The reason goes into the event's
// note, and the dialog is then ended by its default button 5 rather than left open. The dialog is
// not listed as unanswered, because a rule did match.
TEST_F(ResponderLoops, AfterItsActionsADialogStillOpenIsEndedByItsDefault) {
  struct row {
    const char* name;
    std::vector<plat_ui_action> actions;
    INT_PTR result;
    std::vector<std::pair<int, int>> commands;
    std::string note;
  } rows[] = {
      {"a text set, then the default button", {act(plat_ui_action::set_text, 99, u"x")}, 5, {{5, BN_CLICKED}},
       "no item 99"},
      {"an answer no shown button carries", {act(plat_ui_action::answer, IDABORT)}, 5, {{5, BN_CLICKED}},
       "no shown button answers 3 (no item 3)"},
      {"a list without such an entry", {act(plat_ui_action::choose_item, 516, u"Mauve")}, 5, {{5, BN_CLICKED}},
       "item 516 has no entry \"Mauve\""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(true);  // a rule acted: strict mode does not apply
    fake_dialog d{MAKELRESULT(5, DC_HASDEFID), true, {}};
    HWND dlg = make_dialog(u"Partly", &d);
    // The list that the third row looks in. It has item 516 but no "Mauve", so that row reaches
    // the missing entry instead of failing on a missing item.
    CreateWindowExW(0, u"FakeList", u"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, dlg, HMENU(intptr_t(516)), nullptr,
                    nullptr);
    plat_responder_add(rule(PLAT_UI_DIALOG, r.actions));
    EXPECT_EQ(run_loop(dlg, owner_, PLAT_UI_DIALOG, -1), r.result);
    EXPECT_EQ(d.commands, r.commands);
    std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].note, r.note);
    EXPECT_TRUE(plat_responder_unanswered().empty());
  }
}

// Four loops run here but only three are recorded, since the one without a kind leaves no trace.
// The log therefore holds the answered menu, the unanswered menu and the early dialog, in that
// order.
TEST_F(ResponderLoops, MenusKindlessLoopsAndLoopsThatNeverIdled) {
  fake_dialog d;
  HWND popup = make_dialog(u"", &d);
  plat_responder_add(rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 0x8005)}));
  EXPECT_EQ(run_loop(popup, owner_, PLAT_UI_MENU, 0), 0x8005);
  plat_responder_clear_rules();
  EXPECT_EQ(run_loop(popup, owner_, PLAT_UI_MENU, 0), 0);  // unanswered: nothing chosen
  // A loop with no kind is nothing shown: its default, unrecorded, whatever
  // the rules say.
  plat_responder_add(rule("", {act(plat_ui_action::answer, 9)}));
  EXPECT_EQ(run_loop(popup, owner_, "", 42), 42);
  // A loop ended before it ever idled is recorded when its owner reports the
  // end.
  plat_modal early;
  early.window = popup;
  early.owner = owner_;
  early.kind = PLAT_UI_DIALOG;
  // Entering and ending the loop before running it makes plat_modal_run return 17 without idling.
  // The rule answering 9 is still in place, yet the event below is unanswered with result 17: a
  // loop that has already ended is recorded but not answered.
  plat_modal_enter(early);
  plat_modal_end(early, 17);
  EXPECT_EQ(plat_modal_run(early), 17);
  plat_responder_loop_ended(early);

  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].result, 0x8005);
  EXPECT_TRUE(log[0].answered);
  EXPECT_FALSE(log[1].answered);
  EXPECT_EQ(log[2].kind, PLAT_UI_DIALOG);
  EXPECT_EQ(log[2].result, 17);
  EXPECT_FALSE(log[2].answered);
}

// The levels open from 1 to 5 and close from 5 to 1. Dialogs answer 100 plus their level, box 2
// answers IDRETRY (4) and box 4 answers IDIGNORE (5), which gives the strings "5:105", "4:5",
// "3:103", "2:4" and "1:101" below.
TEST_F(ResponderLoops, FiveNestedModalsAreAnsweredEachAtItsOwnLevel) {
  // Odd levels are dialogs, even ones message boxes; each rule first opens
  // the next level from inside its own, then answers its own.
  std::vector<fake_dialog> states(6);
  std::vector<std::string> finished;
  // Held in a std::function so that the rules' run actions can call it again for the next level.
  // The rules capture it by reference, so it has to outlive the loops that run them.
  std::function<INT_PTR(int, HWND)> open = [&](int level, HWND owner) -> INT_PTR {
    std::u16string caption = u"Level " + plat_utf8_to_utf16(std::to_string(level));
    INT_PTR r;
    if (level % 2 == 1) {
      HWND dlg = make_dialog(caption.c_str(), &states[size_t(level)], owner);
      // The button the rule's answer clicks.
      CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dlg, HMENU(intptr_t(100 + level)),
                      nullptr, nullptr);
      r = run_loop(dlg, owner, PLAT_UI_DIALOG, -1);
    } else {
      r = MessageBoxW(owner, u"Nested", caption.c_str(), MB_ABORTRETRYIGNORE);
    }
    finished.push_back(std::to_string(level) + ":" + std::to_string(r));
    return r;
  };
  for (int level = 1; level <= 5; ++level) {
    std::vector<plat_ui_action> actions;
    if (level < 5)
      actions.push_back(run([&, level](HWND window) {
        // The depth is the same before and after the inner level, so the nested loop was fully
        // removed before this level gives its own answer. The level is captured by value because
        // the for loop has moved on by the time this runs.
        EXPECT_EQ(plat_modal_depth(), level);
        open(level + 1, window);
        EXPECT_EQ(plat_modal_depth(), level);
      }));
    actions.push_back(act(level % 2 ? plat_ui_action::answer : plat_ui_action::press,
                          level % 2 ? 100 + level : (level == 2 ? IDRETRY : IDIGNORE)));
    // The caption keeps the rules apart. With an empty kind alone each would match every level,
    // and the newest, made for level 5, would be tried first.
    plat_responder_add(rule("", actions, u"Level " + plat_utf8_to_utf16(std::to_string(level))));
  }
  EXPECT_EQ(open(1, owner_), 101);
  EXPECT_EQ(finished, (std::vector<std::string>{"5:105", "4:5", "3:103", "2:4", "1:101"}));
  std::vector<plat_ui_event> log = plat_responder_log();
  ASSERT_EQ(log.size(), 5u);
  // The log runs in order of opening, the reverse of finished: entry 0 is level 1, and each later
  // entry is owned by the window of the entry before it.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(log[i].caption, u"Level " + plat_utf8_to_utf16(std::to_string(i + 1)));
    EXPECT_TRUE(log[i].answered);
    if (i > 0) {
      EXPECT_EQ(log[i].owner, log[i - 1].window);
    }
  }
  EXPECT_EQ(log[1].buttons, (std::vector<int>{IDABORT, IDRETRY, IDIGNORE}));
  // Modal loops disable their owner, so this checks that it was enabled again after the outermost
  // one.
  EXPECT_TRUE(IsWindowEnabled(owner_));
  EXPECT_EQ(plat_modal_depth(), 0);
}

// These two kinds are not ended through their default button, because pressing it would accept a
// colour or font nobody picked. A pick that cannot be made leaves a note and the dialog is
// cancelled, with FALSE as the result.
TEST_F(ResponderLoops, HookedColourAndFontDialogsAreCancelledUnlessAPickIsMade) {
  struct row {
    const char* name;
    const char* kind;
    std::vector<plat_ui_action> actions;  // none: no rule
    std::vector<std::pair<int, int>> commands;
    std::string note;
  } rows[] = {
      {"unanswered colour dialog", PLAT_UI_COLOUR, {}, {}, ""},
      {"unanswered font dialog", PLAT_UI_FONT, {}, {}, ""},
      {"a colour pick the dialog cannot take", PLAT_UI_COLOUR, {act(plat_ui_action::pick_colour)}, {},
       "no item 706"},
      {"a font pick on a colour dialog", PLAT_UI_COLOUR, {act(plat_ui_action::pick_font)}, {},
       "a font pick on a dialog that is not a font dialog"},
      {"a press still works", PLAT_UI_FONT, {act(plat_ui_action::press, 8)}, {{8, BN_CLICKED}}, ""},
  };
  // Every row runs in both modes with the same expectations, since strict mode neither lists these
  // dialogs as unanswered nor changes their result.
  for (bool strict : {false, true})
    for (const row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.name << (strict ? ", strict" : ", lenient"));
      plat_responder_clear_rules();
      plat_responder_clear_log();
      plat_responder_set_strict(strict);
      // Press commands are recorded but do not end this stand-in.
      fake_dialog d{MAKELRESULT(5, DC_HASDEFID), false, {}};
      HWND dlg = make_dialog(u"Font", &d);
      // The press of 8 needs a real button with that id. The other rows leave it untouched, so any
      // command they record would be a stray press.
      CreateWindowExW(0, u"Button", u"Eight", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dlg, HMENU(intptr_t(8)), nullptr,
                      nullptr);
      if (!r.actions.empty()) plat_responder_add(rule(r.kind, r.actions));
      EXPECT_EQ(run_loop(dlg, owner_, r.kind, FALSE), FALSE);
      EXPECT_EQ(d.commands, r.commands);  // never the default button
      std::vector<plat_ui_event> log = plat_responder_log();
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].note, r.note);
      EXPECT_TRUE(plat_responder_unanswered().empty());
    }
}

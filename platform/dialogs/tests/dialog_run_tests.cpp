// Modal dialogs in the modal-loop service: ending from the initialisation,
// the owner disabled meanwhile, nesting, quits, templates from the module's
// resource table, and keys through the loop's filter.
#include <gtest/gtest.h>

#include <thread>

#include "platform/dialogs/tests/dialog_test_support.h"
#include "platform/resources/resource_table.h"
#include "platform/responder/responder.h"
#include "platform/win32/error.h"

using namespace dialog_test;
using item = template_builder::item_desc;

namespace {

// Pseudo keys of the tables: Shift held down and let go.
constexpr UINT VK_SHIFT_DOWN = 0x1000;
// Both pseudo keys lie above the one-byte range of virtual-key codes, so they cannot clash with a
// real key in the same table.
constexpr UINT VK_SHIFT_UP = 0x1001;

class DialogRun : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    plat_responder_set_strict(true);
    owner = CreateWindowExW(0, u"TStatic", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                            nullptr);
  }
  void TearDown() override {
    plat_responder_set_strict(false);
    fixture::TearDown();
  }
  // The template bytes can be a local because the call returns only after the dialog has ended. A
  // null own stands for the fixture's owner window.
  INT_PTR run(const template_builder& b, LPARAM param = 0, HWND own = nullptr) {
    const auto bytes = b.bytes();
    return plat_dialog_box_indirect(nullptr, bytes.data(), bytes.size(), own ? own : owner, script_proc, param);
  }
  template_builder ok_cancel() const {
    return template_builder(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 120, 60, u"Modal")
        .add(item{WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 12, 30, 0, u"TEdit", u""})
        .add(item{WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 30, 40, 14, IDOK, 0, u"TButton", u"OK"})
        .add(item{WS_VISIBLE | WS_TABSTOP, 50, 30, 40, 14, IDCANCEL, 0, u"TButton", u"Cancel"});
  }
  HWND owner{};
};

TEST_F(DialogRun, EndDialogDuringInitialisationEndsBeforeTheLoop) {
  HWND seen = nullptr;
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      seen = dlg;
      // The owner is already disabled when WM_INITDIALOG arrives, before any loop runs.
      EXPECT_FALSE(IsWindowEnabled(owner));
      EXPECT_TRUE(EndDialog(dlg, 17));
    }
    return FALSE;
  };
  EXPECT_EQ(run(ok_cancel()), 17);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(IsWindowEnabled(owner));
  for (UINT m : script().messages) EXPECT_NE(m, UINT(WM_SHOWWINDOW)) << "an ended dialog is never shown";
  EXPECT_EQ(plat_modal_depth(), 0);
}

TEST_F(DialogRun, RunsInTheModalLoopWithItsOwnerDisabled) {
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    // Posted rather than sent, so it is handled only once the loop takes messages. By then the
    // dialog is shown and active, and the loop's state can be checked from inside.
    if (m == WM_INITDIALOG) PostMessageW(dlg, WM_USER, 0, 0);
    if (m == WM_USER) {
      plat_modal* loop = plat_modal_current();
      EXPECT_TRUE(loop && loop->window == dlg);
      // EXPECT_TRUE does not stop the test, so the pointer is checked again before it is used.
      if (loop) {
        EXPECT_STREQ(loop->kind, PLAT_UI_DIALOG);
        EXPECT_EQ(loop->owner, owner);
      }
      EXPECT_FALSE(IsWindowEnabled(owner));
      EXPECT_TRUE(IsWindowVisible(dlg));
      EXPECT_EQ(GetActiveWindow(), dlg);
      EndDialog(dlg, 3);
    }
    return m == WM_INITDIALOG;
  };
  EXPECT_EQ(run(ok_cancel()), 3);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The caption no longer finds a window, so the dialog has been destroyed, and activation has
  // gone back to the owner.
  EXPECT_EQ(FindWindowW(nullptr, u"Modal"), nullptr);
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogRun, UnansweredDialogEndsWithCancel) {
  EXPECT_EQ(run(ok_cancel()), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogRun, DialogDestroyedInsideItsLoopEndsWithCancel) {
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) PostMessageW(dlg, WM_USER, 0, 0);
    // The window goes away without EndDialog, so no result was ever set. The loop must notice this
    // by itself and still enable the owner.
    if (m == WM_USER) DestroyWindow(dlg);
    return FALSE;
  };
  EXPECT_EQ(run(ok_cancel()), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogRun, QuitEndsTheDialogAndStaysForTheOuterLoop) {
  script().on_message = [&](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) PostQuitMessage(4);
    return FALSE;
  };
  EXPECT_EQ(run(ok_cancel()), IDCANCEL);
  int code = 0;
  // The dialog's loop ends on the quit but does not use it up: it is still pending with its code
  // 4, so an outer loop will end as well.
  EXPECT_TRUE(plat_quit_pending(&code));
  EXPECT_EQ(code, 4);
}

TEST_F(DialogRun, FiveNestedDialogsEachEndAtTheirOwnLevel) {
  const auto bytes = ok_cancel().bytes();
  std::vector<std::string> trail;
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM l) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      // One handler serves all five dialogs, so each keeps its own level in its window data. The
      // level arrives as the creation parameter, 1 from run() and level + 1 from each nested call.
      SetWindowLongPtrW(dlg, DWLP_USER, l);
      PostMessageW(dlg, WM_USER, 0, 0);
    }
    if (m == WM_USER) {
      const int level = int(GetWindowLongPtrW(dlg, DWLP_USER));
      EXPECT_EQ(plat_modal_depth(), level);
      if (level < 5) {
        // Blocks inside this handler until the inner dialog ends, so results are recorded from the
        // inside out. Level 5 opens nothing and ends with 105, level 4 then records "5->105" and
        // ends with 104, and so on down to level 1, whose 101 is returned by run().
        const INT_PTR inner =
            plat_dialog_box_indirect(nullptr, bytes.data(), bytes.size(), dlg, script_proc, level + 1);
        trail.push_back(std::to_string(level + 1) + "->" + std::to_string(inner));
        EXPECT_TRUE(IsWindowEnabled(dlg));  // enabled again by the inner loop
      }
      EndDialog(dlg, 100 + level);
    }
    return FALSE;
  };
  EXPECT_EQ(run(ok_cancel(), 1), 101);
  EXPECT_EQ(trail, (std::vector<std::string>{"5->105", "4->104", "3->103", "2->102"}));
  EXPECT_EQ(plat_modal_depth(), 0);
}

TEST_F(DialogRun, Win32EntryPointsReadTheTemplateWithoutALength) {
  // These entry points take a bare pointer, and a dialog template has to be aligned to a DWORD
  // boundary, which a byte vector does not promise.
  const aligned_template t(ok_cancel().bytes());
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM l) -> INT_PTR {
    // The parameter tells the two uses apart: the modal call passes 1 and ends at once with 31,
    // while the modeless dialog passes 2 and stays open for the check of its items.
    if (m == WM_INITDIALOG && l == 1) EndDialog(dlg, 31);
    return FALSE;
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), owner, script_proc, 1), 31);
  HWND modeless = CreateDialogIndirectParamW(nullptr, t.get(), owner, script_proc, 2);
  ASSERT_TRUE(modeless);
  EXPECT_TRUE(GetDlgItem(modeless, IDCANCEL));
  // A missing template is a failure, reported as -1, which differs from any result the handler
  // gives.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, script_proc, 1), -1);
}

TEST_F(DialogRun, TemplatesFromTheModuleResourceTable) {
  const auto bytes = ok_cancel().bytes();
  ASSERT_TRUE(plat_resource_register(nullptr, MAKEINTRESOURCEW(PLAT_RT_DIALOG), MAKEINTRESOURCEW(152), bytes));
  ASSERT_TRUE(plat_resource_register(nullptr, MAKEINTRESOURCEW(PLAT_RT_DIALOG), u"Named", bytes));
  int template_id = -1;
  script().on_message = [&](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      // Read inside the handler, because the modal entry exists only while the dialog runs. An
      // integer resource id is carried over as 152; a named template has none and gives 0.
      template_id = plat_modal_current() ? plat_modal_current()->template_id : -1;
      EndDialog(dlg, 9);
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(152), owner, script_proc, 0), 9);
  EXPECT_EQ(template_id, 152);
  // Registered as "Named": resource names are matched without regard to case.
  EXPECT_EQ(DialogBoxParamW(nullptr, u"NAMED", owner, script_proc, 0), 9);
  EXPECT_EQ(template_id, 0);
  // Without this, the handler would call EndDialog on the modeless dialog created next.
  script().on_message = nullptr;
  HWND modeless = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(152), owner, script_proc, 0);
  EXPECT_TRUE(modeless);
  // Clears any earlier code, so the error checked below must come from the failed lookup.
  SetLastError(0);
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(153), owner, script_proc, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(CreateDialogParamW(nullptr, u"Other", owner, script_proc, 0), nullptr);
  // The resources were registered for the null module, which other tests can use too, so they are
  // removed again.
  plat_resource_forget_module(nullptr);
}

TEST_F(DialogRun, KeysReachTheDialogThroughTheLoop) {
  // A notice whose one button is no tab stop: nothing in it takes the
  // focus, and the keys still reach the dialog.
  const template_builder notice = template_builder(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 120, 40, u"Notice")
                                      .add(item{WS_VISIBLE | BS_DEFPUSHBUTTON, 40, 20, 40, 14, IDOK, 0, u"TButton", u"OK"});
  struct key_case {
    const char* what;
    std::vector<UINT> keys;
    int pressed;  // the WM_COMMAND id that ended the dialog
    bool in_notice = false;
  };
  // Focus starts on the edit. Tab Tab goes by way of OK to Cancel, and Shift+Tab wraps backwards
  // straight to Cancel, so Enter presses the focused button there and not the default one.
  const key_case cases[] = {
      {"Enter presses the default button", {VK_RETURN}, IDOK},
      {"Esc cancels", {VK_ESCAPE}, IDCANCEL},
      {"Tab Tab Enter presses the focused Cancel button", {VK_TAB, VK_TAB, VK_RETURN}, IDCANCEL},
      {"Shift+Tab Enter presses the focused Cancel button", {VK_SHIFT_DOWN, VK_TAB, VK_SHIFT_UP, VK_RETURN}, IDCANCEL},
      {"Esc cancels where nothing takes the focus", {VK_ESCAPE}, IDCANCEL, true},
      {"Enter presses the default button where nothing takes the focus", {VK_RETURN}, IDOK, true},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    int pressed = 0;
    script() = dialog_script{};
    script().on_message = [&](HWND dlg, UINT m, WPARAM w, LPARAM) -> INT_PTR {
      if (m == WM_INITDIALOG) PostMessageW(dlg, WM_USER, 0, 0);
      if (m == WM_USER) {
        // The dialog is shown and active now: keys go to its focus.
        for (UINT k : c.keys) {
          if (k == VK_SHIFT_DOWN || k == VK_SHIFT_UP)
            plat_inject_key(VK_SHIFT, k == VK_SHIFT_DOWN);
          else
            plat_inject_keypress(k);
        }
      }
      if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        pressed = LOWORD(w);
        // The offset tells a handled command from the loop's own answer: Cancel gives 50 + 2 = 52,
        // while a dialog that ended unanswered would return plain IDCANCEL, 2, and fail the check.
        EndDialog(dlg, 50 + LOWORD(w));
        return TRUE;
      }
      return m == WM_INITDIALOG;
    };
    EXPECT_EQ(run(c.in_notice ? notice : ok_cancel()), 50 + c.pressed);
    EXPECT_EQ(pressed, c.pressed);
  }
}

}  // namespace

namespace {

// A worker thread sends to a dialog's items while the dialog's thread takes
// its messages: the sent messages are handled on the dialog's thread, inside
// its message loop, and the worker gets their answers.
TEST_F(DialogRun, AWorkerSendsToADialogWhileItsThreadPumps) {
  const auto bytes = ok_cancel().bytes();
  HWND dlg = plat_create_dialog_indirect(nullptr, bytes.data(), bytes.size(), owner, script_proc, 0);
  ASSERT_NE(dlg, nullptr);
  const DWORD ui_thread = GetCurrentThreadId();
  DWORD handled_on = 0;
  // Set before the worker starts, so the script is not changed while messages from the other
  // thread come in.
  script().on_message = [&](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
    if (m == WM_COMMAND && LOWORD(w) == IDOK) handled_on = GetCurrentThreadId();
    return FALSE;
  };
  LRESULT set_answer = 0;
  std::thread worker([&] {
    // This send and the next block the worker until the dialog's thread has handled them. Joining
    // the worker before running the loop would therefore leave both threads waiting for each
    // other.
    set_answer = SendDlgItemMessageW(dlg, 30, WM_SETTEXT, 0, LPARAM(u"from the worker"));
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    PostMessageW(dlg, WM_APP, 0, 0);  // the last word: the loop below may stop
  });
  MSG msg;
  // Sent messages are handled inside GetMessageW without making it return, so the posted WM_APP is
  // what wakes the loop. It comes after both sends have been answered, so neither can be cut off
  // by the break.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == dlg && msg.message == WM_APP) break;
    if (!IsDialogMessageW(dlg, &msg)) DispatchMessageW(&msg);
  }
  // The join comes before set_answer is read, since the worker writes that variable without a
  // lock. handled_on needs no such care, because the handler sets it on this thread.
  worker.join();
  EXPECT_EQ(set_answer, TRUE);
  EXPECT_EQ(handled_on, ui_thread);
  char16_t text[32] = {};
  GetDlgItemTextW(dlg, 30, text, 32);
  EXPECT_EQ(std::u16string(text), u"from the worker");
  DestroyWindow(dlg);
}

}  // namespace

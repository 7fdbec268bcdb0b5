// In strict mode the lint judges each page of a page set when a change of
// tab first shows it: a second page laid out wrong fails the test once the
// user's click on its tab shows it (and not before, while it is hidden), in
// a modal dialog answered by the responder and in a modeless one alike.
#include <string>
#include <vector>

#include "platform/dialogs/dialog_template_writer.h"
#include "platform/responder/tests/responder_fixture.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/tab_control.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"

using namespace responder_test;

namespace {

constexpr int strip_id = 30;

// The pages' templates: "First" shown, "Second" hidden until its tab is
// chosen, its two buttons side by side or one over the other.
struct page_set {
  plat_dialog_template_writer first{WS_CHILD | DS_CONTROL | WS_VISIBLE, 4, 4, 150, 60, u"First", 8, u"MS Shell Dlg"};
  plat_dialog_template_writer second{WS_CHILD | DS_CONTROL, 4, 4, 150, 60, u"Second", 8, u"MS Shell Dlg"};
  HWND pages[2] = {};
  explicit page_set(bool overlapping) {
    constexpr DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    first.item(DLG_CLASS_BUTTON, button, 4, 4, 60, 14, 11, u"Eleven");
    second.item(DLG_CLASS_BUTTON, button, 4, 4, 60, 14, 21, u"Twenty-one");
    second.item(DLG_CLASS_BUTTON, button, overlapping ? 40 : 70, 4, 60, 14, 22, u"Twenty-two");
  }
};

INT_PTR page_proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

// The dialog holding the strip: its pages made on the strip's display
// area, the chosen tab's page shown and the other hidden.
INT_PTR pages_proc(HWND dialog, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) {
    auto* set = reinterpret_cast<page_set*>(l);
    SetWindowLongPtrW(dialog, DWLP_USER, l);
    HWND strip = GetDlgItem(dialog, strip_id);
    RECT area{};
    GetClientRect(strip, &area);
    SendMessageW(strip, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    int index = 0;
    for (plat_dialog_template_writer* t : {&set->first, &set->second}) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<LPWSTR>(index ? u"Second" : u"First");
      SendMessageW(strip, TCM_INSERTITEMW, WPARAM(index), LPARAM(&item));
      HWND page = CreateDialogIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(t->bytes()), strip,
                                             page_proc, 0);
      SetWindowPos(page, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      set->pages[index++] = page;
    }
    return TRUE;
  }
  if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TCN_SELCHANGE) {
    auto* set = reinterpret_cast<page_set*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const LRESULT chosen = SendDlgItemMessageW(dialog, strip_id, TCM_GETCURSEL, 0, 0);
    for (int i = 0; i < 2; ++i) ShowWindow(set->pages[i], i == chosen ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

std::vector<uint8_t> pages_dialog(DWORD style) {
  plat_dialog_template_writer t(style | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 170, 90, u"Pages");
  t.item(WC_TABCONTROLW, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 162, 82, strip_id);
  return t.take();
}

// A click on the strip's second tab, as a user gives it.
void click_second_tab(HWND dialog) {
  HWND strip = GetDlgItem(dialog, strip_id);
  RECT r{};
  SendMessageW(strip, TCM_GETITEMRECT, 1, LPARAM(&r));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(strip, &at);
  plat_inject_click(at);
}

class ResponderPages : public Responder {};

TEST_F(ResponderPages, ASecondPageLaidOutWrongFailsOnceItsTabShowsIt) {
  const struct row {
    const char* name;
    bool modal;
    bool overlapping;
    const char* failure;  // how the one failure begins; null: none
  } rows[] = {
      {"modal, overlapping", true, true,
       "dialog \"Pages\": laid out wrong: dialog \"Second\": item 21 Button \"Twenty-one\" at "},
      {"modal, side by side", true, false, nullptr},
      {"modeless, overlapping", false, true,
       "dialog \"Pages\": laid out wrong: dialog \"Second\": item 21 Button \"Twenty-one\" at "},
      {"modeless, side by side", false, false, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    reset();
    std::vector<std::string> heard;
    plat_responder_set_failure_hook([&](const std::string& f) { heard.push_back(f); });
    plat_responder_set_strict(true);
    page_set set(r.overlapping);
    std::vector<std::string> before_the_click = {"not reached"};
    auto choose_second = [&](HWND dialog) {
      before_the_click = heard;
      click_second_tab(dialog);
    };
    const std::vector<uint8_t> bytes = pages_dialog(r.modal ? WS_POPUP : WS_POPUP | WS_SYSMENU);
    if (r.modal) {
      plat_responder_add(rule(PLAT_UI_DIALOG, {run(choose_second), act(plat_ui_action::answer, IDCANCEL)}));
      EXPECT_EQ(DialogBoxIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                        pages_proc, reinterpret_cast<LPARAM>(&set)),
                IDCANCEL);
    } else {
      HWND dialog = CreateDialogIndirectParamW(HINSTANCE{}, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                               pages_proc, reinterpret_cast<LPARAM>(&set));
      ASSERT_NE(dialog, nullptr);
      pump_until_idle();
      choose_second(dialog);
      pump_until_idle();
      EXPECT_TRUE(IsWindowVisible(set.pages[1]));
      DestroyWindow(dialog);
    }
    delvo_test::fail_tests_on_responder_failures();
    EXPECT_TRUE(before_the_click.empty()) << before_the_click.front();
    if (!r.failure) {
      EXPECT_TRUE(heard.empty()) << heard.front();
      continue;
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].starts_with(r.failure)) << heard[0];
    EXPECT_NE(heard[0].find(" overlaps 22 Button \"Twenty-two\" at "), std::string::npos) << heard[0];
  }
}

}  // namespace

// The stand-in controls and the scripted dialog procedure of the tests.
#include "platform/dialogs/tests/dialog_test_support.h"

namespace dialog_test {

std::vector<sent>& control_log() {
  static std::vector<sent> log;
  return log;
}

std::map<int, std::vector<uint8_t>>& creation_data() {
  static std::map<int, std::vector<uint8_t>> data;
  return data;
}

std::vector<sent> received(int id, UINT message) {
  std::vector<sent> out;
  for (const sent& s : control_log())
    if (s.id == id && s.message == message) out.push_back(s);
  return out;
}

dialog_script& script() {
  static dialog_script s;
  return s;
}

// Records the message before calling the handler, so a handler that looks at the script finds the
// current message in it. With no handler set, TRUE for WM_INITDIALOG lets the dialog manager
// choose the focus, and FALSE marks other messages as unhandled.
INT_PTR script_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  script().messages.push_back(message);
  if (message == WM_COMMAND) script().commands.push_back({message, wparam});
  if (script().on_message) return script().on_message(dialog, message, wparam, lparam);
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

namespace {

DWORD type_of(HWND h) { return DWORD(GetWindowLongPtrW(h, GWL_STYLE)) & BS_TYPEMASK; }

void note(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case BM_SETSTYLE:
    case BM_CLICK:
    case BM_SETCHECK:
    case WM_SETFONT:
    case EM_SETSEL:
    case WM_SETFOCUS: control_log().push_back(sent{GetDlgCtrlID(h), m, w, l}); break;
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
      const auto* p = static_cast<const uint8_t*>(cs->lpCreateParams);
      if (p) {
        // The count is little-endian and excludes itself: 3, 0 gives 3, and 2 + 3 = 5 bytes are
        // copied. For a child window hMenu carries the control id, which is the key here.
        const WORD count = WORD(p[0] | (p[1] << 8));
        creation_data()[int(reinterpret_cast<intptr_t>(cs->hMenu))] = std::vector<uint8_t>(p, p + 2 + count);
      }
      break;
    }
    default: break;
  }
}

LRESULT button_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  note(h, m, w, l);
  switch (m) {
    case WM_GETDLGCODE:
      switch (type_of(h)) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case BM_SETSTYLE:
      // Swaps only the type bits and keeps the rest of the style, so the next WM_GETDLGCODE
      // reports the button's new default or plain state.
      SetWindowLongPtrW(h, GWL_STYLE, (GetWindowLongPtrW(h, GWL_STYLE) & ~LONG_PTR(BS_TYPEMASK)) | (w & BS_TYPEMASK));
      return 0;
    case BM_GETCHECK: return GetWindowLongPtrW(h, GWLP_USERDATA);
    case BM_SETCHECK: SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(w)); return 0;
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case BM_CLICK:
      // Checks the clicked button and clears its auto radio siblings before the parent is told, so
      // a WM_COMMAND handler already sees the new state.
      if (type_of(h) == BS_AUTORADIOBUTTON) {
        for (HWND s = GetWindow(h, GW_HWNDFIRST); s; s = GetWindow(s, GW_HWNDNEXT))
          if (type_of(s) == BS_AUTORADIOBUTTON) SetWindowLongPtrW(s, GWLP_USERDATA, s == h);
      }
      SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), BN_CLICKED), LPARAM(h));
      return 0;
    default: return DefWindowProcW(h, m, w, l);
  }
}

LRESULT edit_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  note(h, m, w, l);
  if (m == WM_GETDLGCODE) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Claiming all keys keeps Enter in the edit control; otherwise the dialog manager would use it
    // for the default button.
    if (GetWindowLongPtrW(h, GWL_STYLE) & ES_WANTRETURN) code |= DLGC_WANTALLKEYS;
    return code;
  }
  return DefWindowProcW(h, m, w, l);
}

LRESULT static_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  note(h, m, w, l);
  if (m == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProcW(h, m, w, l);
}

LRESULT list_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  note(h, m, w, l);
  if (m == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  return DefWindowProcW(h, m, w, l);
}

void register_one(const char16_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace

void register_stand_ins() {
  static bool done = false;
  if (done) return;
  done = true;
  register_one(u"TButton", button_proc);
  register_one(u"TEdit", edit_proc);
  register_one(u"TStatic", static_proc);
  register_one(u"TList", list_proc);
}

void fixture::SetUp() {
  register_stand_ins();
  control_log().clear();
  creation_data().clear();
  script() = dialog_script{};
  plat_reset_input_state();
  MSG m;
  // A WM_QUIT left by an earlier test would end the first message loop of the next one.
  while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

namespace {
BOOL destroy_one(HWND h, LPARAM) {
  DestroyWindow(h);
  return TRUE;
}
}  // namespace

void fixture::TearDown() {
  // The script goes first: destroying the windows still sends messages to script_proc, and a
  // handler may have captured locals of the test body, which has already returned.
  script() = dialog_script{};
  EnumThreadWindows(GetCurrentThreadId(), destroy_one, 0);
  pump_until_idle();
}

}  // namespace dialog_test

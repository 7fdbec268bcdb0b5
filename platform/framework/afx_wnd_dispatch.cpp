// CWnd's message dispatch: the message map, commands with their update
// check, notifications, and reflection of control messages to the
// control's own object.
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_menu.h"
#include "platform/framework/afx_winapp.h"
#include "platform/framework/afx_wnd.h"
#include "platform/win32/tooltips.h"

// Every message enters through OnWndMsg, and FALSE from it or its helpers means that no handler
// took the message. WM_COMMAND and WM_NOTIFY go to OnCommand and OnNotify, which offer them to the
// control's permanent object through OnChildNotify and then route them by id through OnCmdMsg.
// Other messages are looked up in the object's message map, where the entry's nSig decides how
// wparam and lparam are unpacked and how the return value becomes *result. Reflection runs on the
// control's object and searches that object's own map, under message numbers shifted by
// WM_REFLECT_BASE.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Relies on the WM_CTLCOLOR* messages being consecutive, from 0x132 (message box) to 0x138
// (static).
bool is_ctlcolor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The CTLCOLOR_* kind of a WM_CTLCOLOR* message.
UINT ctlcolor_kind(UINT message) { return message - WM_CTLCOLORMSGBOX; }

// Tells update handlers what the command would do, without a menu or control.
class test_cmd_ui : public CCmdUI {
 public:
  // Starts TRUE so that a command without an update handler still runs.
  BOOL enabled = TRUE;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  // Check, radio and text changes are dropped because OnCommand reads back only `enabled`.
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(const char16_t*) override {}
};

// Gives a map entry's generic pointer its real signature again. F must match what the entry's nSig
// stands for, since a call through the wrong member type is undefined.
template <class F>
F as(AFX_PMSG pfn) {
  return afx_handler<F>(pfn);
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wparam, lparam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    r = 0;
    if (!OnNotify(wparam, lparam, &r)) return FALSE;
    *result = r;
    return TRUE;
  }
  // Colours and owner drawing go to the control's object first.
  if (is_ctlcolor(message) || message == WM_DRAWITEM) {
    HWND control = message == WM_DRAWITEM ? (lparam ? reinterpret_cast<DRAWITEMSTRUCT*>(lparam)->hwndItem : nullptr)
                                          : reinterpret_cast<HWND>(lparam);
    // Only a permanent object is asked: a temporary one is a plain wrapper made for the handle and
    // has no handlers of the control's own.
    if (CWnd* child = FromHandlePermanent(control))
      if (child->OnChildNotify(message, wparam, lparam, result)) return TRUE;
  }
  // The colour messages share one map entry. WM_CTLCOLOREDIT (0x133), for example, is looked up as
  // WM_CTLCOLORSTATIC (0x138), while the handler still gets kind 1 because ctlcolor_kind uses the
  // original message.
  const UINT key = is_ctlcolor(message) ? UINT(WM_CTLCOLORSTATIC) : message;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), key, 0, 0);
  if (!e && message == WM_HELP && !(GetStyle() & WS_CHILD)) {
    // F1 in a top-level window is its ID_HELP command (the application's
    // when the window has none).
    if (!OnCommand(ID_HELP, 0))
      if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, nullptr);
    *result = TRUE;
    return TRUE;
  }
  if (!e) return FALSE;
  // Each case must agree with the handler type that the map macro stored under that signature. A
  // handler returning void leaves r at 0 unless its case sets it.
  switch (e->nSig) {
    case AfxSig_lwl:
      r = (this->*as<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e->pfn))(wparam, lparam);
      break;
    case AfxSig_v_v:
      (this->*e->pfn)();
      break;
    case AfxSig_i_create:
      r = (this->*as<int (CCmdTarget::*)(LPCREATESTRUCTW)>(e->pfn))(reinterpret_cast<LPCREATESTRUCTW>(lparam));
      break;
    case AfxSig_v_size:
      (this->*as<void (CCmdTarget::*)(UINT, int, int)>(e->pfn))(UINT(wparam), LOWORD(lparam), HIWORD(lparam));
      break;
    case AfxSig_v_syscommand:
      (this->*as<void (CCmdTarget::*)(UINT, LPARAM)>(e->pfn))(UINT(wparam), lparam);
      break;
    case AfxSig_h_v:
      r = LRESULT(handle_id((this->*as<HCURSOR (CCmdTarget::*)()>(e->pfn))()));
      break;
    case AfxSig_v_timer:
      (this->*as<void (CCmdTarget::*)(UINT_PTR)>(e->pfn))(UINT_PTR(wparam));
      break;
    case AfxSig_hbr_ctlcolor:
      r = LRESULT(handle_id((this->*as<HBRUSH (CCmdTarget::*)(CDC*, CWnd*, UINT)>(e->pfn))(
          CDC::FromHandle(make_handle<HDC>(uint32_t(wparam))), FromHandle(reinterpret_cast<HWND>(lparam)),
          ctlcolor_kind(message))));
      break;
    case AfxSig_v_drawitem:
      (this->*as<void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT)>(e->pfn))(int(wparam),
                                                                       reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
      // The handler returns nothing, but the sender of WM_DRAWITEM expects TRUE once the item is
      // drawn.
      r = TRUE;
      break;
    case AfxSig_v_initmenupopup:
      (this->*as<void (CCmdTarget::*)(CMenu*, UINT, BOOL)>(e->pfn))(
          CMenu::FromHandle(make_handle<HMENU>(uint32_t(wparam))), LOWORD(lparam), HIWORD(lparam));
      break;
    // Mouse coordinates are signed and can be negative while the mouse is captured: a low word of
    // 0xFFFB must arrive as -5, not 65531. The size case above needs no such cast.
    case AfxSig_v_mouse:
      (this->*as<void (CCmdTarget::*)(UINT, CPoint)>(e->pfn))(
          UINT(wparam), CPoint(int(int16_t(LOWORD(lparam))), int(int16_t(HIWORD(lparam)))));
      break;
    case AfxSig_b_erase:
      r = (this->*as<BOOL (CCmdTarget::*)(CDC*)>(e->pfn))(CDC::FromHandle(make_handle<HDC>(uint32_t(wparam))));
      break;
    case AfxSig_b_initdialog:
      r = (this->*as<BOOL (CCmdTarget::*)()>(e->pfn))();
      break;
    // A signature without a case counts as unhandled, so a new kind of map entry does nothing
    // until it gets one here.
    default:
      return FALSE;
  }
  *result = r;
  return TRUE;
}

// The low word of wparam is the command id and the high word the notification code; lparam is the
// control's window, or 0 for a menu or accelerator.
BOOL CWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  const UINT id = LOWORD(wparam);
  int code = HIWORD(wparam);
  HWND control = reinterpret_cast<HWND>(lparam);
  if (!control) {
    // A menu or accelerator command: its update handler may disable it, and
    // a disabled command is dropped before it runs.
    test_cmd_ui state;
    state.m_nID = id;
    // The return value is ignored on purpose: without an update handler `state` stays enabled.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE marks the disabled command as dealt with, so the caller does not look for another
    // handler, such as the application's for ID_HELP.
    if (!state.enabled) return TRUE;
    // Menus send code 0 and accelerators 1; both become the same command.
    code = CN_COMMAND;
  } else {
    if (CWnd* child = FromHandlePermanent(control))
      if (child->OnChildNotify(WM_COMMAND, wparam, lparam, nullptr)) return TRUE;
    if (code == CN_COMMAND) code = 0;  // BN_CLICKED is code 0 as well
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (!header) return FALSE;
  // The control's object goes first and can keep the notification from the parent. It gets 0 for
  // wparam, so a reflected handler must take the id from the header.
  if (CWnd* child = FromHandlePermanent(header->hwndFrom))
    if (child->OnChildNotify(WM_NOTIFY, 0, lparam, result)) return TRUE;
  // Carries the header and the place for the result through OnCmdMsg, which has a single pointer
  // for both.
  AFX_NOTIFY notify{result, header};
  // A tooltip's tool that is a window is found under that window's id.
  UINT id = UINT(header->idFrom);
  if (header->code == TTN_NEEDTEXTW && (reinterpret_cast<NMTTDISPINFOW*>(header)->uFlags & int(TTF_IDISHWND)))
    id = UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
  // Packs the low 16 bits of the code under WM_NOTIFY (0x4E), which keeps it apart from the
  // WM_COMMAND codes, all below 0x10000. NM_CLICK (-2) becomes 0x004EFFFE.
  return OnCmdMsg(id, int(DWORD(WORD(header->code)) | DWORD(WM_NOTIFY) << 16), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  return ReflectChildNotify(message, wparam, lparam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const AFX_MSGMAP* map = GetMessageMap();
  if (message == WM_COMMAND) {
    // Matched by notification code alone; the control's id is not needed because the map is
    // already the control's own.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wparam), 0);
    if (!e) return FALSE;
    (this->*e->pfn)();
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    // Uses the full 32-bit code, not the packed form that OnNotify builds for the parent's map.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_NOTIFY, header->code, 0);
    if (!e) return FALSE;
    // Gives the handler somewhere to write when the caller passed no result.
    LRESULT ignored = 0;
    (this->*as<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(header, result ? result : &ignored);
    return TRUE;
  }
  if (is_ctlcolor(message)) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0);
    if (!e) return FALSE;
    HBRUSH brush = (this->*as<HBRUSH (CCmdTarget::*)(CDC*, UINT)>(e->pfn))(
        CDC::FromHandle(make_handle<HDC>(uint32_t(wparam))), ctlcolor_kind(message));
    if (!brush) return FALSE;  // no brush: the parent decides
    if (result) *result = LRESULT(handle_id(brush));
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map, WM_REFLECT_BASE + WM_DRAWITEM, 0, 0);
    if (!e) return FALSE;
    (this->*as<void (CCmdTarget::*)(LPDRAWITEMSTRUCT)>(e->pfn))(reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return FALSE;
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

// CWnd: handle maps, attaching, creating, subclassing and the framework's
// window procedure.
#include "platform/framework/afx_wnd.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_gdi.h"
#include "platform/framework/afx_menu.h"
#include "platform/framework/afx_winapp.h"
#include "platform/win32/input.h"
#include "platform/win32/message_box.h"
#include "platform/window/create_hook.h"

namespace {

// The permanent map points to attached objects without owning them; the temporary map owns the
// wrappers FromHandle makes. While locks is above zero the temporary ones are kept.
struct handle_maps {
  std::map<HWND, CWnd*> permanent;
  std::map<HWND, std::unique_ptr<CWnd>> temporary;
  int locks = 0;
};

// Each thread has its own maps, so an object attached on one thread isn't found from another.
handle_maps& maps() {
  thread_local handle_maps m;
  return m;
}

// The message being handled, for Default().
struct current_message {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// A stack, because a handler that sends a message starts another one before its own is finished;
// the last entry is the innermost.
thread_local std::vector<current_message> message_stack;

}  // namespace

CWnd::~CWnd() {
  // A temporary wrapper isn't in the permanent map, so its end leaves the window's procedure
  // alone.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // An object that goes before its window leaves the window to itself.
    HWND hwnd = m_hWnd;
    UnsubclassWindow();
    (void)hwnd;
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  auto& m = maps();
  auto it = m.permanent.find(hwnd);
  return it == m.permanent.end() ? nullptr : it->second;
}

// Prefers the attached object and otherwise makes or reuses a temporary wrapper. That wrapper
// lasts only until AfxUnlockTempMaps clears the map, so callers must not store the pointer.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  auto& temp = maps().temporary[hwnd];
  if (!temp) temp = std::make_unique<CWnd>(hwnd);
  return temp.get();
}

BOOL CWnd::Attach(HWND hwnd) {
  // One object holds one window and one window has one permanent object; anything else is refused.
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  m_hWnd = hwnd;
  maps().permanent[hwnd] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    auto& m = maps();
    auto it = m.permanent.find(hwnd);
    // Only this object's own entry is removed; a temporary wrapper has none here.
    if (it != m.permanent.end() && it->second == this) m.permanent.erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Attached before the procedure is installed, because AfxWndProc finds the object through the
  // permanent map.
  if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  plat_set_outer_window_proc(hwnd, &AfxWndProc);
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  // A missing control gives a null handle, which SubclassWindow refuses.
  return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id)));
}

HWND CWnd::UnsubclassWindow() {
  // The procedure must come off first, since Detach clears the handle this call needs.
  if (m_hWnd) plat_set_outer_window_proc(m_hWnd, nullptr);
  return Detach();
}

namespace {
// The objects whose CreateEx is under way on this thread: a creation refused
// in WM_CREATE destroys the window inside CreateWindowEx, and an object that
// deletes itself in PostNcDestroy must not be read after that.
struct creation_watch {
  CWnd* wnd;
  bool destroyed;
  creation_watch* outer;
};
// The innermost creation. The records live in CreateEx's stack frames and are linked through
// outer, as one window's creation may create others.
thread_local creation_watch* creating = nullptr;
}  // namespace

// Ties the object to its window while CreateWindowExW is still running, so that messages such as
// WM_CREATE already reach the object. If Attach refuses, the window keeps its own procedure.
void afx_hook_created_window(HWND hwnd, void* data) {
  auto* w = static_cast<CWnd*>(data);
  if (w->Attach(hwnd)) plat_set_outer_window_proc(hwnd, &AfxWndProc);
}

// Overrides may change cs, and CreateEx creates the window from cs, not from its own arguments. A
// null class name gets a default class with the arrow cursor and double clicks.
BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD ex_style, const char16_t* class_name, const char16_t* window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU id_or_menu, LPVOID param) {
  if (m_hWnd) return FALSE;
  // CREATESTRUCTW lists height before width and y before x.
  CREATESTRUCTW cs{param, AfxGetInstanceHandle(), id_or_menu, parent, height, width, y, x, LONG(style),
                   window_name, class_name, ex_style};
  if (!PreCreateWindow(cs)) {
    // No window will ever send WM_NCDESTROY here, so the final notice is given directly. It may
    // delete the object, so nothing may touch the object afterwards.
    PostNcDestroy();
    return FALSE;
  }
  // The earlier hook is put back after the call, so a creation nested inside another doesn't
  // disturb it.
  plat_create_hook_entry previous = plat_set_create_hook({&afx_hook_created_window, this});
  creation_watch watch{this, false, creating};
  creating = &watch;
  HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // The record must leave the list before this function returns, as it lies on the stack.
  creating = watch.outer;
  plat_set_create_hook(previous);
  if (!hwnd) {
    // A refused creation has detached the object already (WM_NCDESTROY),
    // and its PostNcDestroy may have deleted it: touch it only if not.
    if (!watch.destroyed && m_hWnd && !::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD ex_style, const char16_t* class_name, const char16_t* window_name, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
  // The rectangle's edges become position and size: left 10 and right 110 give a width of 100. The
  // id travels in the menu argument, as child windows expect.
  return CreateEx(ex_style, class_name, window_name, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  make_handle<HMENU>(id), param);
}

BOOL CWnd::Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context) {
  return CreateEx(0, class_name, window_name, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // WM_NCDESTROY arrives during this call and PostNcDestroy may delete the object, so callers must
  // not use it afterwards unless they know it survives.
  return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The window's own procedure: the one subclassing put the framework's in
  // front of (GWLP_WNDPROC still answers it).
  auto own = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
  // Calling AfxWndProc from here would lead back to WindowProc and recurse without end, so that
  // case goes to the system's default.
  if (own && own != &AfxWndProc) return ::CallWindowProcW(own, m_hWnd, message, wparam, lparam);
  return ::DefWindowProcW(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::Default() {
  if (message_stack.empty()) return 0;
  // Copied, because messages sent during the default handling can grow the vector and move its
  // entries. The parameters are those the message arrived with.
  const current_message m = message_stack.back();
  return DefWindowProc(m.message, m.wparam, m.lparam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wparam, lparam, &result)) result = DefWindowProc(message, wparam, lparam);
  return result;
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  if (GetToolTipWindow()) FilterToolTipMessage(msg);
  return FALSE;
}

// Offers the message to each attached object from the target window up through its parents,
// including stop itself, until one answers TRUE. A message without a window is offered to none.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    if (h == stop) break;
  }
  return FALSE;
}

void AfxReportException(const std::exception& e) {
  // The user has seen the prompt already.
  if (dynamic_cast<const CUserException*>(&e)) return;
  CString text;
  // The framework exception's own text comes first, then what(), then a fixed sentence, so the box
  // is never empty.
  if (auto* framework = dynamic_cast<const CException*>(&e)) text = framework->GetMessageText();
  if (text.IsEmpty()) text = CString(e.what());
  if (text.IsEmpty()) text = CString(u"An unexpected error occurred.");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* w = CWnd::FromHandlePermanent(hwnd);
  if (!w) {
    // No object (any more): the window's own procedure.
    auto own = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    return own ? ::CallWindowProcW(own, hwnd, message, wparam, lparam) : ::DefWindowProcW(hwnd, message, wparam, lparam);
  }
  message_stack.push_back({hwnd, message, wparam, lparam});
  LRESULT result = 0;
  // Exceptions are caught here so that they don't unwind through the window system's code that
  // called this procedure.
  try {
    result = w->WindowProc(message, wparam, lparam);
  } catch (const std::exception& e) {
    // Reported, and the loop goes on; a failed creation is refused.
    AfxReportException(e);
    // Answering -1 to WM_CREATE makes CreateWindowExW destroy the window and return null.
    result = message == WM_CREATE ? -1 : 0;
  }
  // Reached with or without an exception, which keeps the stack balanced.
  message_stack.pop_back();
  // The lookup is repeated because the handler may have detached or deleted the object; w is only
  // compared until the map confirms it.
  if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == w) {
    plat_set_outer_window_proc(hwnd, nullptr);
    // Marked before PostNcDestroy, so that a CreateEx still running for this object knows not to
    // touch it.
    for (creation_watch* watch = creating; watch; watch = watch->outer)
      if (watch->wnd == w) watch->destroyed = true;
    w->Detach();
    w->PostNcDestroy();  // may delete the object
  }
  return result;
}

void AfxLockTempMaps() { ++maps().locks; }

BOOL AfxUnlockTempMaps(BOOL delete_temps) {
  auto& m = maps();
  // An unlock without a matching lock leaves the count at 0.
  if (m.locks > 0) --m.locks;
  if (m.locks > 0 || !delete_temps) return FALSE;
  // Temporary objects never own their windows: just forget them.
  auto gone = std::move(m.temporary);
  m.temporary.clear();
  // With a null handle the CWnd destructor skips its unsubclassing.
  for (auto& [hwnd, w] : gone) w->m_hWnd = nullptr;
  afx_delete_temp_gdi_objects();
  afx_delete_temp_menus();
  return TRUE;
}

void CWnd::GetWindowText(CString& text) const { text = GetWindowText(); }

CString CWnd::GetWindowText() const {
  const int n = ::GetWindowTextLengthW(m_hWnd);
  // One extra character holds the terminator; the text is then cut to the number really copied, or
  // to nothing on failure.
  std::u16string buffer(size_t(n > 0 ? n : 0) + 1, u'\0');
  const int got = ::GetWindowTextW(m_hWnd, buffer.data(), n + 1);
  buffer.resize(size_t(got > 0 ? got : 0));
  return CString(std::move(buffer));
}

// Returns the window that had the focus before, perhaps as a temporary wrapper, or null if there
// was none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }

void CWnd::CenterWindow(CWnd* alternate) {
  RECT area{};
  HWND around = alternate ? alternate->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  // A child is centred in its parent, even when an alternate is given.
  if (GetStyle() & WS_CHILD) around = ::GetParent(m_hWnd);
  if (around && ::IsWindowVisible(around) && !::IsIconic(around)) {
    ::GetWindowRect(around, &area);
  } else {
    // With no reference window, or a hidden or minimised one, the screen is used.
    area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT mine;
  ::GetWindowRect(m_hWnd, &mine);
  const int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // For an area from 100 to 500 and a width of 200, x is (600 - 200) / 2 = 200, leaving 100 on
  // each side.
  POINT at{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
  // A child's position is set in its parent's client coordinates, while the rectangles are in
  // screen coordinates.
  if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &at);
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(const char16_t* text, const char16_t* caption, UINT type) {
  CString title = caption ? CString(caption) : CString(AfxGetAppName());
  return ::MessageBoxW(m_hWnd, text, title, type);
}

BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
  const DWORD old = DWORD(::GetWindowLongW(hwnd, GWL_STYLE));
  // Bits are removed before others are added, so a bit in both masks ends up set.
  const DWORD now = (old & ~remove) | add;
  if (now == old) return FALSE;
  ::SetWindowLongW(hwnd, GWL_STYLE, LONG(now));
  // Extra flags such as SWP_FRAMECHANGED let the window take up the new style; size, position and
  // order stay as they are.
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
  const DWORD old = DWORD(::GetWindowLongW(hwnd, GWL_EXSTYLE));
  const DWORD now = (old & ~remove) | add;
  // FALSE here means that nothing had to change.
  if (now == old) return FALSE;
  ::SetWindowLongW(hwnd, GWL_EXSTYLE, LONG(now));
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return ModifyStyle(m_hWnd, remove, add, flags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) { return ModifyStyleEx(m_hWnd, remove, add, flags); }

#pragma once
// CWnd: a framework object attached to a window. Windows the framework
// creates or subclasses get the framework's procedure in front of their own
// (the window's GWLP_WNDPROC still shows its own), which routes each
// message through the object's message map, reflects control notifications
// back to the control's object, and reports an exception that escapes a
// handler through the message box instead of letting it end the loop.
//
// Handle maps are per thread: FromHandle of a window without an object
// makes a temporary one, deleted when the thread next idles
// (AfxUnlockTempMaps) unless AfxLockTempMaps holds them.
#include <string>

#include "platform/framework/afx_cmdtarget.h"
#include "platform/framework/afx_geometry.h"
#include "platform/framework/afx_string.h"
#include "platform/win32/window.h"

class CDataExchange;
class CMenu;
struct TTTOOLINFOW;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }

  // The window's object: its permanent one, else a temporary one.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Puts the framework's procedure in front of the window's own.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual BOOL Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* context = nullptr);
  BOOL CreateEx(DWORD ex_style, const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL CreateEx(DWORD ex_style, const char16_t* class_name, const char16_t* window_name, DWORD style, int x,
                        int y, int width, int height, HWND parent, HMENU id_or_menu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  virtual void PreSubclassWindow() {}
  // Offers the message to the window and its parents' objects (each
  // PreTranslateMessage) up to `stop`; TRUE when one took it.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // The default handling of the message being handled.
  LRESULT Default();
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
  // A control's chance at its own notification (reflection).
  virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  BOOL ReflectChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // After WM_NCDESTROY, with the object detached: a class whose objects live
  // on the heap may `delete this` here.
  virtual void PostNcDestroy() {}

  // Styles: TRUE when they changed; `flags` also given to SetWindowPos
  // (SWP_FRAMECHANGED and the like).
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  static BOOL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags);
  static BOOL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags);
  DWORD GetStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }

  // Thin wrappers.
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::SendMessageW(m_hWnd, message, wparam, lparam);
  }
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::PostMessageW(m_hWnd, message, wparam, lparam);
  }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void SetWindowText(const char16_t* text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  CString GetWindowText() const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int id, const char16_t* text) { ::SetWindowTextW(::GetDlgItem(m_hWnd, id), text); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  CWnd* SetFocus();
  HICON SetIcon(HICON icon, BOOL big) {
    return make_handle<HICON>(uint32_t(SendMessage(WM_SETICON, big ? 1 : 0, LPARAM(handle_id(icon)))));
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  // The window's system menu as a (temporary) CMenu.
  CMenu* GetSystemMenu(BOOL revert) const;
  CWnd* GetTopLevelParent() const;
  // Centres the window on `alternate` (else its owner, else the screen).
  void CenterWindow(CWnd* alternate = nullptr);
  int MessageBox(const char16_t* text, const char16_t* caption = nullptr, UINT type = 0);

  // Data exchange between the controls and the members (DoDataExchange,
  // afx_dataexchange.h): FALSE when a field failed its check.
  BOOL UpdateData(BOOL save = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}

  // Tooltips for the window's child controls: a tooltip control of the
  // window's own asks it for a control's text with TTN_NEEDTEXT (WM_NOTIFY
  // to this window, the control's window as the tool, TTF_IDISHWND), which
  // the map finds under the control's id. The window's PreTranslateMessage
  // hands the mouse messages over. FALSE removes them.
  BOOL EnableToolTips(BOOL enable = TRUE);
  // The tool at `point` (client coordinates): the child control there, as
  // a tool whose text is asked for; its id, or -1 for none.
  virtual INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* ti) const;
  void FilterToolTipMessage(MSG* msg);
  // The tooltip control EnableToolTips made (null when none).
  HWND GetToolTipWindow() const;

  // Help through the application's help file; the layer records the call
  // and shows nothing.
  virtual void WinHelp(DWORD_PTR data, UINT command = 0x0001 /*HELP_CONTEXT*/);
  virtual void HtmlHelp(DWORD_PTR data, UINT command = 0x0000 /*HH_DISPLAY_TOPIC*/);
  // Context-help mode: the next click names a window; the first window from
  // it up to this one that answers WM_HELPHITTEST with a help context gets
  // it shown. Esc, a right click or no click leaves the mode.
  void OnContextHelp();
  // The help context for a click at `screen` (what the mode does with it):
  // 0 when no window answered.
  DWORD HelpContextAt(POINT screen) const;

  // Default handlers, which the ON_WM_* entries of derived maps call.
  void OnPaint() { Default(); }
  void OnClose() { Default(); }
  void OnDestroy() { Default(); }
  int OnCreate(LPCREATESTRUCTW) { return int(Default()); }
  void OnSize(UINT, int, int) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  HCURSOR OnQueryDragIcon() { return make_handle<HCURSOR>(uint32_t(Default())); }
  void OnTimer(UINT_PTR) { Default(); }
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return make_handle<HBRUSH>(uint32_t(Default())); }
  void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }

  DECLARE_MESSAGE_MAP()

 private:
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend void afx_hook_created_window(HWND, void*);
};

// The framework's window procedure (what subclassing puts in front).
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// A window class of the framework's own, registered once per set of values
// for the current module; the name stays valid for the run.
const char16_t* AfxRegisterWndClass(UINT class_style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                    HICON icon = nullptr);
// Temporary objects (FromHandle) are kept while the maps are locked.
void AfxLockTempMaps();
// Unlocks once; at no lock left (and `delete_temps`) deletes the temporary
// objects. TRUE when they were deleted.
BOOL AfxUnlockTempMaps(BOOL delete_temps = TRUE);
// Reports an exception that escaped a handler (a message box).
void AfxReportException(const std::exception& e);

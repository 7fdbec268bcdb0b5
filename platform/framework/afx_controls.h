/*
 * Gives typed methods over the messages and scroll calls of the system's standard controls. Each
 * Create passes a fixed system class name to CWnd::Create, and the other methods then talk to the
 * window behind m_hWnd, casting arguments and results. The classes add no data of their own, so
 * text, selection and position live in the window, and a method needs a window attached before it
 * is called.
 */
#pragma once
// The standard controls as CWnd classes: each creates its window class and
// wraps the messages the system sends it.
#include "platform/framework/afx_wnd.h"
#include "platform/win32/controls.h"

class CButton : public CWnd {
 public:
  BOOL Create(const char16_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"Button", caption, style, rect, parent, id);
  }
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
  // Carries the pushed and focus bits along with the check state, so test it with a mask; GetCheck
  // gives the check state alone.
  UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
};

class CStatic : public CWnd {
 public:
  BOOL Create(const char16_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
    return CWnd::Create(u"Static", text, style, rect, parent, id);
  }
  // The icon travels as its numeric id, and the id that comes back is that of the icon shown
  // before.
  HICON SetIcon(HICON icon) {
    return make_handle<HICON>(uint32_t(SendMessage(STM_SETICON, WPARAM(handle_id(icon)))));
  }
  HICON GetIcon() const { return make_handle<HICON>(uint32_t(SendMessage(STM_GETICON))); }
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"Edit", nullptr, style, rect, parent, id);
  }
  // SetSel(0, -1) selects all the text. EM_SETSEL alone does not scroll, hence the second message
  // unless the caller declines it.
  void SetSel(int start, int end, BOOL no_scroll = FALSE) {
    SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
    if (!no_scroll) SendMessage(EM_SCROLLCARET);
  }
  // Reads through the two pointers because the message's return value packs both positions into 16
  // bits each and cannot hold one above 65535.
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, WPARAM(&s), LPARAM(&e));
    start = int(s), end = int(e);
  }
  // With nothing selected the text goes in at the caret. By default the change cannot be undone by
  // the user.
  void ReplaceSel(const char16_t* text, BOOL undo = FALSE) { SendMessage(EM_REPLACESEL, undo, LPARAM(text)); }
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
  // Zero restores the control's own maximum. The limit binds typing and pasting, not text set by
  // the program.
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  BOOL SetReadOnly(BOOL read_only = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, read_only)); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
};

class CListBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"ListBox", nullptr, style, rect, parent, id);
  }
  // In a sorted list the entry may land anywhere, so take its index from the result; a negative
  // result means failure.
  int AddString(const char16_t* text) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(text))); }
  // Index -1 appends; unlike AddString, this does not sort.
  int InsertString(int index, const char16_t* text) {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(index), LPARAM(text)));
  }
  // Later entries move down by one, so delete several from the highest index first. Returns how
  // many remain.
  int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
  // The search starts after `start` and wraps round; -1 searches from the top.
  int FindStringExact(int start, const char16_t* text) const {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), LPARAM(text)));
  }
  void GetText(int index, CString& text) const;
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
};

class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"ComboBox", nullptr, style, rect, parent, id);
  }
  int AddString(const char16_t* text) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(text))); }
  int InsertString(int index, const char16_t* text) {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), LPARAM(text)));
  }
  int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  // Passing -1 clears the selection and the edit part.
  int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
  int FindStringExact(int start, const char16_t* text) const {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(start), LPARAM(text)));
  }
  // Matches an entry that begins with the text and selects it, where FindStringExact needs the
  // whole text and selects nothing.
  int SelectString(int start, const char16_t* text) {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(start), LPARAM(text)));
  }
  void GetLBText(int index, CString& text) const;
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
};

class CScrollBar : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(u"ScrollBar", nullptr, style, rect, parent, id);
  }
  // SB_CTL addresses the control itself, not a window's border bars. The :: is needed because the
  // method hides the system function of the same name.
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  void SetScrollRange(int low, int high, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, low, high, redraw); }
  // The caller fills in cbSize and fMask first; the mask picks which fields are used.
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
  BOOL GetScrollInfo(LPSCROLLINFO info) const { return ::GetScrollInfo(m_hWnd, SB_CTL, info); }
};

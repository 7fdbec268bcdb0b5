/*
 * Edits a list item in place, with the loss of focus as the one event that ends an editor. Enter
 * and Esc only move the focus to the list; the WM_KILLFOCUS this causes runs Commit, which sends
 * the result to the page, and then posts WM_CLOSE. The window's end deletes the object in
 * PostNcDestroy, so editors must be created with new. The "..." button runs its dialogs while
 * marked busy, hands the filled command to its edit with BTN_OPTION_FILLED, and passes its own
 * loss of focus on to the edit.
 */
#include "prop/widgets/list_box_edit.h"

#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "prop/app/prop_app.h"
#include "prop/commands/command_dialogs.h"
#include "prop/pages/base_page.h"
#include "prop/pages/page_services.h"

// ---- CListBoxEdit -------------------------------------------------------------

CListBoxEdit::CListBoxEdit(const COMMAND& command, int mode) : m_command(command), m_nMode(mode) {}
CListBoxEdit::CListBoxEdit(const COMMAND& command, CWnd* notify, int mode)
    : m_command(command), m_nMode(mode), m_pNotify(notify) {}

// A notification window that has no handle, or none given, falls back to the page two levels up
// from the edit.
HWND CListBoxEdit::NotifyTarget() const {
  if (m_pNotify && m_pNotify->GetSafeHwnd()) return m_pNotify->GetSafeHwnd();
  // The page: the parent of the list box the edit lies on.
  HWND list = ::GetParent(m_hWnd);
  return list ? ::GetParent(list) : nullptr;
}

void CListBoxEdit::Commit() {
  HWND target = NotifyTarget();
  if (m_bCancelled || !target) return;
  CString text;
  const int length = ::GetWindowTextLengthW(m_hWnd);
  ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  // The text is kept in a member and sent by address; SendMessage returns only when the target has
  // handled it, and the edit is closed after that.
  if (m_nMode == 3) {
    m_strText = text;
    ::SendMessageW(target, WM_COMMAND, LBE_COMMITTED, LPARAM(&m_strText));
    return;
  }
  // In mode 2 the command keeps its own strCmd, and the typed text follows separately as
  // LBE_TYPE_TEXT.
  if (m_nMode == 0 || m_nMode == 1) m_command.strCmd = text;
  ::SendMessageW(target, WM_COMMAND, LBE_COMMITTED, LPARAM(&m_command));
  if (m_nMode == 2) {
    m_strText = text;
    ::SendMessageW(target, WM_COMMAND, LBE_TYPE_TEXT, LPARAM(m_strText.GetString()));
  }
}

LRESULT CListBoxEdit::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT r = CEdit::WindowProc(message, wparam, lparam);
      if (r == -1) return r;
      HWND parent = ::GetParent(m_hWnd);
      SendMessage(WM_SETFONT, WPARAM(::SendMessageW(parent, WM_GETFONT, 0, 0)), FALSE);
      if (m_nMode != 0) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The button takes 23 pixels at the right end: in a client 100 wide it spans x 76 to 98.
        // The right margin of 25 set below keeps the text from running under it.
        const RECT place{client.right - 24, 0, client.right - 1, client.bottom};
        m_pButton = new CBtnOption(this);
        if (!m_pButton->Create(u"...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, place, this, 999)) {
          delete m_pButton;
          m_pButton = nullptr;
          return -1;
        }
        SendMessage(EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(0, 25));
      }
      return r;
    }
    case WM_SETFOCUS: {
      const LRESULT r = CEdit::WindowProc(message, wparam, lparam);
      SendMessage(EM_SETSEL, 0, -1);
      SendMessage(EM_SCROLLCARET, 0, 0);
      return r;
    }
    // Without this a dialog would take Enter and Esc for its default and cancel buttons before the
    // edit saw them.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CEdit::WindowProc(message, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        ::SetFocus(::GetParent(m_hWnd));
        return 0;
      }
      if (wparam == VK_ESCAPE) {
        // The flag has to be set before SetFocus, which runs the WM_KILLFOCUS case, and so Commit,
        // before it returns.
        m_bCancelled = 1;
        ::SetFocus(::GetParent(m_hWnd));
        return 0;
      }
      break;
    case WM_CHAR:
      // The key press was already dealt with in WM_KEYDOWN; its character must not reach the edit
      // as well.
      if (wparam == VK_RETURN || wparam == VK_ESCAPE) return 0;
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CEdit::WindowProc(message, wparam, lparam);
      HWND to = reinterpret_cast<HWND>(wparam);
      // Moving to the edit's own button is still editing, so nothing is sent or closed.
      if (m_pButton && to == m_pButton->GetSafeHwnd()) return r;
      Commit();
      ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
      return r;
    }
    case WM_COMMAND:
      if (wparam == BTN_OPTION_FILLED && lparam) {
        const COMMAND& filled = *reinterpret_cast<const COMMAND*>(lparam);
        if (m_nMode == 3) {
          CString text;
          text.Format(u"%d", filled.nSubType);
          SetWindowText(text);
        } else {
          m_command = filled;
          // In mode 2 the text is the user's own and stays as typed; only the command behind it
          // changes.
          if (m_nMode != 2) SetWindowText(m_command.strCmd);
        }
        return 0;
      }
      break;
    default: break;
  }
  return CEdit::WindowProc(message, wparam, lparam);
}

void CListBoxEdit::PostNcDestroy() { delete this; }

// ---- CBtnOption ---------------------------------------------------------------

void CBtnOption::OnClicked() {
  // The page that owns the list: the parent of the edit's parent.
  HWND list = ::GetParent(m_pEdit->m_hWnd);
  HWND page_window = list ? ::GetParent(list) : nullptr;
  auto* page = dynamic_cast<CBaseListPage*>(CWnd::FromHandlePermanent(page_window));
  // The dialogs work on a copy, so a cancelled dialog leaves the edit's command as it was. The
  // page's current command is preferred to the one the edit was created with.
  COMMAND command = page ? page->GetCurrentCommand() : m_pEdit->m_command;
  // The dialogs take the focus from the button; while busy, that loss is not passed to the edit,
  // which would otherwise commit and close under them.
  m_bBusy = 1;
  {
    CKeepSheetShown keep;
    bool go = true;
    if (m_pEdit->Mode() == 2) {
      int type = command.Type;
      if (RunSelectCommandType(&type, this) != IDOK) {
        go = false;
      } else {
        command.Type = type;
      }
    }
    if (go && RunCommandDialog(&command, this) == IDOK)
      ::SendMessageW(m_pEdit->m_hWnd, WM_COMMAND, BTN_OPTION_FILLED, LPARAM(&command));
  }
  if (m_hWnd) ::SetFocus(m_hWnd);
  m_bBusy = 0;
}

LRESULT CBtnOption::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT r = CButton::WindowProc(message, wparam, lparam);
      SendMessage(WM_SETFONT, WPARAM(::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0)), FALSE);
      ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return r;
    }
    case WM_LBUTTONUP: {
      const LRESULT r = CButton::WindowProc(message, wparam, lparam);
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // A press dragged off the button and released outside does nothing.
      if (::PtInRect(&client, at) && !m_bBusy) OnClicked();
      return r;
    }
    case WM_KILLFOCUS: {
      const LRESULT r = CButton::WindowProc(message, wparam, lparam);
      HWND to = reinterpret_cast<HWND>(wparam);
      // The edit sees the window that really gets the focus and ends as if it had lost the focus
      // itself.
      if (!m_bBusy && to != m_pEdit->m_hWnd) ::SendMessageW(m_pEdit->m_hWnd, WM_KILLFOCUS, wparam, 0);
      return r;
    }
    default: break;
  }
  return CButton::WindowProc(message, wparam, lparam);
}

void CBtnOption::PostNcDestroy() { delete this; }

// ---- CListBoxCombo ------------------------------------------------------------

void CListBoxCombo::AddStrings(int count, const CString* texts) {
  for (int i = 0; i < count; ++i) AddString(texts[i]);
}

void CListBoxCombo::FillScreenFiles() {
  CStringArray names;
  CString pattern(u"\\*.QNN");
  GENERALCONTAINER request;
  request.pList = &names;
  request.pData = &pattern;
  // The request carries pointers to the two locals; the names are read from the array as soon as
  // it returns.
  PropRequest(104, 80, &request);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) AddString(names[i]);
}

void CListBoxCombo::Commit() {
  HWND list = ::GetParent(m_hWnd);
  HWND page = list ? ::GetParent(list) : nullptr;
  if (m_bCancelled || !page) return;
  if (m_nMode == 2) {
    CString text;
    const int length = ::GetWindowTextLengthW(m_hWnd);
    ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer();
    ::SendMessageW(page, WM_COMMAND, LBC_COMMITTED, LPARAM(&text));
  } else {
    // With nothing chosen GetCurSel gives -1, and the page receives that as the index.
    const int index = m_nSelected >= 0 ? m_nSelected : GetCurSel();
    ::SendMessageW(page, WM_COMMAND, LBC_COMMITTED, LPARAM(index));
  }
}

LRESULT CListBoxCombo::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT r = CComboBox::WindowProc(message, wparam, lparam);
      SendMessage(WM_SETFONT, WPARAM(::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0)), FALSE);
      return r;
    }
    case WM_SETFOCUS: {
      const LRESULT r = CComboBox::WindowProc(message, wparam, lparam);
      if (m_nSelected >= 0) SetCurSel(m_nSelected);
      return r;
    }
    case WM_KEYDOWN:
      if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
        // Set before SetFocus for the same reason as in the edit: Commit runs inside that call.
        if (wparam == VK_ESCAPE) m_bCancelled = 1;
        ::SetFocus(::GetParent(m_hWnd));
        return 0;
      }
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CComboBox::WindowProc(message, wparam, lparam);
      HWND to = reinterpret_cast<HWND>(wparam);
      // The focus moving to a child of the combo box itself does not end the editing.
      if (to && ::IsChild(m_hWnd, to)) return r;
      Commit();
      ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
      return r;
    }
    default: break;
  }
  return CComboBox::WindowProc(message, wparam, lparam);
}

void CListBoxCombo::PostNcDestroy() { delete this; }

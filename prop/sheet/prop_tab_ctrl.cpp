/*
 * Draws the sheet's tab strip, with tabs that can be greyed one by one and a small toolbar over
 * its left corner for pinning the sheet and opening help. Greyed tabs are kept as indexes in
 * m_arrDisabled, which drawing, mouse clicks and selection consult through IsTabEnabled. Init has
 * to run first, since it attaches the class to an existing tab window and creates the toolbar. The
 * arrow keys and EnableTab change tabs through SelectTab, which notifies the sheet and ends in the
 * TCM_SETCURSEL handler, where a greyed target is replaced by another tab or refused.
 */
#include "prop/sheet/prop_tab_ctrl.h"

#include "platform/dialogs/dialog_lint.h"
#include "platform/framework/afx_propsheet.h"
#include "platform/win32/gdi.h"
#include "platform/win32/help.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/toolbar.h"
#include "prop/app/prop_app.h"
#include "prop/pages/page_services.h"
#include "prop/sheet/prop_sheet.h"
#include "prop/widgets/image_strip.h"

namespace {
constexpr int pin_command = 500;
constexpr int help_command = 501;
constexpr int toolbar_width = 45, toolbar_height = 20;
// The corner kept in the face colour under the toolbar is at most 50 wide
// while a tab other than 0 is selected; a scrolled row starts right of it,
// with room for a selected tab's raised edge, so that no caption in sight
// lies under the toolbar.
constexpr int scrolled_row_start = 52;
}  // namespace

// Gives the page inside the help file for an object type, as a suffix starting with "::" that
// OnHelp puts behind the .chm path. Types without a page, such as 15, 17 or 20, give null, and the
// help button then does nothing.
const char16_t* PropHelpTopic(int type) {
  switch (type) {
    case 1:
    case 22: return u"::/HTML Files/Controls/Screen.html";
    case 2: return u"::/HTML Files/Controls/CheckBox.html";
    case 3: return u"::/HTML Files/Controls/Button.html";
    case 4:
    case 18: return u"::/HTML Files/Controls/ComboBox.html";
    case 5: return u"::/HTML Files/Controls/EditBox.html";
    case 6:
    case 21: return u"::/HTML Files/Controls/Graph.html";
    case 7: return u"::/HTML Files/Controls/GroupBox.html";
    case 8: return u"::/HTML Files/Controls/ModelView.html";
    case 9: return u"::/HTML Files/Controls/RadioVar.html";
    case 10: return u"::/HTML Files/Controls/Slider.html";
    case 11: return u"::/HTML Files/Controls/Frame.html";
    case 12: return u"::/HTML Files/Controls/StaticText.html";
    case 13: return u"::/HTML Files/Controls/TrevikTool.html";
    case 14: return u"::/HTML Files/Controls/Animation.html";
    case 16: return u"::/HTML Files/Controls/TabControl.html";
    default: return nullptr;
  }
}

CPropTabCtrl::~CPropTabCtrl() = default;

void CPropTabCtrl::Init(HWND tab) {
  SubclassWindow(tab);
  ModifyStyle(0, TCS_OWNERDRAWFIXED);
  LoadImageStrip(131, 15, RGB(255, 0, 255), 0, &m_imgPinned);
  LoadImageStrip(133, 15, RGB(255, 0, 255), 0, &m_imgUnpinned);
  // The toolbar is a child of the strip, so its button clicks arrive as WM_COMMAND in this class's
  // WindowProc. The CCS_ styles stop it from resizing and aligning itself to the parent.
  m_hToolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                 WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                                 0, 0, toolbar_width, toolbar_height, m_hWnd, nullptr, nullptr, nullptr);
  if (!m_hToolBar) return;
  SendMessage(TCM_SETSCROLLSTART, 0, scrolled_row_start);
  plat_lint_declare_cover(m_hToolBar, 0,
                          "tab 0 holds the empty selection's page and is never drawn: its place is the toolbar's");
  ::SendMessageW(m_hToolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(m_hToolBar, TB_SETBITMAPSIZE, 0, MAKELONG(15, 14));
  TBBUTTON buttons[2] = {};
  buttons[0].iBitmap = 0;
  buttons[0].idCommand = pin_command;
  buttons[0].fsState = TBSTATE_ENABLED;
  buttons[0].fsStyle = TBSTYLE_BUTTON;
  buttons[1].iBitmap = 1;
  buttons[1].idCommand = help_command;
  buttons[1].fsState = TBSTATE_ENABLED;
  buttons[1].fsStyle = TBSTYLE_BUTTON;
  ShowPictures(&m_imgUnpinned);
  ::SendMessageW(m_hToolBar, TB_ADDBUTTONSW, 2, LPARAM(buttons));
  ::SetWindowPos(m_hToolBar, HWND_TOP, 0, 0, toolbar_width, toolbar_height, SWP_NOACTIVATE);
}

void CPropTabCtrl::ShowPictures(CImageList* images) {
  if (m_hToolBar) ::SendMessageW(m_hToolBar, TB_SETIMAGELIST, 0, LPARAM(images->GetSafeHandle()));
  if (m_hToolBar) ::InvalidateRect(m_hToolBar, nullptr, TRUE);
}

BOOL CPropTabCtrl::IsTabEnabled(int index) const {
  // An index outside the strip counts as disabled, so callers need no range check of their own.
  if (index < 0 || index >= GetItemCount()) return FALSE;
  for (INT_PTR i = 0; i < m_arrDisabled.GetSize(); ++i)
    if (int(m_arrDisabled[i]) == index) return FALSE;
  return TRUE;
}

int CPropTabCtrl::FindEnabledTab(int start, bool forwards) const {
  const int count = GetItemCount();
  if (count <= 0) return -1;
  // Brings any start into range, negative ones too: -1 with 5 tabs becomes 4. The start itself is
  // tried first, and -1 comes back when every tab is greyed.
  int index = ((start % count) + count) % count;
  for (int step = 0; step < count; ++step) {
    if (IsTabEnabled(index)) return index;
    index = forwards ? (index + 1) % count : (index + count - 1) % count;
  }
  return -1;
}

// Returns 1 when the tab has the wanted state, also if it had it already, and 0 for a bad index or
// when the only enabled tab would be greyed while selected.
int CPropTabCtrl::EnableTab(int index, BOOL enable) {
  if (index < 0 || index >= GetItemCount()) return 0;
  if (IsTabEnabled(index) == (enable ? TRUE : FALSE)) return 1;
  if (enable) {
    // Runs backwards because RemoveAt moves the later entries down.
    for (INT_PTR i = m_arrDisabled.GetSize() - 1; i >= 0; --i)
      if (int(m_arrDisabled[i]) == index) m_arrDisabled.RemoveAt(i);
  } else {
    if (GetCurSel() == index) {
      // The selection moves on to the next enabled tab first.
      const int count = GetItemCount();
      int next = -1;
      // The search wraps round: with 7 tabs and index 6 it tries 0 first, then 1.
      for (int step = 1; step < count && next < 0; ++step)
        if (IsTabEnabled((index + step) % count)) next = (index + step) % count;
      if (next < 0) return 0;
      // Entered before SelectTab, so that the sheet already finds the tab greyed while it handles
      // the change.
      m_arrDisabled.Add(DWORD(index));
      SelectTab(next);
    } else {
      m_arrDisabled.Add(DWORD(index));
    }
  }
  RECT r{};
  if (SendMessage(TCM_GETITEMRECT, WPARAM(index), LPARAM(&r))) ::InvalidateRect(m_hWnd, &r, TRUE);
  return 1;
}

BOOL CPropTabCtrl::SelectTab(int index) {
  HWND sheet = ::GetParent(m_hWnd);
  // TCM_SETCURSEL sends no notifications of its own, so both are sent by hand. A nonzero answer to
  // the first one is the sheet's refusal and leaves the selection as it was.
  NMHDR header{m_hWnd, UINT_PTR(::GetDlgCtrlID(m_hWnd)), TCN_SELCHANGING};
  if (sheet && ::SendMessageW(sheet, WM_NOTIFY, header.idFrom, LPARAM(&header))) return FALSE;
  SetCurSel(index);
  header.code = TCN_SELCHANGE;
  if (sheet) ::SendMessageW(sheet, WM_NOTIFY, header.idFrom, LPARAM(&header));
  return TRUE;
}

void CPropTabCtrl::OnPin() {
  m_bPinned = !m_bPinned;
  ShowPictures(m_bPinned ? &m_imgPinned : &m_imgUnpinned);
  if (m_hToolBar) ::SendMessageW(m_hToolBar, TB_PRESSBUTTON, pin_command, m_bPinned ? TRUE : FALSE);
}

void CPropTabCtrl::OnHelp() {
  const char16_t* topic = PropHelpTopic(GetObjectType());
  if (!topic || !PropApp()) return;
  CString path = PropApp()->ModuleFolder() + u"Delvo.chm" + topic;
  CKeepSheetShown keep;
  ::HtmlHelpW(nullptr, path, HH_DISPLAY_TOC, 0);
}

int CPropTabCtrl::TabAt(POINT client) const {
  TCHITTESTINFO hit{};
  hit.pt = client;
  return int(::SendMessageW(m_hWnd, TCM_HITTEST, 0, LPARAM(&hit)));
}

void CPropTabCtrl::DrawItem(const DRAWITEMSTRUCT* item) {
  const int index = int(item->itemID);
  if (index == 0) return;  // the toolbar covers it
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  HBRUSH fill = ::CreateSolidBrush(::GetSysColor(COLOR_MENU));
  ::FillRect(dc, &r, fill);
  ::DeleteObject(fill);
  char16_t text[128] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  tab.cchTextMax = 127;
  ::SendMessageW(m_hWnd, TCM_GETITEMW, WPARAM(index), LPARAM(&tab));
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  if (selected) {
    r.left += 7;
  } else {
    ::OffsetRect(&r, 4, 2);
  }
  const int old_mode = ::SetBkMode(dc, TRANSPARENT);
  const UINT format = DT_LEFT | DT_SINGLELINE | DT_VCENTER;
  if (IsTabEnabled(index)) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextW(dc, text, -1, &r, format);
  } else {
    // The greyed caption is drawn twice: a light copy one pixel right and down, then the grey one
    // on top. In the other order the light copy would cover the grey text.
    RECT raised = r;
    ::OffsetRect(&raised, 1, 1);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextW(dc, text, -1, &raised, format);
    ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawTextW(dc, text, -1, &r, format);
  }
  ::SetBkMode(dc, old_mode);
}

// An owner-drawn tab's WM_DRAWITEM goes to the parent window, which reflects it back to the
// control here.
BOOL CPropTabCtrl::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CTabCtrl::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CPropTabCtrl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == pin_command) {
        OnPin();
        return 0;
      }
      if (LOWORD(wparam) == help_command) {
        OnHelp();
        return 0;
      }
      break;
    case WM_PAINT: {
      // The corner under the toolbar in the face colour, left out of the
      // default painting.
      const int selected = GetCurSel();
      const int width = selected == 0 ? 52 : selected == 1 ? 48 : 50;
      HDC dc = ::GetDC(m_hWnd);
      RECT corner{0, 0, width, toolbar_height};
      HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
      ::FillRect(dc, &corner, face);
      ::DeleteObject(face);
      ::ReleaseDC(m_hWnd, dc);
      ::ValidateRect(m_hWnd, &corner);
      // The corner has to be validated before this call, or the base class would paint over the
      // fill.
      const LRESULT r = CTabCtrl::WindowProc(message, wparam, lparam);
      if (m_hToolBar) ::RedrawWindow(m_hToolBar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      // The page lies over the strip's body, its sibling: painted after the
      // strip, it stays on top whatever order the siblings paint in.
      if (HWND sheet = ::GetParent(m_hWnd))
        if (HWND page = reinterpret_cast<HWND>(::SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)))
          ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return r;
    }
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const int index = TabAt(at);
      // Swallowed before the control sees it, so a click on a greyed tab or beside the tabs
      // neither selects nor notifies.
      if (index < 0 || !IsTabEnabled(index)) return 0;
      break;
    }
    case WM_KEYDOWN: {
      const int count = GetItemCount();
      if (count <= 0) break;
      const int current = GetCurSel();
      if (wparam == VK_LEFT || wparam == VK_UP) {
        SelectTab(current <= 0 ? count - 1 : current - 1);
        return 0;
      }
      if (wparam == VK_RIGHT || wparam == VK_DOWN) {
        SelectTab(current >= count - 1 ? 0 : current + 1);
        return 0;
      }
      break;
    }
    case TCM_SETCURSEL: {
      const int t = int(wparam), c = GetCurSel();
      if (IsTabEnabled(t)) break;
      const int distance = t > c ? t - c : c - t;
      // These tests let through a step to a neighbour and a wrap to or from tab 0. From 5 to a
      // greyed 2 the distance 3 matches none of them, so the request fails with -1.
      if (!(distance == 1 || distance == t || distance == c)) return -1;
      // The direction continues the step. With 7 tabs, 3 to 2 gives -1 and searches backwards from
      // 2; 6 to 0 gives -6 and searches forwards; 0 to 6 gives 6 and searches backwards.
      const int found = FindEnabledTab(t, t - c == 1 || t - c < -1);
      if (found < 0) return -1;
      CTabCtrl::WindowProc(TCM_SETCURSEL, WPARAM(found), 0);
      return 0;
    }
    default: break;
  }
  return CTabCtrl::WindowProc(message, wparam, lparam);
}

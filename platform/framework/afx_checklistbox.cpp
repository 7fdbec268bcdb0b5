// CCheckListBox: the check states beside the list's items (kept in step with
// the list's own insertions and deletions), their drawing and their toggles.
#include "platform/framework/afx_checklistbox.h"

#include <string>

#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Both styles are forced because the class relies on them: owner drawing makes the rows come to
  // DrawItem, and LBS_HASSTRINGS keeps the text in the list, where DrawItem fetches it.
  return CListBox::Create(style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, parent, id);
}

int CCheckListBox::GetCheck(int index) const {
  return index >= 0 && index < int(items_.size()) ? items_[size_t(index)].check : -1;
}

void CCheckListBox::SetCheck(int index, int check) {
  if (index < 0 || index >= int(items_.size())) return;
  items_[size_t(index)].check = check;
  // No background erase is asked for, since DrawItem fills the whole row itself.
  Invalidate(FALSE);
}

void CCheckListBox::Enable(int index, BOOL enabled) {
  if (index < 0 || index >= int(items_.size())) return;
  items_[size_t(index)].enabled = enabled != 0;
  Invalidate(FALSE);
}

BOOL CCheckListBox::IsEnabled(int index) const {
  return index >= 0 && index < int(items_.size()) && items_[size_t(index)].enabled;
}

// With three states the check runs 0, 1, 2 and back to 0. With two, anything but checked becomes
// checked, including an indeterminate state set through SetCheck. Disabled items and indexes
// outside the list are ignored, so callers may pass an unchecked hit or caret index.
void CCheckListBox::Toggle(int index) {
  if (index < 0 || index >= int(items_.size()) || !items_[size_t(index)].enabled) return;
  int& c = items_[size_t(index)].check;
  c = three_state_ ? (c + 1) % 3 : (c == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  Invalidate(FALSE);
  // Sent after the state has changed, so a handler that calls GetCheck sees the new value.
  // SetCheck sends no such notice.
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), LPARAM(m_hWnd));
}

void CCheckListBox::DrawItem(const DRAWITEMSTRUCT& di) {
  // The list asks for item -1 when it has no item to draw, for instance to show focus while empty.
  if (di.itemID == UINT(-1)) return;
  HDC dc = di.hDC;
  const int index = int(di.itemID);
  const bool selected = (di.itemState & ODS_SELECTED) != 0;
  RECT r = di.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  // A 13-pixel square, centred in the row: a row 17 high leaves 2 pixels above it and 2 below.
  RECT box{r.left + 2, r.top + (r.bottom - r.top - 13) / 2, r.left + 15, r.top + (r.bottom - r.top - 13) / 2 + 13};
  const int check = GetCheck(index);
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (check == BST_CHECKED) state |= DFCS_CHECKED;
  // Indeterminate is shown as a greyed check mark. A disabled checked item gets the same box, and
  // its grey text tells the two apart.
  if (check == BST_INDETERMINATE) state |= DFCS_CHECKED | DFCS_INACTIVE;
  if (!IsEnabled(index)) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT text{r.left + box_width + 2, r.top, r.right, r.bottom};
  if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  CString label;
  GetText(index, label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  SetBkMode(dc, TRANSPARENT);
  // Disabled wins over selected, so a disabled item stays grey even on the highlight.
  SetTextColor(dc, GetSysColor(!IsEnabled(index) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t = text;
  t.left += 2;
  DrawTextW(dc, label, label.GetLength(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  if (di.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_DRAWITEM && lparam) {
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // The list inserts first because only its answer tells where the item went, which in a
      // sorted list need not be the end. Errors are negative and leave items_ alone.
      const LRESULT at = CListBox::WindowProc(message, wparam, lparam);
      if (at >= 0 && size_t(at) <= items_.size()) items_.insert(items_.begin() + at, item{});
      return at;
    }
    case LB_DELETESTRING: {
      const LRESULT left = CListBox::WindowProc(message, wparam, lparam);
      // The message answers how many items are left, not which one went, so the index comes from
      // wparam.
      if (left >= 0 && wparam < items_.size()) items_.erase(items_.begin() + ptrdiff_t(wparam));
      return left;
    }
    case LB_RESETCONTENT:
      items_.clear();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The list handles the click first, so selection and focus are settled before the parent
      // hears of a toggle. Double clicks take the same path, so the second of two quick clicks on
      // a box toggles it too.
      const LRESULT r = CListBox::WindowProc(message, wparam, lparam);
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
      // The limit matches the left edge of the text in DrawItem, so clicks on the label only
      // select.
      if (HIWORD(hit) == 0 && p.x < box_width + 2) Toggle(int(LOWORD(hit)));
      return r;
    }
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) {
        Toggle(int(SendMessage(LB_GETCARETINDEX)));
        return 0;
      }
      break;
    case WM_CHAR:
      // Drops the character that follows the space key handled above, so the list does not also
      // treat it as typed text to search for.
      if (wparam == u' ') return 0;
      break;
  }
  return CListBox::WindowProc(message, wparam, lparam);
}

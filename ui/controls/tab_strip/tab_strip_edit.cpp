// The tab strip's drags and label editing (see tab_strip.h): a tab pressed
// and held is dragged to a new place (moved, or copied with Ctrl) when the
// strip has the style and the cursor for it; a label is edited in place in
// an editor of its own message loop.
#include <algorithm>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/window/modal_loop.h"
#include "ui/controls/tab_strip/tab_strip.h"

namespace {

constexpr UINT_PTR kDragTimer = 2;
constexpr UINT kDragStep = 10;  // ms between looks once the drag runs
constexpr int kEditorId = 1;
constexpr int kEditorLimit = 40;

bool Held(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// --- dragging

HCURSOR CCustomTabCtrl::DragCursor(bool ctrl) const {
  const DWORD style = GetStyle();
  if (ctrl && (style & CTCS_DRAGCOPY) && m_copyCursor) return m_copyCursor;
  if (!ctrl && (style & CTCS_DRAGMOVE) && m_moveCursor) return m_moveCursor;
  return nullptr;
}

void CCustomTabCtrl::OnDragTick() {
  if (m_nDragSource == CTCHT_NOWHERE) {
    KillTimer(kDragTimer);
    return;
  }
  if (!m_dragStarted) {
    // The press held long enough: the drag starts at the tab itself.
    m_dragStarted = true;
    m_nDropTarget = m_nDragSource;
    SetTimer(kDragTimer, kDragStep);
  }
  // While the button stays down the cursor says move or copy; a button let
  // go elsewhere, or a Ctrl that no drag style allows, ends it.
  HCURSOR cursor = Held(VK_LBUTTON) ? DragCursor(Held(VK_CONTROL)) : nullptr;
  if (!cursor) {
    EndDrag(false, false);
    return;
  }
  if (cursor != m_dragCursor) {
    m_dragCursor = cursor;
    Invalidate(FALSE);
  }
  ::SetCursor(cursor);
}

void CCustomTabCtrl::OnDragMove(CPoint point) {
  const CPoint p = ToWorking(point);
  const CSize ws = WorkingSize();
  const int H = ws.cy, count = GetItemCount();
  int t = m_nDropTarget;
  if (t < 0) return;
  if (p.x >= ws.cx) {
    // Past the end of the strip: the target moves on and the tabs scroll.
    if (t < count) ++t;
    RecalcLayout(TSA_NEXT, m_nSel);
  } else if (t < count && p.x >= m_items[size_t(t)]->rcText.right + H / 4) {
    ++t;
    RecalcLayout(TSA_MAKE_VISIBLE, std::min(t, count - 1));
  } else if (t > 0 && t <= count &&
             p.x < (t < count ? m_items[size_t(t)]->rcText.left : m_items[size_t(t - 1)]->rcText.right) - H / 4) {
    --t;
    RecalcLayout(TSA_MAKE_VISIBLE, t);
  }
  if (t != m_nDropTarget) {
    m_nDropTarget = t;
    Invalidate(FALSE);
  }
}

void CCustomTabCtrl::EndDrag(bool drop, bool ctrl) {
  const int source = m_nDragSource, target = m_nDropTarget;
  const HCURSOR cursor = m_dragCursor;
  const bool started = m_dragStarted;
  m_nDragSource = m_nDropTarget = CTCHT_NOWHERE;
  m_dragStarted = false;
  m_dragCursor = nullptr;
  KillTimer(kDragTimer);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate(FALSE);
  if (!drop || !started || target < 0 || !cursor) return;
  if (ctrl && cursor == m_copyCursor) {
    const int copy = CopyItem(source, target);
    Notify(copy == CTCERR_OUTOFMEMORY ? CTCN_OUTOFMEMORY : CTCN_ITEMCOPY, copy >= 0 ? copy : source);
  } else if (!ctrl && cursor == m_moveCursor) {
    const int moved = MoveItem(source, target);
    Notify(CTCN_ITEMMOVE, moved >= 0 ? moved : source);
  }
}

// --- label editing

int CCustomTabCtrl::EditLabel(int index) {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  if (!(GetStyle() & CTCS_EDITLABELS)) return CTCERR_NOEDITLABELSTYLE;
  if (IsVertical()) return CTCERR_EDITNOTSUPPORTED;
  if (index != m_nSel) return CTCERR_ITEMNOTSELECTED;
  if (m_editor) return CTCERR_ALREADYINEDITMODE;
  return RunLabelEditor(index);
}

void CCustomTabCtrl::PlaceLabelEditor() {
  if (!m_editor || !ValidIndex(m_nSel)) return;
  const CCustomTabCtrlItem& item = *m_items[size_t(m_nSel)];
  // As high as a label with an "X" after it, centred on the label's place,
  // from 2 pixels into it; cut at the end of the tabs.
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, m_fontBold.m_hObject);
  const CString probe = item.strText + u"X";
  RECT measured{0, 0, 0, 0};
  ::DrawTextW(dc, probe.GetString(), probe.GetLength(), &measured, DT_CALCRECT | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const int height = measured.bottom - measured.top;
  CRect r = item.rcText;
  r.left += 2;
  r.right = std::min<LONG>(r.right, m_tabsEnd);
  r.top += (r.Height() - height) / 2;
  r.bottom = r.top + height;
  ::MoveWindow(m_editor, r.left, r.top, std::max(0, int(r.Width())), r.Height(), TRUE);
  // The caret at the end of the text stays in view.
  const LRESULT end = ::SendMessageW(m_editor, WM_GETTEXTLENGTH, 0, 0);
  DWORD from = 0, to = 0;
  ::SendMessageW(m_editor, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  if (LRESULT(to) == end) ::SendMessageW(m_editor, EM_SCROLLCARET, 0, 0);
}

// Return, or a click that leaves the editor: the parent may refuse (the
// editor stays); else the editor's text is the label.
bool CCustomTabCtrl::CommitLabel() {
  if (Notify(CTCN_LABELUPDATE, m_nSel) != 0) return false;
  char16_t text[kEditorLimit + 2] = {};
  ::GetWindowTextW(m_editor, text, kEditorLimit + 1);
  if (ValidIndex(m_nSel)) m_items[size_t(m_nSel)]->strText = text;
  return true;
}

int CCustomTabCtrl::RunLabelEditor(int index) {
  m_editOld = m_items[size_t(index)]->strText;
  m_editor = ::CreateWindowExW(0, u"EDIT", m_editOld.GetString(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0,
                               0, m_hWnd, reinterpret_cast<HMENU>(intptr_t(kEditorId)), nullptr, nullptr);
  if (!m_editor) return CTCERR_OUTOFMEMORY;
  ::SendMessageW(m_editor, WM_SETFONT, reinterpret_cast<WPARAM>(m_fontBold.m_hObject), FALSE);
  ::SendMessageW(m_editor, EM_LIMITTEXT, kEditorLimit, 0);
  RecalcLayout(TSA_EDITING, index);
  ::SetFocus(m_editor);
  ::SendMessageW(m_editor, EM_SETSEL, 0, -1);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate(FALSE);

  enum { running, taken, restored } outcome = running;
  plat_modal loop;
  loop.window = m_editor;
  loop.default_result = 0;
  loop.filter = [&](MSG& msg) {
    const HWND editor = m_editor;
    if (::GetFocus() != editor) {
      // The focus went elsewhere: as a click elsewhere.
      if (CommitLabel()) {
        outcome = taken;
        plat_modal_end(loop, 1);
        return false;
      }
      ::SetFocus(editor);
    }
    const bool in_editor = msg.hwnd == editor;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CHAR:
        // Typed while the editor has the focus: the editor's, wherever
        // the keys were first meant to go.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
          outcome = restored;
          plat_modal_end(loop, 1);
          return true;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
          if (CommitLabel()) {
            outcome = taken;
            plat_modal_end(loop, 1);
          }
          return true;
        }
        msg.hwnd = editor;
        return false;
      case WM_SYSKEYDOWN:
        return msg.wParam == VK_F4;  // no Alt+F4 while editing
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN: {
        if (in_editor) return false;
        // A click on the selected tab keeps editing.
        if (msg.message == WM_LBUTTONDOWN && msg.hwnd == m_hWnd &&
            HitTest(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam))) == m_nSel)
          return true;
        const bool here = msg.hwnd == m_hWnd || msg.message != WM_LBUTTONDOWN;
        if (CommitLabel()) {
          outcome = taken;
          plat_modal_end(loop, 1);
          // A click on the strip or a frame goes on; one in another
          // window only ends the editing.
          return !here;
        }
        return true;
      }
      case WM_LBUTTONUP: return !in_editor;
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP: return true;
      default: return false;
    }
  };
  plat_modal_run(loop);
  // Input that ran out, or the focus gone elsewhere, leaves the editor as
  // a click elsewhere would: the text is taken unless the parent refuses.
  if (outcome == running && m_editor && !CommitLabel()) outcome = restored;
  if (outcome == restored && ValidIndex(index)) m_items[size_t(index)]->strText = m_editOld;
  HWND editor = m_editor;
  m_editor = nullptr;
  if (::IsWindow(editor)) ::DestroyWindow(editor);
  if (::IsWindow(m_hWnd)) {
    RecalcLayout(TSA_REFRESH, m_nSel);
    Invalidate(FALSE);
  }
  return CTCERR_NOERROR;
}

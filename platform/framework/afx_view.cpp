// Views, the form view's scrolling, and frames with their one view.
#include "platform/framework/afx_view.h"

#include <algorithm>
#include <vector>

#include "platform/dialogs/dialog_manager.h"
#include "platform/framework/afx_doc.h"
#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_winapp.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/menus.h"

// ---- CView --------------------------------------------------------------------

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::Create(const char16_t* class_name, const char16_t* window_name, DWORD style, const RECT& rect,
                   CWnd* parent, UINT id, void* context) {
  // The default class reports double clicks and has the window colour as background. A system
  // colour given as a class brush is its index plus one, since a null brush means no background.
  if (!class_name) class_name = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)));
  return CWnd::Create(class_name, window_name, style | WS_CHILD, rect, parent, id, context);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
  // The default ignores the sender and the hint and repaints the whole view; before the window
  // exists there is nothing to repaint.
  if (m_hWnd) Invalidate(TRUE);
}

LRESULT CView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    // CPaintDC has to be made even if OnDraw draws nothing: it validates the update region, and
    // without that WM_PAINT would keep coming.
    CPaintDC dc(this);
    OnDraw(&dc);
    return 0;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  // The document gets the command only when the view has no handler for it.
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, info);
}

// ---- CTreeCtrl / CTreeView ------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(const char16_t* text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW is{};
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT;
  // The item structure also serves for reading text back, hence its non-const pointer; an
  // insertion only reads the text.
  is.item.pszText = const_cast<LPWSTR>(text);
  return InsertItem(&is);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEMW t{};
  t.mask = TVIF_CHILDREN;
  t.hItem = item;
  return SendMessage(TVM_GETITEMW, 0, LPARAM(&t)) && t.cChildren != 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Room for 4096 characters and the terminator; longer text comes back cut.
  std::vector<char16_t> buffer(4097, u'\0');
  TVITEMW t{};
  t.mask = TVIF_TEXT;
  t.hItem = item;
  t.pszText = buffer.data();
  t.cchTextMax = int(buffer.size());
  if (!SendMessage(TVM_GETITEMW, 0, LPARAM(&t))) return CString();
  return CString(buffer.data());
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char16_t* text) {
  TVITEMW t{};
  t.mask = TVIF_TEXT;
  t.hItem = item;
  t.pszText = const_cast<LPWSTR>(text);
  return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&t)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW t{};
  t.mask = TVIF_PARAM;
  t.hItem = item;
  // 0 also stands for a failed query, so it cannot be told from a stored 0.
  return SendMessage(TVM_GETITEMW, 0, LPARAM(&t)) ? DWORD_PTR(t.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW t{};
  t.mask = TVIF_PARAM;
  t.hItem = item;
  t.lParam = LPARAM(data);
  return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&t)));
}

// Only the bits in mask change. A state of TVIS_BOLD with a mask of TVIS_BOLD | TVIS_EXPANDED sets
// bold and clears expanded.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMW t{};
  t.mask = TVIF_STATE;
  t.hItem = item;
  t.state = state;
  t.stateMask = mask;
  return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&t)));
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selected_image) {
  TVITEMW t{};
  t.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  t.hItem = item;
  t.iImage = image;
  t.iSelectedImage = selected_image;
  return BOOL(SendMessage(TVM_SETITEMW, 0, LPARAM(&t)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info{point, 0, nullptr};
  HTREEITEM item = HTREEITEM(SendMessage(TVM_HITTEST, 0, LPARAM(&info)));
  if (flags) *flags = info.flags;
  return item;
}

BOOL CTreeView::Create(const char16_t*, const char16_t* window_name, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void* context) {
  // The caller's class name is ignored: the view's window is itself the tree control.
  return CWnd::Create(WC_TREEVIEWW, window_name, style | WS_CHILD, rect, parent, id, context);
}

CTreeCtrl& CTreeView::GetTreeCtrl() const {
  // The wrapper borrows the view's handle and is refreshed at each call, so it follows a window
  // created or destroyed since. Callers share this one object and should ask again rather than
  // keep its handle.
  tree_.m_hWnd = m_hWnd;
  return tree_;
}

// ---- CFormView ----------------------------------------------------------------

namespace {
// Styles of a free-standing dialog, which Create strips from the template so that the form becomes
// a plain, enabled child.
constexpr DWORD form_frame_bits = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_DISABLED;
}

BOOL CFormView::Create(CWnd* parent, const RECT& rect, UINT id) {
  if (m_hWnd || !parent) return FALSE;
  plat_resource_bytes bytes =
      plat_resource_find(AfxGetResourceHandle(), MAKEINTRESOURCEW(PLAT_RT_DIALOG), m_lpszTemplateName);
  plat_dialog_template parsed;
  std::string error;
  // 18 bytes is the fixed part of the smaller template header. The test also keeps the style bytes
  // read below, t[15] at the furthest, in range.
  if (!bytes || bytes->size() < 18 || !plat_dialog_parse(bytes->data(), bytes->size(), &parsed, &error)) return FALSE;
  // The style is patched in a copy, so the resource itself stays as it was loaded.
  std::vector<uint8_t> t(bytes->begin(), bytes->end());
  const bool extended = t[0] == 1 && t[1] == 0 && t[2] == 0xFF && t[3] == 0xFF;
  // An extended template starts with version 1 and the signature 0xFFFF, then the help id and the
  // extended style: 2 + 2 + 4 + 4 bytes before the style. The plain form starts with the style.
  const size_t at = extended ? 12 : 0;
  DWORD style = DWORD(t[at]) | DWORD(t[at + 1]) << 8 | DWORD(t[at + 2]) << 16 | DWORD(t[at + 3]) << 24;
  style = (style & ~form_frame_bits) | WS_CHILD | DS_CONTROL | WS_CLIPCHILDREN;
  for (int i = 0; i < 4; ++i) t[at + size_t(i)] = uint8_t(style >> (8 * i));
  m_pParentWnd = parent;
  if (!CreateIndirect(t.data(), t.size(), parent->m_hWnd)) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_ID, LONG(id));
  // The template's size is in dialog units, which depend on the dialog's font, so it can be turned
  // into pixels only once the window exists.
  RECT full{0, 0, parsed.cx, parsed.cy};
  ::MapDialogRect(m_hWnd, &full);
  total_ = CSize(full.right, full.bottom);
  ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A WM_SIZE handled during creation came before total_ was set, and SetWindowPos sends none when
  // the size stays the same, so the bars are worked out here.
  UpdateBars();
  return TRUE;
}

void CFormView::UpdateBars() {
  if (!m_hWnd) return;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  // The bars show only where the form does not fit; a position past the new
  // end scrolls back.
  const bool need_v = total_.cy > c.bottom, need_h = total_.cx > c.right;
  ::ShowScrollBar(m_hWnd, SB_VERT, need_v);
  ::ShowScrollBar(m_hWnd, SB_HORZ, need_h);
  ::GetClientRect(m_hWnd, &c);
  // Uses the client area read again after the bars took their room. A form 400 high in a client
  // area of 300 can scroll to 100 at most.
  const POINT limit{std::max<LONG>(0, total_.cx - c.right), std::max<LONG>(0, total_.cy - c.bottom)};
  if (scroll_.x > limit.x || scroll_.y > limit.y) ScrollToPosition(POINT{std::min(scroll_.x, limit.x), std::min(scroll_.y, limit.y)});
  // The range is inclusive, hence the -1. With a page, the furthest position is nMax - nPage + 1:
  // for 400 and 300 that is 399 - 300 + 1 = 100, the same as limit.y.
  SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, int(total_.cy) - 1), UINT(c.bottom), int(scroll_.y), 0};
  SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, int(total_.cx) - 1), UINT(c.right), int(scroll_.x), 0};
  if (need_v) ::SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
  if (need_h) ::SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
}

void CFormView::ScrollToPosition(POINT at) {
  if (!m_hWnd) return;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  // Callers may pass a position past either end; a form that fits in the client area always ends
  // up at 0.
  at.x = std::max<LONG>(0, std::min<LONG>(at.x, std::max<LONG>(0, total_.cx - c.right)));
  at.y = std::max<LONG>(0, std::min<LONG>(at.y, std::max<LONG>(0, total_.cy - c.bottom)));
  // The content moves against the position: going from 0 to 48 gives -48, which shifts the form
  // and its controls up.
  const int dx = int(scroll_.x - at.x), dy = int(scroll_.y - at.y);
  if (!dx && !dy) return;
  scroll_ = at;
  ::ScrollWindowEx(m_hWnd, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  ::SetScrollPos(m_hWnd, SB_VERT, int(scroll_.y), TRUE);
  ::SetScrollPos(m_hWnd, SB_HORZ, int(scroll_.x), TRUE);
}

LRESULT CFormView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT r = CDialog::WindowProc(message, wparam, lparam);
      UpdateBars();
      return r;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      if (lparam) break;  // a scroll bar control of the form's own
      const bool vertical = message == WM_VSCROLL;
      RECT c;
      ::GetClientRect(m_hWnd, &c);
      const int page = vertical ? c.bottom : c.right, line = 16;
      LONG pos = vertical ? scroll_.y : scroll_.x;
      switch (LOWORD(wparam)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          // The message carries only 16 bits of the thumb position, so the full value is asked
          // for.
          SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
          ::GetScrollInfo(m_hWnd, vertical ? SB_VERT : SB_HORZ, &si);
          pos = si.nTrackPos;
          break;
        }
        case SB_TOP: pos = 0; break;
        // This is past the last position; ScrollToPosition brings it back to the limit.
        case SB_BOTTOM: pos = vertical ? total_.cy : total_.cx; break;
        default: return 0;
      }
      ScrollToPosition(vertical ? POINT{scroll_.x, pos} : POINT{pos, scroll_.y});
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch, WHEEL_DELTA, is 48 pixels, three of the 16-pixel lines above; turning away from
      // the user is positive and scrolls up. Multiplying before dividing keeps part notches: a
      // delta of 40 gives 16 pixels.
      ScrollToPosition(POINT{scroll_.x, scroll_.y - 48 * GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA});
      return 0;
  }
  return CDialog::WindowProc(message, wparam, lparam);
}

BOOL CFormView::PreTranslateMessage(MSG* msg) {
  // A form's keys stay in the form (Tab between its controls); Enter and
  // Esc do not end it.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}

// ---- CFrameWnd ----------------------------------------------------------------

BOOL CFrameWnd::Create(const char16_t* class_name, const char16_t* title, DWORD style, const RECT& rect, CWnd* parent,
                       const char16_t* menu, DWORD ex_style) {
  if (!class_name) class_name = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
  HMENU bar = menu ? ::LoadMenuW(AfxGetResourceHandle(), menu) : nullptr;
  // A rectangle empty in either direction leaves both place and size to the system.
  const bool sized = rect.right > rect.left && rect.bottom > rect.top;
  return CWnd::CreateEx(ex_style, class_name, title, style, sized ? rect.left : CW_USEDEFAULT,
                        sized ? rect.top : CW_USEDEFAULT, sized ? rect.right - rect.left : CW_USEDEFAULT,
                        sized ? rect.bottom - rect.top : CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, bar);
}

void CFrameWnd::SetActiveView(CView* view) {
  m_pViewActive = view;
  RecalcLayout();
}

void CFrameWnd::RecalcLayout() {
  if (!m_hWnd) return;
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  // The other children (bars) keep their place; the view takes the rest.
  HWND pane = ::GetDlgItem(m_hWnd, int(AFX_IDW_PANE_FIRST));
  // The active view replaces the pane only as a direct child of the frame. If it sits deeper, the
  // pane that contains it is sized instead.
  if (m_pViewActive && m_pViewActive->m_hWnd && ::GetParent(m_pViewActive->m_hWnd) == m_hWnd) pane = m_pViewActive->m_hWnd;
  if (pane) ::MoveWindow(pane, c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // The active view comes first, and through CView::OnCmdMsg its document, then the frame itself
  // and last the application; the first to return TRUE ends the search.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, info)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra, info);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    const LRESULT r = CWnd::WindowProc(message, wparam, lparam);
    RecalcLayout();
    return r;
  }
  // Child windows are destroyed before their parent gets this message, so the pointer must not be
  // used after it.
  if (message == WM_NCDESTROY && m_pViewActive) m_pViewActive = nullptr;
  return CWnd::WindowProc(message, wparam, lparam);
}

BOOL CMiniFrameWnd::CreateEx(DWORD ex_style, const char16_t* class_name, const char16_t* title, DWORD style,
                             const RECT& rect, CWnd* parent, UINT) {
  // The MFS_ bits are ours; the window is a pop-up tool window.
  const DWORD window_style = (style & ~DWORD(0x1F00)) | WS_POPUP | WS_CAPTION;
  return CFrameWnd::Create(class_name, title, window_style, rect, parent, nullptr, ex_style | WS_EX_TOOLWINDOW);
}

// The tab strip's tabs, operations and layout (see tab_strip.h); painting
// is in tab_strip_paint.cpp, mouse and keys in tab_strip_input.cpp.
#include "ui/controls/tab_strip/tab_strip.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_module_state.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/tooltips.h"
#include "ui/controls/string_table.h"
#include "ui/core/theme_util.h"

namespace {

// Keeps an ordered list of tabs and works out where the tabs, the scroll buttons and the close
// button lie in a strip window. The operations first change m_items, m_nSel or m_nFirstVisible,
// then call RecalcLayout, then invalidate the window. RecalcLayout measures the labels, settles
// which buttons exist, splits the strip between buttons and tabs and places the tabs from
// m_nFirstVisible on. Without a window it returns at once, so tabs may be inserted earlier and get
// their places in Create. The stored rectangles are in the working frame; FromWorking turns them
// into client coordinates for callers and tooltips.
constexpr const char16_t* kClassName = u"CCustomTabCtrl";
// Longest label InsertItem keeps.
constexpr int kMaxLabel = 39;

// The positive height asks for a cell height of 12, not a character height. The structure starts
// zeroed, which also ends the face name, as the loop copies the characters without their zero.
LOGFONTW DefaultStripFont() {
  LOGFONTW lf{};
  lf.lfHeight = 12;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = 2;   // OUT_CHARACTER_PRECIS
  lf.lfClipPrecision = 1;  // CLIP_CHARACTER_PRECIS
  const char16_t face[] = u"Microsoft Sans Serif";
  for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

}  // namespace

// --- one tab

CCustomTabCtrlItem::~CCustomTabCtrlItem() {
  // The item owns its region handle; ComputeRgn replaces it at each layout and this frees the last
  // one.
  if (rgn) ::DeleteObject(rgn);
}

// Turns the outline and nShape into a polygon of six points; shapes with fewer corners repeat
// their last point. A hidden tab (shape 0) ends with no region, so HitTest fails for it. Example:
// shape 3 on top with outline (0,0,54,18) has h = 18 and gives (0,19), (4,9), (9,0), (45,0),
// (50,9), (54,19).
void CCustomTabCtrlItem::ComputeRgn(BOOL on_top) {
  if (rgn) ::DeleteObject(rgn);
  rgn = nullptr;
  if (nShape == 0) return;
  const int L = rcOutline.left, T = rcOutline.top, R = rcOutline.right, B = rcOutline.bottom;
  const int h = B - T;
  POINT p[6];
  // Tabs along the bottom use the same points with the two long sides
  // exchanged.
  const int near_y = on_top ? B + 1 : T;  // the side that faces the page
  const int far_y = on_top ? T : B;
  switch (nShape) {
    case 1:
      p[0] = {L, near_y};
      p[1] = {L, far_y};
      p[2] = {L + h / 2, near_y};
      p[3] = p[4] = p[5] = p[2];
      break;
    case 2:
      p[0] = {L, near_y};
      p[1] = {L + h / 4, h / 2};
      p[2] = {L, far_y};
      p[3] = p[4] = p[5] = p[2];
      break;
    default:
      p[0] = {L, near_y};
      p[1] = {L + h / 4, h / 2};
      p[2] = {L + h / 2, far_y};
      p[3] = {R - h / 2, far_y};
      p[4] = {R - h / 4, h / 2};
      // Shape 4 stops half a height short at the page side, because the next tab's slant begins
      // there; shape 3 runs out to the full right edge.
      p[5] = {nShape == 4 ? R - h / 2 : R, near_y};
      break;
  }
  rgn = ::CreatePolygonRgn(p, 6, WINDING);
}

BOOL CCustomTabCtrlItem::HitTest(CPoint pt) const { return rgn && ::PtInRegion(rgn, pt.x, pt.y); }

// --- the strip

CCustomTabCtrl::CCustomTabCtrl() {
  RegisterWindowClass();
  const LOGFONTW lf = DefaultStripFont();
  // The fonts must exist before the first layout, since MeasureLabels selects the bold one. There
  // is no window yet, so no redraw is asked for.
  SetControlFont(lf, FALSE);
  m_colours.background = ::GetSysColor(COLOR_BTNFACE);
  m_colours.back = ::GetSysColor(COLOR_WINDOW);
  m_colours.text = ::GetSysColor(COLOR_BTNTEXT);
  m_colours.backSelected = ::GetSysColor(COLOR_BTNFACE);
  m_colours.textSelected = ::GetSysColor(COLOR_WINDOWTEXT);
  m_colours.backDisabled = ::GetSysColor(COLOR_GRAYTEXT);
  m_colours.textDisabled = ::GetSysColor(COLOR_BTNSHADOW);
  m_colours.outlineDark = ::GetSysColor(COLOR_BTNTEXT);
  m_colours.outlineLight = ::GetSysColor(COLOR_BTNSHADOW);
}

CCustomTabCtrl::~CCustomTabCtrl() {
  // The window goes here and not in the base destructor, so that virtual calls made while it is
  // destroyed still reach this class.
  if (GetSafeHwnd()) DestroyWindow();
  if (m_moveCursor) ::DestroyCursor(m_moveCursor);
  if (m_copyCursor) ::DestroyCursor(m_copyCursor);
}

BOOL CCustomTabCtrl::RegisterWindowClass() {
  WNDCLASSW existing{};
  HINSTANCE instance = AfxGetInstanceHandle();
  // Registering a class name twice in one module fails, so a class that is already there counts as
  // success. This lets each constructor call the method.
  if (::GetClassInfoW(instance, kClassName, &existing)) return TRUE;
  WNDCLASSW wc{};
  // Without CS_DBLCLKS Windows would send no double-click messages. The two redraw flags repaint
  // the whole strip on a change of size.
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A class brush may be a system colour number plus one; the one keeps colour 0 apart from a null
  // brush.
  wc.hbrBackground = make_handle<HBRUSH>(uint32_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (!::RegisterClassW(&wc)) AfxThrowResourceException();
  return TRUE;
}

BOOL CCustomTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::CreateEx(0, kClassName, u"", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  LoadThemeImages();
  // The first layout that takes effect: earlier calls returned because there was no window.
  RecalcLayout(TSA_REFRESH, m_nSel);
  return TRUE;
}

// The strip keeps ownership. The pointer stays good when other tabs are inserted or moved, since
// the list holds pointers to the items, but not after the tab itself is deleted.
const CCustomTabCtrlItem* CCustomTabCtrl::GetItem(int index) const {
  return ValidIndex(index) ? m_items[size_t(index)].get() : nullptr;
}

// Accepts 0 to the count, where the count appends. Returns the index or a negative CTCERR_ code.
// The new tab is not selected, even when it is the first one.
int CCustomTabCtrl::InsertItem(int index, const CString& text, BOOL string_table, int32_t lparam) {
  if (index < 0 || index > GetItemCount()) return CTCERR_INDEXOUTOFRANGE;
  CString label = text;
  if (string_table) {
    // The text is the number of an entry of the project's string table.
    const int number = text.IsEmpty() ? 0 : std::atoi(text.ToUtf8().c_str());
    // Stands as the label when the text is empty, is no number, is below 1 or has no entry in the
    // table.
    label = u"##";
    if (number >= 1) {
      CString entry;
      if (LookupStringTable(number, &entry)) label = entry;
    }
  }
  // 39 characters and the closing zero fill TABSTRIP_NOTIFY::szLabel exactly.
  if (label.GetLength() > kMaxLabel) label = label.Left(kMaxLabel);
  std::unique_ptr<CCustomTabCtrlItem> item(new (std::nothrow) CCustomTabCtrlItem);
  if (!item) return CTCERR_OUTOFMEMORY;
  item->strText = label;
  item->lParam = lparam;
  item->pOwner = this;
  try {
    m_items.insert(m_items.begin() + index, std::move(item));
  } catch (const std::bad_alloc&) {
    return CTCERR_OUTOFMEMORY;
  }
  // The selected tab moved one place right if the new one went in at or before it. With no
  // selection m_nSel is -1, which is below any valid index, and stays so.
  if (m_nSel >= index) ++m_nSel;
  RecalcLayout(TSA_REFRESH, m_nSel);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return index;
}

// Keeps m_nSel on the same tab, or passes the selection on when the selected tab goes. Of three
// tabs with 1 selected, deleting 1 leaves 1 selected (the former 2); with 2 selected, deleting 2
// selects 1.
int CCustomTabCtrl::DeleteItem(int index) {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  m_items.erase(m_items.begin() + index);
  if (m_items.empty()) {
    m_nSel = -1;
  } else if (index == m_nSel) {
    // The tab that takes its place (or the new last tab) is selected.
    m_nSel = std::min(index, GetItemCount() - 1);
    m_items[size_t(m_nSel)]->bSelected = 1;
  } else if (index < m_nSel) {
    --m_nSel;
  }
  // Done here as well as in RecalcLayout, which returns before its own clamp when there is no
  // window.
  if (m_nFirstVisible >= GetItemCount()) m_nFirstVisible = std::max(0, GetItemCount() - 1);
  RecalcLayout(TSA_REFRESH, m_nSel);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return CTCERR_NOERROR;
}

void CCustomTabCtrl::DeleteAllItems() {
  m_items.clear();
  m_nSel = -1;
  m_nFirstVisible = 0;
  RecalcLayout(TSA_REFRESH, -1);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

int CCustomTabCtrl::GetItemText(int index, CString& text) const {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  text = m_items[size_t(index)]->strText;
  return CTCERR_NOERROR;
}

int CCustomTabCtrl::SetItemText(int index, const CString& text) {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  m_items[size_t(index)]->strText = text;
  RecalcLayout(TSA_REFRESH, m_nSel);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return CTCERR_NOERROR;
}

int CCustomTabCtrl::GetItemData(int index, int32_t& data) const {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  data = m_items[size_t(index)]->lParam;
  return CTCERR_NOERROR;
}

int CCustomTabCtrl::SetItemData(int index, int32_t data) {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  m_items[size_t(index)]->lParam = data;
  return CTCERR_NOERROR;
}

// Gives the label's rectangle in the working frame, so on a vertical strip it is not in client
// coordinates; GetTabClientRect is the converted form. It is empty for a tab scrolled out to the
// left.
int CCustomTabCtrl::GetItemRect(int index, CRect& rect) const {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  rect = m_items[size_t(index)]->rcText;
  return CTCERR_NOERROR;
}

// A bad index gives a negative code, which is also non-zero: compare with 1 instead of testing for
// true. IsItemDisabled answers in the same way.
int CCustomTabCtrl::IsItemHighlighted(int index) const {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  return m_items[size_t(index)]->bHighlighted ? 1 : 0;
}

int CCustomTabCtrl::IsItemDisabled(int index) const {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  return m_items[size_t(index)]->bDisabled ? 1 : 0;
}

int CCustomTabCtrl::HighlightItem(int index, BOOL highlight) {
  if (!(GetStyle() & CTCS_MULTIHIGHLIGHT)) return CTCERR_NOMULTIHIGHLIGHTSTYLE;
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  // A highlight needs a selected tab to go with it, so the first one becomes the selection, and a
  // disabled tab is then refused by SetCurSel.
  if (m_nSel == -1 && highlight) return SetCurSel(index);
  // The selected tab's highlight is left alone here, and the call still reports success.
  if (index != m_nSel) m_items[size_t(index)]->bHighlighted = highlight ? 1 : 0;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return CTCERR_NOERROR;
}

int CCustomTabCtrl::SetCurSel(int index) {
  if (!ValidIndex(index)) return CTCERR_INDEXOUTOFRANGE;
  // Checked before the old selection is cleared, so a refused call changes nothing.
  if (m_items[size_t(index)]->bDisabled) return CTCERR_ITEMDISABLED;
  if (ValidIndex(m_nSel)) m_items[size_t(m_nSel)]->bSelected = 0;
  m_nSel = index;
  m_items[size_t(index)]->bSelected = 1;
  // Starts the view at the chosen tab; the refresh below then moves it back as far as the tabs
  // after it still fit.
  m_nFirstVisible = index;
  RecalcLayout(TSA_REFRESH, index);
  if (GetStyle() & CTCS_MULTIHIGHLIGHT) HighlightStep(index, false, false);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return CTCERR_NOERROR;
}

void CCustomTabCtrl::EnableItem(int index) {
  if (!ValidIndex(index)) return;
  m_items[size_t(index)]->bDisabled = 0;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Sets the flag alone: a selected tab stays selected, but SetCurSel refuses it from now on.
void CCustomTabCtrl::DisableItem(int index) {
  if (!ValidIndex(index)) return;
  m_items[size_t(index)]->bDisabled = 1;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// `to` is a gap between tabs, counted before the tab is taken out, so it may equal the count.
// Returns the tab's new index. In A B C D, moving 0 to gap 3 gives target 2 and the order B C A D.
int CCustomTabCtrl::MoveItem(int from, int to) {
  if (!ValidIndex(from) || to < 0 || to > GetItemCount()) return CTCERR_INDEXOUTOFRANGE;
  // The gaps on either side of the tab leave it where it is; this path also leaves the selection
  // as it was.
  if (to == from || to == from + 1) return from;
  std::unique_ptr<CCustomTabCtrlItem> item = std::move(m_items[size_t(from)]);
  m_items.erase(m_items.begin() + from);
  const int target = from < to ? to - 1 : to;
  m_items.insert(m_items.begin() + target, std::move(item));
  for (auto& i : m_items) i->bSelected = 0;
  m_nSel = target;
  m_items[size_t(target)]->bSelected = 1;
  // m_nSel is set before this call because the layout gives the selected tab shape 3, which
  // TSA_MAKE_VISIBLE looks for.
  RecalcLayout(TSA_MAKE_VISIBLE, target);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return target;
}

// Takes a copy number from 2 to 99 off the end of the label, then tries numbers from 2 until no
// tab has the result. "Name" gives "Name (2)". "Name (2)" has the base "Name " with its space
// kept, hence the format without one, and gives "Name (3)" while "Name (2)" is in the list.
CString CCustomTabCtrl::UniqueCopyLabel(const CString& label) const {
  CString base = label;
  const char16_t* format = u"%s (%d)";
  const int n = label.GetLength();
  auto digit = [&](int at, char16_t low) { return label[at] >= low && label[at] <= u'9'; };
  if (n > 3 && label[n - 1] == u')' && label[n - 3] == u'(' && digit(n - 2, u'2')) {
    base = label.Left(n - 3);
    format = u"%s(%d)";
  } else if (n >= 4 && label[n - 1] == u')' && label[n - 4] == u'(' && digit(n - 3, u'1') && digit(n - 2, u'0')) {
    base = label.Left(n - 4);
    format = u"%s(%d)";
  }
  for (int number = 2;; ++number) {
    CString candidate;
    candidate.Format(format, base.GetString(), number);
    bool taken = false;
    for (const auto& item : m_items) taken = taken || item->strText == candidate;
    if (!taken) return candidate;
  }
}

// The label and lParam go to the copy, but not the disabled or highlighted state. They are read
// before the insertion, which can shift `from`. The copy becomes the selected tab.
int CCustomTabCtrl::CopyItem(int from, int to) {
  if (!ValidIndex(from) || to < 0 || to > GetItemCount()) return CTCERR_INDEXOUTOFRANGE;
  const CString label = UniqueCopyLabel(m_items[size_t(from)]->strText);
  std::unique_ptr<CCustomTabCtrlItem> item(new (std::nothrow) CCustomTabCtrlItem);
  if (!item) return CTCERR_OUTOFMEMORY;
  item->strText = label;
  item->lParam = m_items[size_t(from)]->lParam;
  item->pOwner = this;
  m_items.insert(m_items.begin() + to, std::move(item));
  for (auto& i : m_items) i->bSelected = 0;
  m_nSel = to;
  m_items[size_t(to)]->bSelected = 1;
  RecalcLayout(TSA_MAKE_VISIBLE, to);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return to;
}

// With `redraw` false the tabs keep the places measured with the old font until the next layout.
void CCustomTabCtrl::SetControlFont(const LOGFONTW& lf, BOOL redraw) {
  m_font.DeleteObject();
  m_fontBold.DeleteObject();
  if (!m_font.CreateFontIndirect(&lf)) {
    const LOGFONTW fallback = DefaultStripFont();
    m_font.CreateFontIndirect(&fallback);
  }
  LOGFONTW bold = lf;
  bold.lfWeight = FW_BOLD;
  m_fontBold.CreateFontIndirect(&bold);
  if (redraw && GetSafeHwnd()) {
    RecalcLayout(TSA_REFRESH, m_nSel);
    Invalidate(FALSE);
  }
}

void CCustomTabCtrl::SetColours(const tab_strip_colours& colours) {
  m_colours = colours;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Compares the real style before and after instead of the masks, so a bit that was already set or
// clear has no side effect. Dropping the tooltip style destroys the tooltip control with its
// tools; SetItemTooltipText has to be called again for each after the style returns.
BOOL CCustomTabCtrl::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD before = GetStyle();
  CWnd::ModifyStyle(remove, add, flags);
  const DWORD after = GetStyle();
  if ((before & CTCS_TOOLTIPS) && !(after & CTCS_TOOLTIPS) && m_tooltip) {
    ::DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
  }
  if ((before & CTCS_MULTIHIGHLIGHT) && !(after & CTCS_MULTIHIGHLIGHT))
    for (auto& i : m_items) i->bHighlighted = 0;
  if (!(before & CTCS_MULTIHIGHLIGHT) && (after & CTCS_MULTIHIGHLIGHT) && ValidIndex(m_nSel))
    m_items[size_t(m_nSel)]->bHighlighted = 1;
  RecalcLayout(TSA_REFRESH, m_nSel);
  Invalidate(FALSE);
  return TRUE;
}

// --- the working frame

CSize CCustomTabCtrl::WorkingSize() const {
  if (!m_hWnd) return CSize(0, 0);
  CRect client;
  GetClientRect(&client);
  // Seen from the layout code, cx runs along the strip and cy is its thickness in both directions.
  return IsVertical() ? CSize(client.Height(), client.Width()) : CSize(client.Width(), client.Height());
}

CPoint CCustomTabCtrl::ToWorking(CPoint client) const {
  if (!IsVertical()) return client;
  CRect rc;
  GetClientRect(&rc);
  // The inverse of FromWorking for points: in a window 200 high, client (5,190) becomes working
  // (10,5).
  return CPoint(rc.Height() - client.y, client.x);
}

// An empty rectangle passes unturned, so "absent" stays recognisable. In a vertical window 200
// high, working (0,1,30,19) becomes client (1,170,19,200): the start of the strip is at the
// bottom.
CRect CCustomTabCtrl::FromWorking(const CRect& w) const {
  if (w.IsRectEmpty() || !IsVertical()) return w;
  CRect rc;
  GetClientRect(&rc);
  // Working x runs up the window from its bottom; working y runs right.
  return CRect(w.top, rc.Height() - w.right, w.bottom, rc.Height() - w.left);
}

CRect CCustomTabCtrl::GetButtonRect(int button) const {
  if (button < 0 || button >= TSB_COUNT || m_buttonState[button] == 0) return CRect();
  return FromWorking(m_buttonRect[button]);
}

CRect CCustomTabCtrl::GetTabClientRect(int index) const {
  if (!ValidIndex(index)) return CRect();
  return FromWorking(m_items[size_t(index)]->rcText);
}

// --- layout

std::vector<int> CCustomTabCtrl::MeasureLabels() {
  std::vector<int> widths(m_items.size(), 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, m_fontBold.m_hObject);
  int widest = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const CString& text = m_items[i]->strText;
    if (text.IsEmpty()) continue;
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, text.GetString(), text.GetLength(), &r, DT_CALCRECT | DT_SINGLELINE);
    widths[i] = r.right - r.left;
    widest = std::max(widest, widths[i]);
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  if (GetSafeHwnd() && (GetStyle() & CTCS_FIXEDWIDTH)) std::fill(widths.begin(), widths.end(), widest);
  return widths;
}

// Gives each shown button a slot of H - 3 and the rest of the length to the tabs, so the button
// states must be settled first. With W = 200, H = 20 and two buttons the area is 37: before the
// tabs the slots are 1-18 and 18-35 and tabs start at 37; after them the slots are 166-183 and
// 183-200 and tabs end at 163.
void CCustomTabCtrl::ComputeButtonArea() {
  const CSize ws = WorkingSize();
  const int W = ws.cx, H = ws.cy;
  const int bw = std::max(0, H - 3);
  // The buttons shown, left to right: close (unless after), scroll, close
  // (after).
  std::vector<int> order;
  const bool after = (GetStyle() & CTCS_BUTTONSAFTER) != 0;
  if (!after && m_buttonState[TSB_CLOSE]) order.push_back(TSB_CLOSE);
  if (m_buttonState[TSB_FIRST]) order.push_back(TSB_FIRST);
  if (m_buttonState[TSB_PREV]) order.push_back(TSB_PREV);
  if (m_buttonState[TSB_NEXT]) order.push_back(TSB_NEXT);
  if (m_buttonState[TSB_LAST]) order.push_back(TSB_LAST);
  if (after && m_buttonState[TSB_CLOSE]) order.push_back(TSB_CLOSE);
  // Absent buttons must not keep a rectangle from an earlier layout.
  for (CRect& r : m_buttonRect) r.SetRectEmpty();
  const int n = int(order.size());
  const int area = n ? n * bw + 3 : 0;
  m_buttonAreaStart = after ? W - area : 0;
  m_buttonAreaEnd = m_buttonAreaStart + area;
  for (int k = 0; k < n; ++k) {
    const int x = m_buttonAreaStart + 1 + k * bw + (after ? 2 : 0);
    m_buttonRect[order[size_t(k)]] = CRect(x, 1, x + bw, H - 1);
  }
  m_tabsStart = after ? 0 : area;
  m_tabsEnd = after ? W - area : W;
}

// Places the tabs from m_nFirstVisible on, with no cut at the right, so outlines may run past
// m_tabsEnd; callers compare against it. `widths` needs one entry per tab. With H = 20, a start of
// 0 and widths 30 and 40, the outlines span 0-54 and 44-108 and the labels 10-44 and 54-98.
void CCustomTabCtrl::PlaceTabs(const std::vector<int>& widths) {
  const int H = WorkingSize().cy;
  const int t = OnTop() ? 0 : 1;
  const int f = m_nFirstVisible;
  const int last = GetItemCount() - 1;
  int x = m_tabsStart;
  for (int i = 0; i <= last; ++i) {
    CCustomTabCtrlItem& item = *m_items[size_t(i)];
    if (i < f - 1) {
      item.nShape = 0;
      item.rcOutline.SetRectEmpty();
      item.rcText.SetRectEmpty();
    } else if (i == f - 1) {
      item.nShape = i == m_nSel ? 1 : 2;
      // The tab just before the first visible one keeps a stub half a height wide. It takes no
      // room: x still begins at m_tabsStart, under the first tab's slant.
      item.rcOutline = CRect(m_tabsStart, 1, m_tabsStart + H / 2, H - 1);
      item.rcText.SetRectEmpty();
    } else {
      const int w = widths[size_t(i)];
      item.nShape = (i == m_nSel || i == last) ? 3 : 4;
      item.rcOutline = CRect(x, t, x + H + w + 4, H + t - 2);
      item.rcText = CRect(x + H / 2, t, x + H / 2 + w + 4, H + t - 2);
      // Neighbours overlap by half a height, so the next tab begins inside this one's outline.
      x = item.rcOutline.right - H / 2;
    }
    item.ComputeRgn(OnTop());
  }
}

// Settles the buttons, then m_nFirstVisible according to `action`, then the final places. `index`
// matters to TSA_MAKE_VISIBLE and TSA_EDITING alone. It does not repaint; callers invalidate.
void CCustomTabCtrl::RecalcLayout(int action, int index) {
  if (!GetSafeHwnd()) return;
  const CSize ws = WorkingSize();
  const int W = ws.cx, H = ws.cy;
  if (W <= 0 || H <= 0) return;
  const DWORD style = GetStyle();
  const int count = GetItemCount();
  if (style & CTCS_CLOSEBUTTON) {
    // Raised from 0 alone, so a button that is hot or pressed keeps that state through a layout.
    // The scroll buttons below follow the same rule.
    if (m_buttonState[TSB_CLOSE] == 0) m_buttonState[TSB_CLOSE] = 1;
  } else {
    m_buttonState[TSB_CLOSE] = 0;
  }
  const std::vector<int> widths = MeasureLabels();
  int total = 0;
  // The same sum as in PlaceTabs: widths 30 and 40 at H = 20 give 54 + 64 - 10 = 108.
  for (int i = 0; i < count; ++i) total += H + widths[size_t(i)] + 4 - (i ? H / 2 : 0);
  const int close_width = m_buttonState[TSB_CLOSE] ? (H - 3) + 3 : 0;
  // Scroll buttons go when the tabs fit beside the close button, and also for a single tab however
  // wide it is. Nothing can then be scrolled, so the view returns to tab 0.
  if ((style & CTCS_AUTOHIDEBUTTONS) && (count <= 1 || total <= W - close_width)) {
    m_buttonState[TSB_PREV] = m_buttonState[TSB_NEXT] = m_buttonState[TSB_FIRST] = m_buttonState[TSB_LAST] = 0;
    m_nFirstVisible = 0;
    ComputeButtonArea();
    PlaceTabs(widths);
    if (action == TSA_EDITING) PlaceLabelEditor();
    UpdateToolRects();
    return;
  }
  for (int b : {TSB_PREV, TSB_NEXT})
    if (m_buttonState[b] == 0) m_buttonState[b] = 1;
  for (int b : {TSB_FIRST, TSB_LAST}) {
    if (style & CTCS_FOURBUTTONS) {
      if (m_buttonState[b] == 0) m_buttonState[b] = 1;
    } else {
      m_buttonState[b] = 0;
    }
  }
  ComputeButtonArea();
  // The code below reads tab count - 1, and the clamp needs an upper bound of at least 0.
  if (count == 0) {
    m_nFirstVisible = 0;
    UpdateToolRects();
    return;
  }
  m_nFirstVisible = std::clamp(m_nFirstVisible, 0, count - 1);
  // Good only after PlaceTabs has run for the present m_nFirstVisible, hence a placement before
  // each use.
  auto last_end = [&] { return m_items[size_t(count - 1)]->rcOutline.right; };
  switch (action) {
    case TSA_PREV:
      if (m_nFirstVisible > 0) --m_nFirstVisible;
      break;
    case TSA_NEXT:
      PlaceTabs(widths);
      // Stops once the last tab's end is in view, or when the last tab is itself the first visible
      // one and is wider than the room.
      if (!(last_end() <= m_tabsEnd || m_nFirstVisible == count - 1)) ++m_nFirstVisible;
      break;
    case TSA_MAKE_VISIBLE: {
      if (!ValidIndex(index)) break;
      PlaceTabs(widths);
      // The stub before the first visible tab needs a single step back.
      if (index == m_nFirstVisible - 1) {
        --m_nFirstVisible;
      } else {
        while (m_nFirstVisible < index) {
          const CCustomTabCtrlItem& item = *m_items[size_t(index)];
          // Scrolls on while the tab, which must be the selected or last one, sticks out on the
          // right. A tab too wide for the strip ends up first, at the left edge.
          if (!(item.nShape == 3 && item.rcOutline.right > m_tabsEnd && item.rcOutline.left > m_tabsStart)) break;
          ++m_nFirstVisible;
          PlaceTabs(widths);
        }
      }
      break;
    }
    case TSA_LAST:
      m_nFirstVisible = count - 1;
      [[fallthrough]];
    case TSA_REFRESH:
      PlaceTabs(widths);
      // The smallest first tab at which everything after it still fits.
      while (last_end() < m_tabsEnd && m_nFirstVisible > 0) {
        --m_nFirstVisible;
        PlaceTabs(widths);
        // One step too far is taken back. With tabs from 37 to 150 and three outlines of 54 that
        // overlap by 10, first tab 2 ends at 91, 1 at 135 and 0 at 179, so 1 is kept.
        if (last_end() > m_tabsEnd) {
          ++m_nFirstVisible;
          break;
        }
      }
      break;
    case TSA_FIRST:
      m_nFirstVisible = 0;
      break;
    case TSA_EDITING:
      PlaceTabs(widths);
      // The edited tab's end stays in view while f may still move toward
      // it; past that the editor is cut at the end of the tabs.
      while (ValidIndex(index) && m_nFirstVisible < index &&
             m_items[size_t(index)]->rcText.right > m_tabsEnd) {
        ++m_nFirstVisible;
        PlaceTabs(widths);
      }
      PlaceLabelEditor();
      UpdateToolRects();
      return;
    default:
      break;
  }
  // Needed even after a placement above, since m_nFirstVisible may have changed since then.
  PlaceTabs(widths);
  UpdateToolRects();
}

// --- tooltips, docking, the theme

namespace {

// A tab's tool is its number + 1; a button's its hit code.
UINT_PTR ToolId(int index) { return index >= 0 ? UINT_PTR(index + 1) : UINT_PTR(intptr_t(index)); }

}  // namespace

int CCustomTabCtrl::SetItemTooltipText(int index, const CString& text) {
  if (!(GetStyle() & CTCS_TOOLTIPS)) return CTCERR_NOTOOLTIPSSTYLE;
  // The range runs from -5, the close button, up to the last tab; -1 to -4 are the scroll buttons.
  if (index < CTCHT_ONCLOSEBUTTON || index >= GetItemCount()) return CTCERR_INDEXOUTOFRANGE;
  if (!m_tooltip) {
    m_tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd,
                                  nullptr, nullptr, nullptr);
    if (!m_tooltip) return CTCERR_CREATETOOLTIPFAILED;
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
  }
  // uFlags stays 0, so the tooltip control does not watch the strip's mouse messages itself; they
  // have to be relayed to it.
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = m_hWnd;
  // Tab 0 gets number 1, and the negative hit codes become huge unsigned numbers, so tabs and
  // buttons cannot collide.
  tool.uId = ToolId(index);
  tool.lpszText = const_cast<LPWSTR>(text.GetString());
  // Added anew each time: its text and its present place.
  ::SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  tool.rect = index >= 0 ? GetTabClientRect(index) : GetButtonRect(TabStripButtonOfHit(index));
  ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return CTCERR_NOERROR;
}

// Called at the end of a layout so that the tools follow their tabs and buttons. A place with no
// tool registered is ignored by the tooltip control, so no list of tools is kept.
void CCustomTabCtrl::UpdateToolRects() {
  if (!m_tooltip) return;
  auto place = [&](int index, CRect rect) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = ToolId(index);
    tool.rect = rect;
    ::SendMessageW(m_tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  for (int i = 0; i < GetItemCount(); ++i) {
    // The label's place cut at the end of the tabs (none past it).
    CRect r = m_items[size_t(i)]->rcText;
    // Cut in the working frame, before the turn, because m_tabsEnd is measured there. With an end
    // of 150 a label at 130-170 becomes 130-150, and one starting at 160 becomes empty.
    if (r.left >= m_tabsEnd) r.SetRectEmpty();
    else r.right = std::min<LONG>(r.right, m_tabsEnd);
    place(i, FromWorking(r));
  }
  for (int hit = CTCHT_ONCLOSEBUTTON; hit <= CTCHT_ONFIRSTBUTTON; ++hit) place(hit, GetButtonRect(TabStripButtonOfHit(hit)));
}

// The strip destroys its own copies, here and in the destructor, and the caller keeps the
// originals. Null takes a cursor away.
void CCustomTabCtrl::SetDragCursors(HCURSOR move, HCURSOR copy) {
  if (m_moveCursor) ::DestroyCursor(m_moveCursor);
  if (m_copyCursor) ::DestroyCursor(m_copyCursor);
  m_moveCursor = move ? ::CopyCursor(move) : nullptr;
  m_copyCursor = copy ? ::CopyCursor(copy) : nullptr;
}

// Takes the strip's edge of the parent's free rectangle and shrinks that rectangle in place, so
// bars asked later get what is left. The thickness is the window's present one. A strip 20 high
// without CTCS_TOP in (0,0,300,200) goes to (0,180,300,200) and leaves a bottom of 180.
void CCustomTabCtrl::DockInParent(LPARAM layout) {
  auto* params = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(layout);
  if (!params) return;
  CRect own;
  GetWindowRect(&own);
  RECT& free = params->rect;
  const DWORD style = GetStyle();
  CRect place;
  if (IsVertical()) {
    const int thickness = own.Width();
    if (style & CTCS_TOP) {  // the left edge
      place = CRect(free.left, free.top, free.left + thickness, free.bottom);
      free.left += thickness;
    } else {
      place = CRect(free.right - thickness, free.top, free.right, free.bottom);
      free.right -= thickness;
    }
  } else {
    const int thickness = own.Height();
    if (style & CTCS_TOP) {
      place = CRect(free.left, free.top, free.right, free.top + thickness);
      free.top += thickness;
    } else {
      place = CRect(free.left, free.bottom - thickness, free.right, free.bottom);
      free.bottom -= thickness;
    }
  }
  MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
  Invalidate(FALSE);
}

void CCustomTabCtrl::LoadThemeImages() {
  // Counted before any return, so an attempt without a theme counts too. The flag is dropped first
  // so that an answer from an earlier theme cannot remain.
  ++m_themeLoads;
  m_themeImages = false;
  // The scroll buttons' background images of the "SPIN" class, parts 4
  // and 3, with four state images each: any answer short of that (no
  // theme here) leaves the plain push buttons.
  CThemeUtil theme;
  if (!theme.OpenTheme(m_hWnd, u"SPIN")) return;
  int type = -1, count = 0;
  for (int part : {4, 3})
    if (!theme.GetThemeEnumValue(part, 0, 4001, &type) || type != 0 || !theme.GetThemeInt(part, 0, 2401, &count) ||
        count != 4)
      return;
  // The images themselves would be loaded here; the theme utility has
  // none to give.
}

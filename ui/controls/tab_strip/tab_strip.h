#pragma once
// CCustomTabCtrl: the owner-drawn strip of tabs that a tab control lays
// along one edge of its window to switch between its pages. Trapezoid tabs
// overlapping by half their height, scroll buttons (two or four) and an
// optional close button; tabs that do not fit scroll. The strip runs along
// the top or bottom edge, or turned a quarter turn along the left or right
// edge. It tells its parent about presses and changes with WM_NOTIFY
// (TABSTRIP_NOTIFY), and hands a right click to its parent window.
//
// All layout, hit-testing and painting happen in a "working frame": the
// client rectangle, or for a vertical strip the client rectangle with its
// width and height exchanged (the picture is turned when it is copied).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/afxwin.h"

// Window styles (the low word).
constexpr DWORD CTCS_FIXEDWIDTH = 0x0001;
constexpr DWORD CTCS_FOURBUTTONS = 0x0002;
constexpr DWORD CTCS_AUTOHIDEBUTTONS = 0x0004;
constexpr DWORD CTCS_TOOLTIPS = 0x0008;
constexpr DWORD CTCS_MULTIHIGHLIGHT = 0x0010;
constexpr DWORD CTCS_EDITLABELS = 0x0020;
constexpr DWORD CTCS_DRAGMOVE = 0x0040;
constexpr DWORD CTCS_DRAGCOPY = 0x0080;
constexpr DWORD CTCS_CLOSEBUTTON = 0x0100;
constexpr DWORD CTCS_BUTTONSAFTER = 0x0200;
// Horizontal: tabs along the top edge (else the bottom); vertical: docked
// at the left edge (else the right).
constexpr DWORD CTCS_TOP = 0x0400;
constexpr DWORD CTCS_VERTICAL = 0x0800;
constexpr DWORD CTCS_LEFT = CTCS_TOP | CTCS_VERTICAL;
constexpr DWORD CTCS_RIGHT = CTCS_VERTICAL;

// Hit codes (0 and up: a tab).
constexpr int CTCHT_ONFIRSTBUTTON = -1;
constexpr int CTCHT_ONPREVBUTTON = -2;
constexpr int CTCHT_ONNEXTBUTTON = -3;
constexpr int CTCHT_ONLASTBUTTON = -4;
constexpr int CTCHT_ONCLOSEBUTTON = -5;
constexpr int CTCHT_NOWHERE = -6;

// Notification codes (NMHDR::code, as signed values).
constexpr int CTCN_SELCHANGE = 0;
constexpr int CTCN_HIGHLIGHTCHANGE = 1;
constexpr int CTCN_ITEMMOVE = 2;
constexpr int CTCN_ITEMCOPY = 3;
constexpr int CTCN_LABELUPDATE = 4;
constexpr int CTCN_OUTOFMEMORY = -1;
constexpr int CTCN_CLICK = -2;
constexpr int CTCN_DBLCLK = -3;
constexpr int CTCN_RDBLCLK = -6;

// Results of the operations.
constexpr int CTCERR_NOERROR = 0;
constexpr int CTCERR_OUTOFMEMORY = -1;
constexpr int CTCERR_INDEXOUTOFRANGE = -2;
constexpr int CTCERR_NOEDITLABELSTYLE = -3;
constexpr int CTCERR_NOMULTIHIGHLIGHTSTYLE = -4;
constexpr int CTCERR_ITEMNOTSELECTED = -5;
constexpr int CTCERR_ALREADYINEDITMODE = -6;
constexpr int CTCERR_NOTOOLTIPSSTYLE = -8;
constexpr int CTCERR_CREATETOOLTIPFAILED = -9;
constexpr int CTCERR_EDITNOTSUPPORTED = -10;
constexpr int CTCERR_ITEMDISABLED = -11;

// The frame's layout request (WM_SIZEPARENT): the rectangle still free in
// the parent, which a docked bar takes its edge of and shrinks.
struct AFX_SIZEPARENTPARAMS {
  void* hDWP;  // deferred placement (none here: the bar is moved at once)
  RECT rect;
  SIZE sizeTotal;
  BOOL bStretch;
};

// The block every notification carries (zeroed first; the tab fields only
// for an index of 0 or more).
struct TABSTRIP_NOTIFY {
  NMHDR hdr;
  int32_t nItem;           // tab index, or the hit code of a mouse notification
  char16_t szLabel[40];    // at most 39 characters and a zero
  int32_t lParam;
  RECT rcText;
  POINT ptHitTest;         // the mouse event's point (0, 0 otherwise)
  int32_t fSelected;
  int32_t fHighlighted;
};

class CCustomTabCtrl;

// One tab (owned by the strip).
struct CCustomTabCtrlItem {
  CString strText;
  int32_t lParam = 0;
  CRect rcOutline;  // strip coordinates of the working frame
  CRect rcText;     // the label's place; also what the parent is told
  HRGN rgn = nullptr;
  // 0 hidden (scrolled out), 1 or 2 the partly shown tab before the first
  // visible one (1 when selected), 3 the selected or the last tab (drawn
  // whole), 4 any other visible tab (its right end under the next tab).
  BYTE nShape = 0;
  int32_t bSelected = 0;
  int32_t bHighlighted = 0;
  int32_t bHighlightChanged = 0;
  int32_t bDisabled = 0;
  CCustomTabCtrl* pOwner = nullptr;

  ~CCustomTabCtrlItem();
  // Rebuilds the six-point region from the outline and shape.
  void ComputeRgn(BOOL on_top);
  BOOL HitTest(CPoint pt) const;
};

// The colours of the strip, by role.
struct tab_strip_colours {
  COLORREF background;        // the strip beside the tabs
  COLORREF back;              // a normal tab
  COLORREF text;
  COLORREF backSelected;      // the selected or a highlighted tab
  COLORREF textSelected;
  COLORREF backDisabled;
  COLORREF textDisabled;
  COLORREF outlineDark;       // the slants
  COLORREF outlineLight;      // the narrow side, the inner lines
};

// Layout actions.
enum tab_strip_action : int {
  TSA_PREV = 0,
  TSA_NEXT = 1,
  TSA_MAKE_VISIBLE = 2,
  TSA_REFRESH = 3,
  TSA_FIRST = 4,
  TSA_LAST = 5,
  TSA_EDITING = 6,
  TSA_UNCHANGED = 7,
};

// Button slots and their states (0 absent, 1 normal, 2 hot, 3 pressed).
enum tab_strip_button : int { TSB_PREV = 0, TSB_NEXT, TSB_FIRST, TSB_LAST, TSB_CLOSE, TSB_COUNT };

// The button slot a hit code names (-1 for none).
int TabStripButtonOfHit(int hit);

class CCustomTabCtrl : public CWnd {
 public:
  CCustomTabCtrl();
  ~CCustomTabCtrl() override;

  // Registers "CCustomTabCtrl" once per process; a failure raises the
  // framework's resource exception.
  static BOOL RegisterWindowClass();
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // --- operations (indexes from 0; the CTCERR_ codes on failure)
  int GetItemCount() const { return int(m_items.size()); }
  int GetCurSel() const { return m_nSel; }
  int GetFirstVisible() const { return m_nFirstVisible; }
  int InsertItem(int index, const CString& text, BOOL string_table = FALSE, int32_t lparam = 0);
  int DeleteItem(int index);
  void DeleteAllItems();
  // Same as DeleteAllItems (the tab control's name for it).
  void ResetItems() { DeleteAllItems(); }
  int GetItemText(int index, CString& text) const;
  int SetItemText(int index, const CString& text);
  int GetItemData(int index, int32_t& data) const;
  int SetItemData(int index, int32_t data);
  int GetItemRect(int index, CRect& rect) const;
  int IsItemHighlighted(int index) const;
  int IsItemDisabled(int index) const;
  int HighlightItem(int index, BOOL highlight);
  int SetCurSel(int index);
  void EnableItem(int index);
  void DisableItem(int index);
  int MoveItem(int from, int to);
  int CopyItem(int from, int to);
  int EditLabel(int index);
  void SetControlFont(const LOGFONTW& lf, BOOL redraw = FALSE);
  void SetColours(const tab_strip_colours& colours);
  const tab_strip_colours& GetColours() const { return m_colours; }
  // Changes the style; removing multi-highlight clears every highlight,
  // adding it highlights the selected tab; then lays out and repaints. 1.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  int HitTest(CPoint client_point);
  // The state of a button slot (0 absent ... 3 pressed).
  int GetButtonState(int button) const { return m_buttonState[button]; }
  // A button's rectangle in client coordinates (empty when absent).
  CRect GetButtonRect(int button) const;
  // A tab's label rectangle in client coordinates (empty when hidden).
  CRect GetTabClientRect(int index) const;
  const CCustomTabCtrlItem* GetItem(int index) const;
  // The label a copy of `label` gets ("Name (2)", "Name(3)"...).
  CString UniqueCopyLabel(const CString& label) const;
  // A tooltip for tab `index` (0 and up) or a button (its hit code, -5 to
  // -1); the tooltip control is made on first use. 0, or CTCERR_.
  int SetItemTooltipText(int index, const CString& text);
  HWND GetTooltipWindow() const { return m_tooltip; }
  // The cursors a drag shows: without the one a drag needs (move without
  // Ctrl, copy with it) tabs are not dragged. The strip keeps copies.
  void SetDragCursors(HCURSOR move, HCURSOR copy);
  // The tab being dragged and where it would go (CTCHT_NOWHERE: none).
  int GetDragSource() const { return m_nDragSource; }
  int GetDropTarget() const { return m_nDropTarget; }
  // The label editor while a label is edited, else null.
  HWND GetLabelEditor() const { return m_editor; }
  // How many times the theme's button images were looked for (at creation
  // and on WM_THEMECHANGED), and whether any were found.
  int GetThemeLoads() const { return m_themeLoads; }
  bool HasThemeImages() const { return m_themeImages; }

  void RecalcLayout(int action, int index);
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The working frame's size.
  CSize WorkingSize() const;
  CPoint ToWorking(CPoint client) const;
  CRect FromWorking(const CRect& working) const;
  bool IsVertical() const { return (GetStyle() & CTCS_VERTICAL) != 0; }
  bool OnTop() const { return (GetStyle() & CTCS_TOP) != 0; }
  // Measured label widths (bold font); the fixed width applied.
  std::vector<int> MeasureLabels();
  int TabsAreaStart() const { return m_tabsStart; }
  int TabsAreaEnd() const { return m_tabsEnd; }
  void ComputeButtonArea();
  void PlaceTabs(const std::vector<int>& widths);
  void Paint(HDC target);
  void DrawTab(HDC dc, const CCustomTabCtrlItem& item, BOOL selected);
  void DrawButtons(HDC dc);
  // Sends a notification; its result.
  LRESULT Notify(int code, int index, CPoint point = CPoint(0, 0));
  // Selects with scrolling (layout action 2); FALSE for a disabled tab.
  BOOL SelectWithScroll(int index, bool* changed);
  void HighlightStep(int index, bool ctrl, bool scroll);
  void OnLButtonDown(UINT flags, CPoint point, bool dblclk);
  void OnLButtonUp();
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnTimer(UINT_PTR id);
  BOOL OnKeyDown(UINT vk);
  void RunButtonAction(int hit);
  void DockInParent(LPARAM layout);
  // Dragging tabs (timer 2).
  void OnDragTick();
  void OnDragMove(CPoint point);
  void EndDrag(bool drop, bool ctrl);
  HCURSOR DragCursor(bool ctrl) const;
  // The label editor's loop and its parts.
  int RunLabelEditor(int index);
  bool CommitLabel();
  void PlaceLabelEditor();
  // The tools' rectangles after a layout.
  void UpdateToolRects();
  void LoadThemeImages();
  int ValidIndex(int index) const { return index >= 0 && index < GetItemCount(); }

  std::vector<std::unique_ptr<CCustomTabCtrlItem>> m_items;
  int m_nSel = -1;
  int m_nFirstVisible = 0;
  int m_nDropTarget = CTCHT_NOWHERE;
  int m_nPressed = CTCHT_NOWHERE;
  int m_buttonState[TSB_COUNT] = {0, 0, 0, 0, 0};
  CRect m_buttonRect[TSB_COUNT];  // working frame
  DWORD m_dwRepeatTick = 0;
  bool m_tracking = false;
  bool m_keepFocus = false;
  int m_tabsStart = 0, m_tabsEnd = 0;
  int m_buttonAreaStart = 0, m_buttonAreaEnd = 0;
  CFont m_font, m_fontBold;
  tab_strip_colours m_colours;
  HWND m_tooltip = nullptr;
  HCURSOR m_moveCursor = nullptr, m_copyCursor = nullptr;
  HCURSOR m_dragCursor = nullptr;  // the cursor the drag shows now
  int m_nDragSource = CTCHT_NOWHERE;
  bool m_dragStarted = false;
  HWND m_editor = nullptr;
  CString m_editOld;
  int m_themeLoads = 0;
  bool m_themeImages = false;
};

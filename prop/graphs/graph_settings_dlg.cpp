/*
 * Runs a modal dialog that edits one series row under tabs whose pages depend on the row's type.
 * The caller's row is copied into m_row and the pages receive pointers to it or into it, so they
 * must be gone before it is. OnInitDialog creates the General page by itself, then RebuildPages
 * fills the other tabs through graph_page_tabs, which owns what it accepts. Some pages are
 * CDlgDelvoGraphPropPages, with a tab control and pages of their own. A tab click reaches OnNotify
 * and only switches which page is visible; OK exchanges data with the pages before the dialog
 * ends.
 */
#include "prop/graphs/graph_settings_dlg.h"

#include <algorithm>

#include "platform/win32/controls.h"
#include "platform/win32/tab_control.h"
#include "prop/graphs/format_pages.h"

// ---- graph_page_tabs -----------------------------------------------------------

CDelvoGraphDialog* graph_page_tabs::Add(CDelvoGraphDialog* page, const CString& caption, int top_offset) {
  // The offset moves the top edge alone, so the place gets shorter instead of sliding down: (2,
  // 22, 380, 380) with an offset of 10 becomes (2, 32, 380, 380).
  CRect place = m_rect;
  place.top += top_offset;
  CWnd* tab = CWnd::FromHandle(m_hTab);
  // Set before the window is created, so the page already has its owner while it initialises.
  page->m_pSettings = m_pOwner;
  if (!page->CreatePage(tab, place)) {
    // Add owns the page from the moment of the call. One that cannot be created is deleted and
    // gets no tab, which keeps tabs and pages in step; the caller may use the returned pointer,
    // not the one it passed.
    delete page;
    return nullptr;
  }
  CString text = caption.IsEmpty() ? page->PageCaption() : caption;
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // pszText is not const, so the local string lends its buffer. The control copies the text on
  // insertion, and the buffer can be released right after.
  item.pszText = text.GetBuffer();
  // Inserting at the item count appends. With General and two pages present the count is 3: the
  // new tab gets index 3 and its page index 2, the difference of one that the settings dialog's
  // ShowPage takes off.
  const int count = int(::SendMessageW(m_hTab, TCM_GETITEMCOUNT, 0, 0));
  ::SendMessageW(m_hTab, TCM_INSERTITEMW, WPARAM(count), LPARAM(&item));
  text.ReleaseBuffer();
  m_pages.push_back(page);
  return page;
}

// Each window is destroyed before its object is freed, so the object still exists for the messages
// of its destruction. The settings dialog passes 1 to keep its General tab, a nested set passes 0.
void graph_page_tabs::DeletePages(int first_tab) {
  for (CDelvoGraphDialog* page : m_pages) {
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
  // The pages are gone by now in any case; only removing tabs needs a live control, and a
  // destructor may run after the window has been destroyed.
  if (!m_hTab || !::IsWindow(m_hTab)) return;
  // Counting down keeps the indexes still to come valid: with 5 tabs and first_tab 1, items 4, 3,
  // 2 and 1 go and item 0 stays.
  for (int i = int(::SendMessageW(m_hTab, TCM_GETITEMCOUNT, 0, 0)) - 1; i >= first_tab; --i)
    ::SendMessageW(m_hTab, TCM_DELETEITEM, WPARAM(i), 0);
}

void graph_page_tabs::FitDialog(HWND dialog, HWND also) {
  // A page keeps its own size where the font makes it wider or taller than
  // its place (a nested set grows to its own pages): the tab control, and
  // the dialog around it, grow to show it whole (else its right-hand items,
  // a list's arrow among them, lay outside the tab control, where no click
  // reaches them, and its foot lay over the control's frame).
  if (!m_hTab || !dialog) return;
  // Both rectangles are in screen coordinates, like those of the pages and items below, so they
  // can be compared directly whatever their parents.
  RECT strip{}, own{};
  ::GetWindowRect(m_hTab, &strip);
  ::GetWindowRect(dialog, &own);
  // Starting from the control's present edges means the result can grow but not shrink.
  LONG right = strip.right, bottom = strip.bottom;
  std::vector<HWND> pages;
  // Hidden pages are measured too, so the size found suits every tab and switching tabs needs no
  // new fit.
  for (CDelvoGraphDialog* page : m_pages) pages.push_back(page->GetSafeHwnd());
  pages.push_back(also);
  for (HWND page : pages) {
    RECT r{};
    if (!page || !::GetWindowRect(page, &r)) continue;
    // Two pixels are kept beyond the page. With the control's edge at 400, a page ending at 430
    // gives 432 and so dx 32; a page ending at 390 leaves 400.
    right = std::max(right, r.right + 2);
    bottom = std::max(bottom, r.bottom + 2);
  }
  const LONG dx = right - strip.right, dy = bottom - strip.bottom;
  if (!dx && !dy) return;
  ::SetWindowPos(m_hTab, nullptr, 0, 0, right - strip.left, bottom - strip.top, SWP_NOMOVE | SWP_NOZORDER);
  // The dialog's items beyond the control's foot or right edge (its
  // buttons) move with them, keeping their margins.
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    if (c == m_hTab || !::GetWindowRect(c, &r)) continue;
    // Compared with the control's edges from before the growth. A button at top 410 under a
    // control that ended at 400 moves by the whole dy and keeps its gap of 10; an item beyond both
    // edges moves both ways.
    const LONG x = r.left >= strip.right ? dx : 0, y = r.top >= strip.bottom ? dy : 0;
    if (!x && !y) continue;
    POINT at{r.left + x, r.top + y};
    ::ScreenToClient(dialog, &at);
    ::SetWindowPos(c, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SetWindowPos(dialog, nullptr, 0, 0, own.right - own.left + dx, own.bottom - own.top + dy, SWP_NOMOVE | SWP_NOZORDER);
}

void graph_page_tabs::HideAll() {
  for (CDelvoGraphDialog* page : m_pages)
    if (page->GetSafeHwnd()) ::ShowWindow(page->GetSafeHwnd(), SW_HIDE);
}

// Hiding comes first, so an index out of range or a page without a window leaves nothing visible.
void graph_page_tabs::Show(int index) {
  HideAll();
  if (index >= 0 && index < Count() && m_pages[size_t(index)]->GetSafeHwnd())
    ::ShowWindow(m_pages[size_t(index)]->GetSafeHwnd(), SW_SHOW);
}

CString PointPageCaption(int point_series_type) {
  switch (point_series_type) {
    case 0:
    case 3:
    case 1000: return u"Point";
    case 4:
    case 9: return u"Format";
    case 8: return u"Gantt";
    // RebuildPages adds the point page for types 0, 3, 4, 8 and 9, all named above; a type such as
    // 1 ends here.
    default: return u"UNSUPPORTED";
  }
}

// ---- CDlgDelvoGraphSettings ----------------------------------------------------

CDlgDelvoGraphSettings::CDlgDelvoGraphSettings(PROP_GRAPH* graph, int object_type, const PROP_GRAPH_ROW* source,
                                               CWnd* parent)
    : CDialog(194, parent), m_pGraph(graph), m_nObjectType(object_type) {
  if (source) m_row.CopyFrom(*source);
}

// The pages point into m_row, so they go while it still exists. General is not held by m_tabs and
// needs its own deletion.
CDlgDelvoGraphSettings::~CDlgDelvoGraphSettings() {
  m_tabs.DeletePages();
  if (m_pGeneral) {
    if (m_pGeneral->GetSafeHwnd()) m_pGeneral->DestroyWindow();
    delete m_pGeneral;
  }
}

INT_PTR CDlgDelvoGraphSettings::DoModal() {
  // Makes this module's state current for the call, so that MFC looks for the dialog template in
  // this module's resources.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

BOOL CDlgDelvoGraphSettings::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template's caption is "Dialog": the user is told what is edited.
  ::SetWindowTextW(m_hWnd, u"Series settings");
  HWND tab = ::GetDlgItem(m_hWnd, 1576);
  m_tabs.Attach(tab, CRect(2, 22, 380, 380));
  // Must come before the first Add, which hands the owner on to the page.
  m_tabs.SetOwner(this);
  // The General tab is inserted by hand and not through Add, so m_tabs does not hold its page and
  // tab n shows page n - 1.
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  CString general = u"General";
  item.pszText = general.GetBuffer();
  ::SendMessageW(tab, TCM_INSERTITEMW, 0, LPARAM(&item));
  general.ReleaseBuffer();
  m_pGeneral = new CDlgGraphRowGeneral_01(m_pGraph, m_nObjectType, &m_row, CWnd::FromHandle(tab));
  m_pGeneral->m_pSettings = this;
  if (!m_pGeneral->CreatePage(CWnd::FromHandle(tab), m_tabs.Rect())) {
    // The dialog carries on without a General page; every later use tests the pointer for null.
    delete m_pGeneral;
    m_pGeneral = nullptr;
  }
  ShowPage(0);
  RebuildPages();
  return TRUE;
}

// No data is exchanged before the old pages are deleted. A page held by m_tabs must not call this
// from its own handler, since it would be deleted while running; General survives the call.
void CDlgDelvoGraphSettings::RebuildPages() {
  m_tabs.DeletePages(1);
  // Object type 6 is left with the General tab alone.
  if (m_nObjectType != 6) {
    CWnd* tab = CWnd::FromHandle(m_tabs.Tab());
    PROP_GRAPH_ROW* r = &m_row;
    m_tabs.Add(new CDlgGraphRowGeneral_02(m_pGraph, r, tab), u"Extra");
    // The point page's caption and states go by the type its record
    // remembers: the row's own type, so that both follow the series shown
    // (the settings themselves are kept).
    r->point.nSeriesKind = r->nSeriesType;
    auto colours = [&] { m_tabs.Add(new CDlgGraphSeriesFormatColourSequence(r, tab), u"Colour sequence", 10); };
    auto point = [&] { m_tabs.Add(new CDlgGraphSeriesPoint(&r->point, tab), CString()); };
    // The series' own general settings (legend, axes, formats) under a
    // name of their own: two tabs called "General" could not be told apart.
    auto general = [&] { m_tabs.Add(new CDlgGraphSeriesGeneral(&r->general, tab), u"Series"); };
    auto marks = [&] { m_tabs.Add(new CDlgDelvoGraphPropPages(0, u"Marks", r, tab), u"Marks"); };
    auto bounds = [&] { m_tabs.Add(new CDlgGraphBounds(m_pGraph, r, tab), u"Bounds"); };
    auto format = [&](CDelvoGraphDialog* page) { m_tabs.Add(page, u"Format"); };
    // The comma operator runs the calls from left to right and each Add appends, so the written
    // order is the tab order. Type 6 gives General, Extra, Colour sequence, Format, Series, Marks,
    // Bounds.
    switch (r->nSeriesType) {
      case 0:
        colours(), format(new CDlgGraphSeriesFormatLine(&r->line, tab)), point(), general(), marks(), bounds();
        break;
      case 1:
      case 2:
        colours(), format(new CDlgGraphSeriesFormatBar(&r->bar, tab));
        m_tabs.Add(new CDlgGraphSeriesStack(&r->stack, tab), u"Stack");
        general(), marks();
        break;
      case 3:
        colours(), format(new CDlgDelvoGraphPropPages(5, u"Format", r, tab)), point(), general(), marks(), bounds();
        break;
      case 4:
      case 9: colours(), point(), general(), marks(), bounds(); break;
      case 5: format(new CDlgDelvoGraphPropPages(3, u"Format", r, tab)), general(), marks(); break;
      case 6: colours(), format(new CDlgGraphSeriesFormatFastLine(&r->fastLine, tab)), general(), marks(), bounds(); break;
      case 8: colours(), format(new CDlgGraphSeriesFormatGantt(&r->gantt, tab)), point(), general(), marks(); break;
      case 10: colours(), format(new CDlgGraphSeriesArrow(&r->arrow, tab)), general(), marks(); break;
      case 32: format(new CDlgGraphSeriesFormatHighLow(&r->highLow, tab)), general(), marks(); break;
      case 1000:
        m_tabs.Add(new CDlgGraphSeriesSensitivity(r, tab), u"Sensitivity");
        format(new CDlgGraphSeriesFormatHighLow(&r->highLow, tab)), general(), marks();
        break;
      // A type without a case, such as 7, keeps just General and Extra.
      default: break;
    }
  }
  // Runs once all pages exist. General is passed separately because m_tabs does not know it.
  m_tabs.FitDialog(m_hWnd, m_pGeneral ? m_pGeneral->GetSafeHwnd() : nullptr);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CDlgDelvoGraphSettings::UpdateAllPages(BOOL save) {
  BOOL result = TRUE;
  if (m_pGeneral && m_pGeneral->GetSafeHwnd()) result = m_pGeneral->ExchangeData(save);
  for (int i = 0; i < m_tabs.Count(); ++i) result = m_tabs.Page(i)->ExchangeData(save);
  return result;
}

// HideAll does not reach the General page, so it is shown or hidden here by hand.
BOOL CDlgDelvoGraphSettings::ShowPage(int tab) {
  m_tabs.HideAll();
  HWND general = m_pGeneral ? m_pGeneral->GetSafeHwnd() : nullptr;
  if (tab == 0) {
    if (general) ::ShowWindow(general, SW_SHOW);
  } else {
    if (general) ::ShowWindow(general, SW_HIDE);
    // No tab selected (a negative index) shows nothing.
    if (tab > 0) m_tabs.Show(tab - 1);
  }
  return TRUE;
}

void CDlgDelvoGraphSettings::OnOK() {
  // The exchange needs the page windows, so it precedes EndDialog; the caller then finds the
  // result in Row().
  UpdateAllPages(TRUE);
  EndDialog(IDOK);
}

BOOL CDlgDelvoGraphSettings::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (header && header->idFrom == 1576 && header->code == TCN_SELCHANGE) {
    // The notification arrives after the selection has changed, so this asks for the new tab; -1
    // means none.
    ShowPage(int(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

// Sets the module state for each message, as the dialog's messages can arrive with another
// module's state current. An exception must not travel through the system's window code, so it
// ends here and the message is answered with 0.
LRESULT CDlgDelvoGraphSettings::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

// ---- CDlgDelvoGraphPropPages ---------------------------------------------------

CDlgDelvoGraphPropPages::CDlgDelvoGraphPropPages(int kind, const CString& name, PROP_GRAPH_ROW* row, CWnd* parent)
    : CDelvoGraphDialog(559, parent), m_nKind(kind), m_strName(name), m_pRow(row) {}

BOOL CDlgDelvoGraphPropPages::OnInitDialog() {
  CDelvoGraphDialog::OnInitDialog();
  m_tabs.Attach(::GetDlgItem(m_hWnd, 1688), CRect(2, 22, 380, 360));
  BuildPages();
  // The pages must exist before they can be measured. This happens while the outer control is
  // still adding the set, so the outer fit later measures the set at its grown size.
  m_tabs.FitDialog(m_hWnd);
  ShowPage(0);
  return TRUE;
}

void CDlgDelvoGraphPropPages::BuildPages() {
  m_tabs.DeletePages(0);
  CWnd* tab = CWnd::FromHandle(m_tabs.Tab());
  PROP_GRAPH_ROW* r = m_pRow;
  PROP_GRAPH_MARKS* m = &r->marks;
  const int type = r->nSeriesType;
  // Nested sets sit in a smaller rectangle.
  auto nested = [&](int kind, const char16_t* name) {
    auto* set = new CDlgDelvoGraphPropPages(kind, name, r, tab);
    // Add takes the place from the stored rectangle, so a smaller one is attached for this page
    // and the old one put back; otherwise the pages added next would get the smaller place too.
    const CRect keep = m_tabs.Rect();
    m_tabs.Attach(m_tabs.Tab(), CRect(2, 22, 350, 300));
    m_tabs.Add(set, name);
    m_tabs.Attach(m_tabs.Tab(), keep);
  };
  // Kind 0 nests 1 and 2, kind 3 nests 4, and the others hold plain pages. A new kind must not
  // lead back to itself, since creating a set builds its children at once.
  switch (m_nKind) {
    case 0:
      m_tabs.Add(new CDlgGraphMarksStyle(m, type, tab), u"Style");
      m_tabs.Add(new CDlgGraphMarksArrows(&m->arrows, tab), u"Arrows");
      nested(1, u"Symbol");
      m_tabs.Add(new CDlgGraphMarksMargins(&m->margins, tab), u"Margins");
      m_tabs.Add(new CDlgGraphMarksBoxFormat(&m->box, tab), u"Box format");
      m_tabs.Add(new CDlgGraphBorderPropPage(m, 0, tab), u"Border");
      nested(2, u"Text");
      break;
    case 1:
      m_tabs.Add(new CDlgGraphMarksSymbol_Format(m, type, tab), u"Format");
      m_tabs.Add(new CDlgGraphBorderPropPage(m, 1, tab), u"Border");
      break;
    case 2: m_tabs.Add(new CDlgGraphTextFont(&m->text, type, tab), u"Text"); break;
    case 3:
      m_tabs.Add(new CDlgGraphSeriesFormatPie_Options(&r->pie, tab), u"Options");
      nested(4, u"Circled");
      m_tabs.Add(new CDlgGraphSeriesFormatPie_GroupSlices(&r->pie, tab), u"Group Slices");
      m_tabs.Add(new CDlgGraphSeriesFormatPie_Colours(&r->pie, tab), u"Colours");
      m_tabs.Add(new CDlgGraphSeriesFormatPie_Marks(&r->pie, tab), u"Marks");
      break;
    case 4:
      m_tabs.Add(new CDlgGraphSeriesFormatPie_CircledOptions(&r->circled, tab), u"Options");
      m_tabs.Add(new CDlgGraphSeriesFormatPie_CircledRadius(&r->circled, tab), u"Radius");
      break;
    case 5:
      m_tabs.Add(new CDlgGraphSeriesFormatArea_Options(&r->area, tab), u"Options");
      m_tabs.Add(new CDlgGraphSeriesFormatArea_Stack(&r->area, tab), u"Stack");
      break;
    default: break;
  }
}

BOOL CDlgDelvoGraphPropPages::ShowPage(int index) {
  // There is no General page here, so the tab index is the page index, and -1 shows nothing.
  m_tabs.Show(index);
  return TRUE;
}

BOOL CDlgDelvoGraphPropPages::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  // Nested sets share the id 1688 but do not mix, since a control notifies its own parent.
  if (header && header->idFrom == 1688 && header->code == TCN_SELCHANGE) {
    ShowPage(int(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
    *result = 0;
    return TRUE;
  }
  return CDelvoGraphDialog::OnNotify(wparam, lparam, result);
}

// The tab control (see tab_control.h): its window with the strip and the
// page area, its pages, tab changes and the property editor's tab
// operations. The stored form and the verbs are in tab_control_record.cpp.
#include "ui/controls/tab_control/tab_control.h"

#include <algorithm>

#include "platform/win32/metrics.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/string_table.h"
#include "ui/controls/tab_control/tab_pages.h"

IMPLEMENT_SERIAL(CTabControl, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {

// Strip and page area are the control's children, after its own ID.
constexpr UINT kPageAreaOffset = 1;
// A control with ID 100 has its page area at 101 and its strip at 102. CreateHostedControl
// reserves two IDs for them, so a further child needs a further reservation.
constexpr UINT kStripOffset = 2;

// Redraws a window now: update, erase, invalidate.
void RedrawNow(CWnd* window) {
  if (window && window->GetSafeHwnd())
    ::RedrawWindow(window->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

}  // namespace

// One table shared by all tab controls, made on first use. The hooks are tested before they are
// called, except frame_document: whoever sets create_frame must set frame_document too.
tab_page_hooks& TabPageHooks() {
  static tab_page_hooks hooks;
  return hooks;
}

CTabControl::CTabControl() { ResetDefaults(); }

CTabControl::CTabControl(CPoint point) {
  ResetDefaults();
  nLeft = point.x;
  nTop = point.y;
  nWidth = 250;
  nHeight = 200;
  ApplyPlacementDefaults(u"tabcontrol", true, true);
}

CTabControl::~CTabControl() {
  try {
    // The window goes first, while this class's WindowProc still answers: its WM_DESTROY case
    // turns the pages into copies that the control owns, and DeleteStoredPages then frees them.
    // The base destructor would come too late for that.
    if (GetSafeHwnd()) DestroyWindow();
    delete m_pStrip;
    m_pStrip = nullptr;
    delete m_pPageWindow;
    m_pPageWindow = nullptr;
  } catch (...) {
    ControlServices().MessageBox(u"Serious error while deleting tab control.", u"", MB_OK);
  }
  // Pages still held (no window ever made them frames) are the control's
  // own; the frames' documents go with the frames.
  DeleteStoredPages();
  m_tab.arrTabNames.RemoveAll();
}

// m_bPagesHeld says who owns the documents in arrPages: the control when it is true, the page
// frames when it is false. Deleting in the second case would free documents that the frames still
// use.
void CTabControl::DeleteStoredPages() {
  if (m_bPagesHeld)
    for (INT_PTR i = 0; i < m_tab.arrPages.GetSize(); ++i) delete m_tab.arrPages[i];
  m_tab.arrPages.RemoveAll();
}

// Each catching place passes a code of its own, so the number in the message leads back to it: 3
// shows as "code:003" and comes from ResetDefaults.
void CTabControl::ReportFailure(int code) {
  CString text;
  text.Format(u"Error : code:%03d", code);
  ControlServices().MessageBox(text, u"", MB_OK);
}

void CTabControl::ResetDefaults() {
  try {
    CControlText::ResetDefaults();
    // Must come before the record is replaced, or the pointers to owned pages would be lost.
    DeleteStoredPages();
    m_tab = PROP_TABCONTROL();
    // Pages put into the fresh record belong to the control until CreatePages hands them over to
    // frames.
    m_bPagesHeld = true;
    m_tab.clrBackSelected = ::GetSysColor(COLOR_WINDOW);
    m_tab.clrBack = ::GetSysColor(COLOR_BTNFACE);
    m_tab.clrTextSelected = ::GetSysColor(COLOR_WINDOWTEXT);
    m_tab.clrText = ::GetSysColor(COLOR_BTNTEXT);
    m_tab.clrNonTabArea = ::GetSysColor(COLOR_BTNFACE);
    m_tab.clrBackDisabled = ::GetSysColor(COLOR_GRAYTEXT);
    m_tab.clrTextDisabled = ::GetSysColor(COLOR_BTNSHADOW);
    m_tab.clrDisabledFill = ::GetSysColor(COLOR_BTNFACE);
    m_prop.pTypeData = &m_tab;
    ReadUpdateOthersDefault(u"tabcontrol", 0);
    m_prop.dwStyle = WS_CHILD | WS_VISIBLE;
    bHosted = 1;
  } catch (...) {
    ReportFailure(3);
  }
}

// Gives null for an index out of range, so callers can pass the -1 of a strip without a selection.
CControlDocument* CTabControl::GetPage(int index) const {
  return index >= 0 && index < m_tab.arrPages.GetSize() ? m_tab.arrPages[index] : nullptr;
}

// Tested against the frames and not the tabs: before the window is made there are tabs but no
// frames.
CWnd* CTabControl::GetPageFrame(int index) const {
  return index >= 0 && index < int(m_pageFrames.size()) ? m_pageFrames[size_t(index)] : nullptr;
}

int CTabControl::IsWindowAlive() { return GetSafeHwnd() && ::IsWindow(GetSafeHwnd()) ? 1 : 0; }

// --- the window

BOOL CTabControl::CreateControlWindow(CWnd* parent, const char16_t*) {
  try {
    // The border is the user's choice ("Border" in the sheet), kept with
    // the screen.
    m_prop.dwStyle = WS_CHILD | WS_VISIBLE | (m_prop.dwStyle & WS_BORDER);
    bHosted = 1;
    // The strip is made in CreateHostedControl, which clears m_pStrip again when it fails. A
    // missing strip therefore counts as a failed window even if the base reports success.
    if (!CControlText::CreateControlWindow(parent, u"STATIC") || !m_pStrip) return 0;
    CreatePages();
    return 1;
  } catch (...) {
    ReportFailure(24);
    return 0;
  }
}

BOOL CTabControl::CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT id) {
  // The strip and the page area are made once per window; WM_DESTROY clears both pointers so that
  // a new window passes this test.
  if (m_pStrip) return 0;
  try {
    // Fills m_rcPageArea and m_rcStrip, which the two windows below are created with.
    ComputeLayout();
    m_pPageWindow = new CTabControlWindow(this);
    if (!m_pPageWindow->CreateEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, m_rcPageArea, this,
                                 id + kPageAreaOffset)) {
      delete m_pPageWindow;
      m_pPageWindow = nullptr;
      return 0;
    }
    m_pStrip = new CCustomTabCtrl;
    ApplyTabColours();
    const BOOL created = m_pStrip->Create(WS_CHILD | WS_VISIBLE, m_rcStrip, this, id + kStripOffset);
    CControl::ReserveControlId();
    CControl::ReserveControlId();
    if (!created) {
      // Undoes the page area as well, so that either both children exist or neither does.
      m_pPageWindow->DestroyWindow();
      delete m_pPageWindow;
      m_pPageWindow = nullptr;
      delete m_pStrip;
      m_pStrip = nullptr;
      return 0;
    }
    m_pStrip->ShowWindow(SW_SHOW);
    m_pPageWindow->ShowWindow(SW_SHOW);
    return 1;
  } catch (...) {
    ReportFailure(25);
    return 0;
  }
}

// Fills the strip and turns each stored page into a live page frame. Afterwards arrPages,
// arrTabNames, m_pageFrames and the strip's items run in parallel: one index means the same tab in
// all of them, and the tab operations below have to keep it so.
void CTabControl::CreatePages() {
  if (!m_pStrip) return;
  tab_page_hooks& hooks = TabPageHooks();
  try {
    m_pStrip->ResetItems();
    // The pages' marks and saves go to the screen that holds the control.
    CControlDocument* owner = GetControlDocument(this);
    const BOOL string_table = m_prop.bStringTable_other;
    std::vector<CControlDocument*> frames_docs;
    for (int i = 0; i < GetTabCount(); ++i) {
      m_pStrip->InsertItem(i, m_tab.arrTabNames[i], string_table);
      CWnd* frame = hooks.create_frame ? hooks.create_frame(owner, m_pPageWindow, m_tab.arrTabNames[i]) : nullptr;
      CControlDocument* stored = m_tab.arrPages[i];
      if (!frame) {
        // Without a page frame the stored page stays the control's.
        frames_docs.push_back(stored);
        m_pageFrames.push_back(nullptr);
        continue;
      }
      // The frame takes the contents first, since the stored page is deleted right after.
      if (hooks.take_contents) hooks.take_contents(frame, stored);
      delete stored;
      // Cleared at once, so that no pointer to a deleted page is left if a later step throws.
      m_tab.arrPages[i] = nullptr;
      frames_docs.push_back(hooks.frame_document(frame));
      m_pageFrames.push_back(frame);
      // Every frame starts hidden; the startup tab's frame is shown after the loop.
      if (hooks.show_frame) hooks.show_frame(frame, FALSE);
    }
    for (size_t i = 0; i < frames_docs.size(); ++i) m_tab.arrPages[INT_PTR(i)] = frames_docs[i];
    // From here on the documents go with their frames and DeleteStoredPages must not free them.
    m_bPagesHeld = false;
    // A control without tabs gets one, so that there is a tab to select.
    if (GetTabCount() == 0) InsertTab(0);
    SizePageFrames();
    if (GetTabCount() > 0) {
      if (m_tab.nStartupTab < 0) throw std::out_of_range("startup tab");
      // A startup tab past the end falls back to the first: with 3 tabs, 5 becomes 0. A negative
      // one has already ended in the error message.
      const int d = m_tab.nStartupTab >= GetTabCount() ? 0 : m_tab.nStartupTab;
      if (CWnd* frame = GetPageFrame(d); frame && hooks.show_frame) hooks.show_frame(frame, TRUE);
      m_pStrip->SetCurSel(d);
    }
    ApplyStripStyles();
  } catch (...) {
    ReportFailure(4);
  }
}

// Divides the control between strip and page area; nAlignment puts the strip at the bottom (1),
// left (2), right (3) or top (any other value). With 250 x 200, a tab height of 20 and alignment
// 1, the strip is (0, 180, 250, 200) and the page area (0, 0, 250, 180). The two windows are not
// moved here: ApplyPosition does that. It may run before they exist, as the calls at its end skip
// missing windows.
void CTabControl::ComputeLayout() {
  const int W = nWidth, H = nHeight, h = m_tab.nTabHeight;
  switch (m_tab.nAlignment) {
    case 1:
      m_rcStrip = CRect(0, H - h, W, H);
      m_rcPageArea = CRect(0, 0, W, H - h);
      break;
    case 2:
      m_rcStrip = CRect(0, 0, h, H);
      m_rcPageArea = CRect(h, 0, W, H);
      break;
    case 3:
      m_rcStrip = CRect(W - h, 0, W, H);
      m_rcPageArea = CRect(0, 0, W - h, H);
      break;
    default:
      m_rcStrip = CRect(0, 0, W, h);
      m_rcPageArea = CRect(0, h, W, H);
      break;
  }
  try {
    SizePageFrames();
    RedrawStripAndArea();
  } catch (...) {
    ReportFailure(26);
  }
}

void CTabControl::RedrawStripAndArea() {
  RedrawNow(m_pStrip);
  RedrawNow(m_pPageWindow);
}

void CTabControl::FitPageFrame(CWnd* frame) {
  // Both the frame and this control need a window: the size comes from this control's client area.
  if (!frame || !frame->GetSafeHwnd() || !GetSafeHwnd()) return;
  try {
    CRect client;
    GetClientRect(&client);
    frame->MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
  } catch (...) {
    ReportFailure(10);
  }
}

void CTabControl::SizePageFrames() {
  try {
    for (CWnd* frame : m_pageFrames) FitPageFrame(frame);
  } catch (...) {
    ReportFailure(9);
  }
}

void CTabControl::ApplyStripStyles() {
  if (!m_pStrip || !m_pStrip->GetSafeHwnd()) return;
  try {
    DWORD add = 0, remove = 0;
    // Puts a style bit into one of the two masks, so that an option switched off is removed from
    // the strip and not merely left out.
    auto flag = [&](int on, DWORD bit) { (on ? add : remove) |= bit; };
    flag(m_tab.bFixedWidthTabs, CTCS_FIXEDWIDTH);
    flag(m_tab.bFourButtons, CTCS_FOURBUTTONS);
    flag(m_tab.bAutoHideButtons, CTCS_AUTOHIDEBUTTONS);
    flag(m_tab.bButtonsAfter, CTCS_BUTTONSAFTER);
    // Two bits name the four sides: top and vertical together mean left, vertical alone right, top
    // alone top, and neither bottom. Each case sets or clears both, so nothing remains of the
    // previous side.
    switch (m_tab.nAlignment) {
      case 1: remove |= CTCS_TOP | CTCS_VERTICAL; break;
      case 2: add |= CTCS_TOP | CTCS_VERTICAL; break;
      case 3:
        add |= CTCS_VERTICAL;
        remove |= CTCS_TOP;
        break;
      default:
        add |= CTCS_TOP;
        remove |= CTCS_VERTICAL;
        break;
    }
    m_pStrip->ModifyStyle(remove, add);
    ApplyTabColours();
    ComputeLayout();
    // Moves the strip and the page area to the rectangles of the new alignment; ComputeLayout has
    // just worked them out.
    ApplyPosition(FALSE);
    m_pStrip->Invalidate(TRUE);
    if (m_pPageWindow) m_pPageWindow->Invalidate(TRUE);
    Invalidate(TRUE);
  } catch (...) {
    ReportFailure(5);
  }
}

void CTabControl::ApplyTabColours() {
  if (!m_pStrip) return;
  // Starts from the strip's present colours, so that any member not set below keeps its value.
  tab_strip_colours c = m_pStrip->GetColours();
  // The system colours go to the strip alone. The user's own colours stay in m_tab and return when
  // the default is switched off.
  if (m_tab.bDefaultTabColours == 1) {
    c.backSelected = ::GetSysColor(COLOR_BTNFACE);
    c.back = ::GetSysColor(COLOR_WINDOW);
    c.textSelected = ::GetSysColor(COLOR_WINDOWTEXT);
    c.text = ::GetSysColor(COLOR_BTNTEXT);
    c.background = ::GetSysColor(COLOR_BTNFACE);
    c.backDisabled = ::GetSysColor(COLOR_BTNFACE);
    c.textDisabled = ::GetSysColor(COLOR_GRAYTEXT);
  } else {
    c.backSelected = m_tab.clrBackSelected;
    c.back = m_tab.clrBack;
    c.textSelected = m_tab.clrTextSelected;
    c.text = m_tab.clrText;
    c.background = m_tab.clrNonTabArea;
    c.backDisabled = m_tab.clrBackDisabled;
    c.textDisabled = m_tab.clrTextDisabled;
  }
  m_pStrip->SetColours(c);
}

BOOL CTabControl::ApplyPosition(BOOL repaint) {
  try {
    if (!IsWindowAlive()) return 0;
    MoveWindow(nLeft, nTop, nWidth, nHeight, repaint);
    // Worked out from the new size before the children are moved by it.
    ComputeLayout();
    // Without a strip the control itself has been moved, but the result is still 0.
    if (!m_pStrip || !m_pStrip->GetSafeHwnd()) return 0;
    m_pStrip->MoveWindow(m_rcStrip, TRUE);
    if (m_pPageWindow) m_pPageWindow->MoveWindow(m_rcPageArea, TRUE);
    SizePageFrames();
    return 1;
  } catch (...) {
    ReportFailure(32);
    return 0;
  }
}

BOOL CTabControl::RedrawControl(const RECT* rect, HRGN region, UINT flags) {
  return GetSafeHwnd() ? ::RedrawWindow(m_hWnd, rect, region, flags) : FALSE;
}

CWnd* CTabControl::GetParentWindow() {
  try {
    return CControlText::GetParentWindow();
  } catch (...) {
    ReportFailure(31);
    return nullptr;
  }
}

BOOL CTabControl::EnableControlWindow(BOOL enable) {
  return GetSafeHwnd() ? ::EnableWindow(m_hWnd, enable) : FALSE;
}

// Disabling hides all page frames, which uncovers the page area where PaintPageArea draws the
// disabled message. Enabling shows the selected page again. Before the window is made this does
// nothing and returns TRUE.
BOOL CTabControl::EnableControl(BOOL enable) {
  if (!m_pStrip) return TRUE;
  tab_page_hooks& hooks = TabPageHooks();
  try {
    // Set before the redraw at the end, because PaintPageArea and OnTabSelChange go by this flag.
    bDisabled = !enable;
    if (!enable)
      for (CWnd* frame : m_pageFrames)
        if (frame && hooks.show_frame) hooks.show_frame(frame, FALSE);
    const int i = m_pStrip->GetCurSel();
    // Without a valid selection the control ends in the error message, though the flag and the
    // hidden frames already stand.
    if (i < 0 || i >= GetTabCount()) throw std::out_of_range("no selected tab");
    if (enable) {
      if (CWnd* frame = GetPageFrame(i)) {
        frame->ShowWindow(SW_SHOW);
        ::BringWindowToTop(frame->GetSafeHwnd());
      }
    }
    m_pStrip->SetCurSel(i);
    ::BringWindowToTop(m_pStrip->GetSafeHwnd());
    RedrawStripAndArea();
  } catch (...) {
    ReportFailure(28);
  }
  return TRUE;
}

void CTabControl::RegisterInGroup() {
  try {
    CControlText::RegisterInGroup();
    if (m_pStrip && m_pStrip->GetSafeHwnd()) ::BringWindowToTop(m_pStrip->GetSafeHwnd());
  } catch (...) {
    ReportFailure(6);
  }
}

BOOL CTabControl::SetControlFont(CFont* font, BOOL redraw) {
  if (!m_pStrip || !font) return FALSE;
  try {
    LOGFONTW lf{};
    // The strip is given the font's description and not the CFont, which stays the caller's.
    if (font->GetObject(sizeof lf, &lf)) m_pStrip->SetControlFont(lf, redraw);
    return TRUE;
  } catch (...) {
    ReportFailure(27);
    return FALSE;
  }
}

void CTabControl::ScaleControl(float fx, float fy) {
  try {
    CControlText::ScaleControl(fx, fy);
    // Follows the vertical factor whichever side the strip is on, and drops the fraction: 25 at a
    // factor of 1.5 becomes 37.
    m_tab.nTabHeight = int(float(m_tab.nTabHeight) * fy);
    ComputeLayout();
  } catch (...) {
    ControlServices().MessageBox(u"Error : CTabControl::ScaleControl failed.", u"", MB_OK);
  }
}

// --- tab changes

LRESULT CTabControl::OnTabSelChange() {
  // The strip has already moved its selection when this runs: i is the new tab, while
  // m_nCurrentTab is still the one whose page was last activated, or -1 if there was none. The
  // steps are: refuse a disabled tab, hide all frames, show the new one, run the commands, then
  // record the new tab.
  tab_page_hooks& hooks = TabPageHooks();
  try {
    if (!m_pStrip) throw std::out_of_range("no strip");
    const int i = m_pStrip->GetCurSel();
    if (i < 0 || i >= GetTabCount()) throw std::out_of_range("no selected tab");
    CControlDocument* page = GetPage(i);
    PROP_SCREEN* settings = page && hooks.settings ? hooks.settings(page) : nullptr;
    if (settings && settings->fTabDisabled) {
      // The strip goes back to the page shown; with none shown yet it
      // cannot, and the change fails.
      if (m_pStrip->SetCurSel(m_nCurrentTab) != CTCERR_NOERROR) throw std::out_of_range("no current tab");
      return 0;
    }
    for (CWnd* frame : m_pageFrames)
      if (frame && hooks.show_frame) hooks.show_frame(frame, FALSE);
    // A disabled control leaves all its pages hidden, so that its message stays visible, and runs
    // no commands.
    if (bDisabled) return 0;
    if (CWnd* frame = GetPageFrame(i); frame && hooks.show_frame) hooks.show_frame(frame, TRUE);
    // Commands run and m_nCurrentTab moves on a running screen only; in design mode the pages just
    // change.
    if (!IsDesignMode()) {
      try {
        // The page being left runs its commands before the new page does. The test against the tab
        // count covers tabs deleted since then.
        if (m_nCurrentTab != -1 && m_nCurrentTab < GetTabCount() && hooks.run_deactivation)
          hooks.run_deactivation(GetPage(m_nCurrentTab));
        if (hooks.run_activation) hooks.run_activation(page);
        NotifyAllControls(this, NOTIFY_VALUE_CHANGED, 0, page, nullptr);
      } catch (...) {
        ControlServices().MessageBox(u"Error trying to execute commands!", u"", MB_OK);
      }
      // Stands outside the inner try: when a command fails the user sees a message, but the new
      // tab is shown and must count as current, or the next change would deactivate the wrong
      // page.
      m_nCurrentTab = i;
    }
    if (hooks.set_active) hooks.set_active(GetPageFrame(i));
  } catch (...) {
    ReportFailure(35);
  }
  return 0;
}

int CTabControl::UpdateOthers(int code) {
  try {
    const int i = m_pStrip ? m_pStrip->GetCurSel() : -1;
    CControlDocument* page = GetPage(i);
    // The call goes on to the controls of the selected page alone; without such a page it ends in
    // the error message. The result is 1 either way.
    if (!page) throw std::out_of_range("no selected tab");
    CControlsArray& list = page->Controls();
    for (INT_PTR k = 0; k < list.GetSize(); ++k) list[k]->UpdateOthers(code);
  } catch (...) {
    ReportFailure(48);
  }
  return 1;
}

int CTabControl::RemoveControlFromPages(CControl* control) {
  tab_page_hooks& hooks = TabPageHooks();
  if (!hooks.remove_control) return 0;
  try {
    // Asks page by page and stops at the first one that reports 1, the sign that it held the
    // control.
    for (INT_PTR i = 0; i < m_tab.arrPages.GetSize(); ++i)
      if (m_tab.arrPages[i] && hooks.remove_control(m_tab.arrPages[i], control) == 1) return 1;
  } catch (...) {
    ReportFailure(23);
  }
  return 0;
}

// --- the property editor's tab operations

void CTabControl::ApplyStyles(BOOL operation) {
  try {
    MarkDocumentModified();
    CControlText::ApplyStyles(operation);
    ApplyStripStyles();
    SizePageFrames();
    ApplyTabColours();
    // 0 asks for a new look without a tab operation, and the lines above have done that.
    if (operation == 0) return;
    // The BOOL carries two numbers: the operation in the low 16 bits and the tab index plus one in
    // the high 16 bits. A high half of 3 means index 2, and a high half of 0 gives -1, which
    // InsertTab takes as the front and DeleteTab ignores.
    const int code = int(DWORD(operation) & 0xFFFF);
    const int index = int((DWORD(operation) >> 16) & 0xFFFF) - 1;
    switch (code) {
      case TABOP_INSERT: InsertTab(index); break;
      case TABOP_DELETE: DeleteTab(index); break;
      case TABOP_MOVE_DOWN: MoveTabDown(index); break;
      case TABOP_MOVE_UP: MoveTabUp(index); break;
      case TABOP_RELABEL: RelabelTab(index); break;
      case TABOP_RELABEL_ALL: RelabelAllTabs(); break;
      default: break;
    }
    // Lays the strip out a second time, because the operation may have added, removed or renamed
    // tabs.
    ApplyStripStyles();
  } catch (...) {
    ReportFailure(11);
  }
}

// Inserts name, strip item, page and frame at the same index. An index equal to the tab count
// appends. Without a strip there is no frame, and the control gets a plain new page if the hook
// for it is set.
void CTabControl::InsertTab(int index) {
  tab_page_hooks& hooks = TabPageHooks();
  try {
    if (index == -1) index = 0;
    if (index < 0 || index > GetTabCount()) throw std::out_of_range("tab index");
    const CString name = u"New Tab";
    m_tab.arrTabNames.InsertAt(index, name);
    if (m_pStrip) m_pStrip->InsertItem(index, name, m_prop.bStringTable_other);
    // The page belongs to the screen that holds this control (a mini
    // screen's tab control marks and saves the mini screen), and lives in
    // the page area like the pages made with the window.
    CWnd* frame = nullptr;
    if (m_pStrip && hooks.create_frame)
      frame = hooks.create_frame(GetControlDocument(this), m_pPageWindow ? static_cast<CWnd*>(m_pPageWindow) : this,
                                 name);
    CControlDocument* page = frame ? hooks.frame_document(frame) : (hooks.new_page ? hooks.new_page() : nullptr);
    m_tab.arrPages.InsertAt(index, page);
    // m_pageFrames can be shorter than the tab list, as it is empty before the window is made:
    // inserting at index 2 then goes to its start and not past its end. A null frame is inserted
    // as well, to keep the place.
    m_pageFrames.insert(m_pageFrames.begin() + std::min<ptrdiff_t>(index, ptrdiff_t(m_pageFrames.size())), frame);
    if (frame) {
      FitPageFrame(frame);
      if (hooks.show_frame) hooks.show_frame(frame, index == 0);
    }
  } catch (...) {
    ReportFailure(12);
  }
}

// An index out of range is ignored. The page and its frame are looked up before their entries are
// erased, as the same index afterwards means the next tab.
void CTabControl::DeleteTab(int index) {
  tab_page_hooks& hooks = TabPageHooks();
  try {
    if (index < 0 || index >= GetTabCount()) return;
    m_tab.arrTabNames.RemoveAt(index);
    CControlDocument* page = GetPage(index);
    // The user is asked while the page still exists; the next step destroys it.
    if (page && hooks.prompt_save) hooks.prompt_save(page);
    CWnd* frame = GetPageFrame(index);
    // Destroying a frame takes its document along, so a page is deleted directly only when it has
    // no destroyed frame and the control owns it.
    if (frame && hooks.destroy_frame) hooks.destroy_frame(frame);
    else if (m_bPagesHeld) delete page;
    if (index < int(m_pageFrames.size())) m_pageFrames.erase(m_pageFrames.begin() + index);
    if (index < m_tab.arrPages.GetSize()) m_tab.arrPages.RemoveAt(index);
    if (m_pStrip) m_pStrip->DeleteItem(index);
    // With 3 tabs and the last one current, deleting a tab leaves 2, and index 2 no longer exists.
    // -1 makes OnTabSelChange skip the deactivation.
    if (m_nCurrentTab >= GetTabCount()) m_nCurrentTab = -1;
  } catch (...) {
    ReportFailure(13);
  }
}

namespace {
template <class T>
void Exchange(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}
}  // namespace

// Swaps tab i with the one after it in every parallel list. The last tab and a negative index are
// left alone.
void CTabControl::MoveTabDown(int i) {
  try {
    if (i == -1 || i + 1 >= GetTabCount() || i < 0) return;
    Exchange(m_tab.arrPages[i], m_tab.arrPages[i + 1]);
    Exchange(m_tab.arrTabNames[i], m_tab.arrTabNames[i + 1]);
    if (i + 1 < int(m_pageFrames.size())) std::swap(m_pageFrames[size_t(i)], m_pageFrames[size_t(i + 1)]);
    if (m_pStrip) {
      const BOOL st = m_prop.bStringTable_other;
      // The same index twice: after the first deletion the second item has moved into its place.
      m_pStrip->DeleteItem(i);
      m_pStrip->DeleteItem(i);
      // The later tab goes in first and the earlier one then pushes it back. If the lists now read
      // B, A from index 0, inserting A at 0 and B at 0 gives B, A.
      m_pStrip->InsertItem(i, m_tab.arrTabNames[i + 1], st);
      m_pStrip->InsertItem(i, m_tab.arrTabNames[i], st);
    }
  } catch (...) {
    ReportFailure(14);
  }
}

void CTabControl::MoveTabUp(int i) {
  try {
    if (i == GetTabCount() || i - 1 >= GetTabCount()) return;
    // The first tab cannot go up, and asking for it brings the error message; an index past the
    // end is ignored by the line above.
    if (i <= 0) throw std::out_of_range("no tab before the first");
    // Moving tab i up is the same swap as moving the tab before it down.
    MoveTabDown(i - 1);
  } catch (...) {
    ReportFailure(15);
  }
}

void CTabControl::RelabelTab(int i) {
  try {
    if (i < 0 || i >= GetTabCount()) throw std::out_of_range("tab index");
    if (!m_pStrip) return;
    // The label is changed by taking the strip item out and putting it back at its index; the page
    // and its frame are not touched.
    m_pStrip->DeleteItem(i);
    m_pStrip->InsertItem(i, m_tab.arrTabNames[i], m_prop.bStringTable_other);
  } catch (...) {
    ReportFailure(17);
  }
}

void CTabControl::RelabelAllTabs() {
  try {
    for (int i = 0; i < GetTabCount(); ++i) {
      if (!m_pStrip) break;
      m_pStrip->DeleteItem(i);
      m_pStrip->InsertItem(i, m_tab.arrTabNames[i], m_prop.bStringTable_other);
    }
  } catch (...) {
    ReportFailure(16);
  }
}

// --- painting and messages

void CTabControl::PaintPageArea(CWnd* area) {
  // BeginPaint and EndPaint stand outside the try, so the paint is closed even after a failure;
  // otherwise Windows would go on sending WM_PAINT. While the control is enabled nothing is drawn
  // between them.
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(area->GetSafeHwnd(), &ps);
  try {
    if (bDisabled) {
      CRect client;
      area->GetClientRect(&client);
      const COLORREF fill = m_tab.bDefaultDisabledFill == 1 ? ::GetSysColor(COLOR_BTNFACE) : m_tab.clrDisabledFill;
      HBRUSH brush = ::CreateSolidBrush(fill);
      ::FillRect(dc, &client, brush);
      ::DeleteObject(brush);
      CString text = m_tab.strDisabledMessage;
      if (m_prop.bStringTable_other) {
        CString entry;
        // A message that is not a number of 1 or more is shown as it is, since the lookup then
        // returns 0. A number without an entry shows "##".
        if (LookupStringTable(std::atoi(text.ToUtf8().c_str()), &entry)) text = entry;
      }
      HFONT font = ::CreateFontIndirectW(&m_font[0].lf);
      HGDIOBJ old = ::SelectObject(dc, font);
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, m_tab.bDefaultTabColours == 1 ? ::GetSysColor(COLOR_WINDOWTEXT) : m_tab.clrTextSelected);
      RECT r{client.left + 30, client.top + 30, client.right, client.bottom};
      ::DrawTextW(dc, text.GetString(), text.GetLength(), &r, 0);
      ::SelectObject(dc, old);
      ::DeleteObject(font);
    }
  } catch (...) {
    ReportFailure(49);
  }
  ::EndPaint(area->GetSafeHwnd(), &ps);
}

LRESULT CTabControlWindow::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT && m_pControl) {
    m_pControl->PaintPageArea(this);
    return 0;
  }
  // PaintPageArea fills the whole area of a disabled control, so erasing it first would only
  // flicker.
  if (message == WM_ERASEBKGND && m_pControl && m_pControl->bDisabled) return 1;
  return CWnd::WindowProc(message, wparam, lparam);
}

LRESULT CTabControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  tab_page_hooks& hooks = TabPageHooks();
  switch (message) {
    case WM_NCHITTEST:
      // A plain static lets the mouse through to what lies beneath; the
      // strip and the pages are this window's children and must get it.
      return HTCLIENT;
    case WM_LBUTTONDOWN:
      // Presses reach the strip and the pages, never the control itself.
      return 0;
    case WM_LBUTTONDBLCLK:
      try {
        // What lies under a transparent control belongs to the parent, so the parent has to paint
        // too; otherwise it is enough to repaint this window.
        if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) {
          RedrawParentArea(nullptr);
        } else {
          Invalidate(TRUE);
          UpdateWindow();
        }
      } catch (...) {
        ReportFailure(18);
      }
      break;
    case WM_SETFOCUS: {
      // The keys are the strip's when the user runs the screen: Tab
      // reaching the control lands there, and the arrows switch tabs.
      const LRESULT result = CControlText::WindowProc(message, wparam, lparam);
      if (!IsDesignMode() && m_pStrip && m_pStrip->GetSafeHwnd() && ::IsWindowVisible(m_pStrip->GetSafeHwnd()))
        m_pStrip->SetFocus();
      return result;
    }
    case WM_NOTIFY: {
      auto* block = reinterpret_cast<TABSTRIP_NOTIFY*>(lparam);
      // Only messages from the strip are dealt with here; notifications from other windows go on
      // to the base.
      if (m_pStrip && block && block->hdr.hwndFrom == m_pStrip->GetSafeHwnd()) {
        try {
          if (int(block->hdr.code) == CTCN_SELCHANGE) OnTabSelChange();
        } catch (...) {
          ReportFailure(41);
        }
        return 0;
      }
      break;
    }
    case WM_SIZE: {
      const LRESULT result = CControlText::WindowProc(message, wparam, lparam);
      try {
        SizePageFrames();
        // This moves the control to nWidth x nHeight again. It does not go round in circles,
        // because a window moved without a change of size gets no further WM_SIZE.
        ApplyStripStyles();
      } catch (...) {
        ReportFailure(7);
      }
      return result;
    }
    case WM_DESTROY:
      try {
        // A parent gets WM_DESTROY before its children do, so the page frames and their documents
        // are still alive here.
        for (int i = 0; i < int(m_pageFrames.size()); ++i) {
          CWnd* frame = m_pageFrames[size_t(i)];
          if (!frame) continue;
          CControlDocument* page = GetPage(i);
          // Comes before the copy is taken, while the page is still the frame's live document.
          if (hooks.prompt_save && page) hooks.prompt_save(page);
          // The control keeps its pages when its window goes (it may be
          // made again, or the screen saved): the frame's document goes
          // with the frame, so its contents are kept in a copy.
          CControlDocument* kept = page && hooks.clone_page ? hooks.clone_page(page) : nullptr;
          // Replaces the pointer before the frame is destroyed, as the frame's document would
          // leave it dangling.
          if (i < m_tab.arrPages.GetSize()) m_tab.arrPages[i] = kept;
          if (hooks.destroy_frame) hooks.destroy_frame(frame);
        }
      } catch (...) {
        ReportFailure(42);
      }
      // The entries in arrPages are now copies that belong to the control, so DeleteStoredPages
      // has to free them.
      m_bPagesHeld = true;
      // CreatePages appends to this list, so it must be empty when the window is made again, or
      // the indexes would no longer match the tabs.
      m_pageFrames.clear();
      // A window made again makes its strip and page area again.
      delete m_pStrip;
      // A null strip is what the other methods test for to see that there is no window, and what
      // lets CreateHostedControl run again.
      m_pStrip = nullptr;
      delete m_pPageWindow;
      m_pPageWindow = nullptr;
      break;
    default:
      break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

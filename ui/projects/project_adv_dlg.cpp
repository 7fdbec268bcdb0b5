// The advanced project properties (see project_adv_dlg.h).
#include "ui/projects/project_adv_dlg.h"

#include <algorithm>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "ui/core/command_proc.h"
#include "ui/projects/screen_size_page.h"
#include "ui/projects/tooltip_settings_dlg.h"
#include "ui/projects/tornado_settings_dlg.h"

namespace {

// Runs the tabbed dialog of the advanced project properties and two of its pages. The tab dialog
// creates all its pages at the start as children of the tab control, sizes everything to the
// largest and then only shows and hides them. The pages hold no copy of the project: they read it
// through query when they start and write through it when a control changes. The website field is
// also committed when the dialog closes, because its usual trigger is the loss of focus.
int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }

}  // namespace

BOOL CProjectAdvancedProperties::OnInitDialog() {
  CDialog::OnInitDialog();
  CString website;
  query(60, &website);
  SetDlgItemText(IDC_WEBSITE, website.GetString());
  return TRUE;
}

void CProjectAdvancedProperties::Commit() {
  // Without a window there is no field to read, and the empty text would be written over the
  // stored website.
  if (!m_hWnd) return;
  CString website, stored;
  if (CWnd* edit = GetDlgItem(IDC_WEBSITE)) edit->GetWindowText(website);
  // Leaving the field and then pressing "Dismiss" calls this twice; the second call finds the text
  // already stored and writes nothing. When the query does not answer 1, the text is written
  // without comparing.
  if (query(60, &stored) == 1 && stored == website) return;
  query(59, const_cast<char16_t*>(website.GetString()));
}

void CProjectAdvancedProperties::OnOK() {
  Commit();
  EndDialog(IDOK);
}

BOOL CProjectAdvancedProperties::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == IDC_WEBSITE && HIWORD(wparam) == EN_KILLFOCUS) {
    Commit();
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

BOOL CPropProjAdvFlexitune::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckDlgButton(m_hWnd, IDC_SIMULATE, query(67) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CPropProjAdvFlexitune::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == IDC_SIMULATE && HIWORD(wparam) == BN_CLICKED) {
    // The pointer argument carries the value itself, 1 or 0, and not an address.
    query(68, reinterpret_cast<void*>(intptr_t(::IsDlgButtonChecked(m_hWnd, IDC_SIMULATE) == BST_CHECKED)));
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

CProjectAdvPropTabDlg::CProjectAdvPropTabDlg(CWnd* parent) : CDialog(IDD, parent) {}

CProjectAdvPropTabDlg::~CProjectAdvPropTabDlg() {
  for (CDialog*& page : m_pages) {
    // The window goes before its object, since its messages are handled by that object. Pages
    // whose windows have already gone with the dialog are only deleted.
    if (page && page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
    page = nullptr;
  }
}

BOOL CProjectAdvPropTabDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_tabs.SubclassDlgItem(IDC_TABS, this)) return TRUE;
  static const char16_t* const captions[PAGES] = {u"Website", u"Flexitune behaviour", u"Screen Size",
                                                   u"Trevik Sensitivity Tornado", u"Tooltips"};
  // The tab number is also the index into m_pages, so the captions and the pages below must keep
  // the same order.
  for (int i = 0; i < PAGES; ++i) m_tabs.InsertItem(i, captions[i]);
  m_tabs.SetCurSel(0);
  auto* website = new CProjectAdvancedProperties;
  website->Create(&m_tabs);
  m_pages[0] = website;
  auto* flexitune = new CPropProjAdvFlexitune;
  flexitune->Create(&m_tabs);
  m_pages[1] = flexitune;
  auto* size = new CProjAdvScreenSize;
  size->Create(&m_tabs);
  m_pages[2] = size;
  auto* tornado = new CDlgTrvInfoSensTornado;
  tornado->Create(&m_tabs);
  m_pages[3] = tornado;
  auto* tooltips = new CDlgToolTipSettings;
  tooltips->Create(&m_tabs);
  m_pages[4] = tooltips;
  FitPages();
  ShowPage(0);
  return TRUE;
}

void CProjectAdvPropTabDlg::FitPages() {
  // The tab strip's display area takes the size of the largest page, in the
  // dialog's font; the Dismiss button and the dialog grow with the strip.
  CSize need(0, 0);
  for (CDialog* page : m_pages) {
    if (!page || !page->GetSafeHwnd()) continue;
    CRect r;
    page->GetWindowRect(&r);
    need.cx = std::max(need.cx, LONG(r.Width()));
    need.cy = std::max(need.cy, LONG(r.Height()));
  }
  CRect strip;
  m_tabs.GetWindowRect(&strip);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&strip), 2);
  CRect wanted(0, 0, need.cx, need.cy);
  // TRUE turns a display area into the strip size that surrounds it. If a 400 by 300 page needs
  // 408 by 330 and the strip is 380 by 310, the growth is 28 and 20. A strip that is large enough
  // already is never shrunk.
  m_tabs.AdjustRect(TRUE, &wanted);
  const int grow_x = std::max(0, wanted.Width() - strip.Width());
  const int grow_y = std::max(0, wanted.Height() - strip.Height());
  if (grow_x || grow_y) {
    m_tabs.MoveWindow(strip.left, strip.top, strip.Width() + grow_x, strip.Height() + grow_y, FALSE);
    if (CWnd* dismiss = GetDlgItem(IDC_DISMISS)) {
      CRect r;
      dismiss->GetWindowRect(&r);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      // The button moves by the same amount as the strip and the frame grow, which keeps its
      // distance from the lower right corner.
      r.OffsetRect(grow_x, grow_y);
      dismiss->MoveWindow(&r, FALSE);
    }
    CRect frame;
    GetWindowRect(&frame);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.Width() + grow_x, frame.Height() + grow_y,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CRect display;
  m_tabs.GetClientRect(&display);
  // FALSE goes the other way, from the strip's client area to the space below the tabs. The pages
  // are children of the strip, so these coordinates fit them without mapping.
  m_tabs.AdjustRect(FALSE, &display);
  for (CDialog* page : m_pages)
    if (page && page->GetSafeHwnd()) page->MoveWindow(&display, FALSE);
}

void CProjectAdvPropTabDlg::ShowPage(int index) {
  for (CDialog* page : m_pages)
    if (page && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
  if (CDialog* page = Page(index); page && page->GetSafeHwnd()) page->ShowWindow(SW_SHOW);
}

BOOL CProjectAdvPropTabDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const bool dismissed = LOWORD(wparam) == IDC_DISMISS && HIWORD(wparam) == BN_CLICKED;
  // Esc and the caption's close button leave as "Dismiss" does.
  if (dismissed || LOWORD(wparam) == IDCANCEL) {
    // Esc can close the dialog while the cursor is still in the field, so the text is taken here,
    // before the windows go. The cast gives null when the page was never made.
    if (auto* website = dynamic_cast<CProjectAdvancedProperties*>(m_pages[0])) website->Commit();
  }
  if (dismissed) {
    EndDialog(IDOK);
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

BOOL CProjectAdvPropTabDlg::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lparam);
  if (header && header->idFrom == UINT_PTR(IDC_TABS) && header->code == TCN_SELCHANGE) {
    // TCN_SELCHANGE arrives after the selection has changed, so GetCurSel already names the new
    // tab.
    ShowPage(m_tabs.GetCurSel());
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

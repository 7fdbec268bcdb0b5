// The advanced project properties (see project_adv_dlg.h).
#include "ui/projects/project_adv_dlg.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "ui/core/command_proc.h"
#include "ui/projects/screen_size_page.h"
#include "ui/projects/tooltip_settings_dlg.h"
#include "ui/projects/tornado_settings_dlg.h"

namespace {

int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }

}  // namespace

BOOL CProjectAdvancedProperties::OnInitDialog() {
  CDialog::OnInitDialog();
  CString website;
  query(60, &website);
  SetDlgItemText(IDC_WEBSITE, website.GetString());
  return TRUE;
}

void CProjectAdvancedProperties::OnOK() {
  CString website;
  if (CWnd* edit = GetDlgItem(IDC_WEBSITE)) edit->GetWindowText(website);
  EndDialog(IDOK);
  query(59, const_cast<char16_t*>(website.GetString()));
}

BOOL CPropProjAdvFlexitune::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckDlgButton(m_hWnd, IDC_SIMULATE, query(67) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CPropProjAdvFlexitune::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == IDC_SIMULATE && HIWORD(wparam) == BN_CLICKED) {
    query(68, reinterpret_cast<void*>(intptr_t(::IsDlgButtonChecked(m_hWnd, IDC_SIMULATE) == BST_CHECKED)));
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

CProjectAdvPropTabDlg::CProjectAdvPropTabDlg(CWnd* parent) : CDialog(IDD, parent) {}

CProjectAdvPropTabDlg::~CProjectAdvPropTabDlg() {
  for (CDialog*& page : m_pages) {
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
  CRect client, item;
  m_tabs.GetClientRect(&client);
  m_tabs.GetItemRect(0, &item);
  for (CDialog* page : m_pages)
    if (page && page->GetSafeHwnd())
      page->MoveWindow(item.left, item.bottom + 1, client.right - item.left - 1, client.bottom - item.bottom - 2);
  ShowPage(0);
  return TRUE;
}

void CProjectAdvPropTabDlg::ShowPage(int index) {
  for (CDialog* page : m_pages)
    if (page && page->GetSafeHwnd()) page->ShowWindow(SW_HIDE);
  if (CDialog* page = Page(index); page && page->GetSafeHwnd()) page->ShowWindow(SW_SHOW);
}

BOOL CProjectAdvPropTabDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == IDC_DISMISS && HIWORD(wparam) == BN_CLICKED) {
    EndDialog(IDOK);
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

BOOL CProjectAdvPropTabDlg::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lparam);
  if (header && header->idFrom == UINT_PTR(IDC_TABS) && header->code == TCN_SELCHANGE) {
    ShowPage(m_tabs.GetCurSel());
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

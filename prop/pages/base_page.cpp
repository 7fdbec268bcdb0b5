/*
 * Gives property pages and command dialogs their common behaviour: filling controls from a record,
 * passing control notifications to a page's handler and stopping exceptions at the window
 * procedure. Activation or a WM_PROP_RELOAD message leads to Reload, which raises a loading count
 * around LoadFromRecord; OnCommand checks that count so that filling a control is not taken for a
 * user's edit. The list page adds picture buttons with tooltips, and the tab page adds renaming
 * inside its list box.
 */
#include "prop/pages/base_page.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/tab_control.h"
#include "prop/app/prop_app.h"
#include "prop/pages/page_services.h"
#include "prop/sheet/prop_sheet.h"
#include "prop/widgets/icon_button.h"
#include "prop/widgets/image_strip.h"
#include "prop/widgets/list_box_edit.h"

// ---- CBasePage ----------------------------------------------------------------

CBasePage::CBasePage(UINT template_id) : CPropertyPage(template_id) {}

int CBasePage::OnAddedToSheet(int) { return 1; }

// The tab control belongs to the sheet, so it is asked for by message. Returns 0 when there is no
// sheet window or tab control; 1 means the caption was sent, not that the index existed.
int CBasePage::SetTabCaption(int index, const CString& caption) {
  CPropSheet* sheet = GetPropSheet();
  HWND tab = sheet && sheet->GetSafeHwnd()
                 ? reinterpret_cast<HWND>(::SendMessageW(sheet->GetSafeHwnd(), PSM_GETTABCONTROL, 0, 0))
                 : nullptr;
  if (!tab) return 0;
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  CString text = caption;
  item.pszText = text.GetBuffer();
  ::SendMessageW(tab, TCM_SETITEMW, WPARAM(index), LPARAM(&item));
  text.ReleaseBuffer();
  return 1;
}

int CBasePage::GetSheetIndex() {
  CPropSheet* sheet = GetPropSheet();
  if (!sheet) return 0;
  return sheet->GetPageIndex(this);
}

// Fills the controls before the base class handles activation, so changes made to the record
// elsewhere show when the page comes back.
BOOL CBasePage::OnSetActive() {
  Reload();
  return CPropertyPage::OnSetActive();
}

// A count rather than a flag, so a nested reload does not end the loading state of the outer one.
// The exception is swallowed here so that the decrement is reached; controls set before it keep
// their new values.
void CBasePage::Reload() {
  ++m_nLoading;
  try {
    LoadFromRecord();
  } catch (...) {
  }
  --m_nLoading;
}

// Notifications from controls carry a window handle in lparam; menu and accelerator commands do
// not, and go straight to the base class. A handler that returns FALSE also passes the message on
// to the base class.
BOOL CBasePage::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) == EN_KILLFOCUS && lparam && !Loading()) {
    // Handling a field can itself move the focus, for instance by opening a message box, and so
    // send another EN_KILLFOCUS. That nested one is dropped here.
    if (m_bTakingField) return TRUE;
    struct taking {
      // Clears the flag on return and on an exception alike. WindowProc catches exceptions and the
      // page lives on, so a flag left set would block later field edits.
      bool& flag;
      ~taking() { flag = false; }
    } guard{m_bTakingField = true};
    if (OnControlCommand(LOWORD(wparam), EN_KILLFOCUS, reinterpret_cast<HWND>(lparam))) return TRUE;
  } else if (lparam && !Loading() &&
             OnControlCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam))) {
    return TRUE;
  }
  // Notifications caused by loading stop here, so the base class does not see them either.
  if (lparam && Loading()) return TRUE;
  return CPropertyPage::OnCommand(wparam, lparam);
}

LRESULT CBasePage::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Pages run inside the host's loop: the editor's own resources are the
  // ones their handlers load.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // An exception from a handler ends here with result 0 instead of passing through the system's
  // message dispatch.
  try {
    if (message == WM_PROP_RELOAD) {
      Reload();
      return 0;
    }
    return CPropertyPage::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

CString CBasePage::ItemText(int id) const {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
  if (!item) return CString();
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  ::GetWindowTextW(item, text.GetBuffer(length + 1), length + 1);
  text.ReleaseBuffer();
  return text;
}

void CBasePage::SetItemText(int id, const CString& text) {
  if (HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::SetWindowTextW(item, text);
}

// Returns the raw button state, so a three-state box can give 2 for indeterminate, while SetCheck
// sets only checked or unchecked.
int CBasePage::IsChecked(int id) const {
  return m_hWnd ? int(::IsDlgButtonChecked(m_hWnd, id)) : 0;
}

void CBasePage::SetCheck(int id, int check) {
  if (m_hWnd) ::CheckDlgButton(m_hWnd, id, check ? BST_CHECKED : BST_UNCHECKED);
}

void CBasePage::EnableItem(int id, BOOL enable) {
  if (HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr) ::EnableWindow(item, enable);
}

// Reads leading digits only: "12abc" gives 12, and text without a number, or a missing control,
// gives 0.
int CBasePage::ItemInt(int id) const {
  const std::string text = ItemText(id).ToUtf8();
  return int(std::strtol(text.c_str(), nullptr, 10));
}

void CBasePage::SetItemInt(int id, int value) {
  CString text;
  text.Format(u"%d", value);
  SetItemText(id, text);
}

// The wrapper from FromHandle may be temporary, so use the pointer at once rather than keep it.
CComboBox* CBasePage::Combo(int id) {
  HWND item = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
  return item ? static_cast<CComboBox*>(CWnd::FromHandle(item)) : nullptr;
}

// ---- CBaseListPage ------------------------------------------------------------

namespace {

// The four list buttons in picture order, with their tooltip strings.
struct list_button {
  int id;
  UINT tip;
};
constexpr list_button list_buttons[4] = {{1187, 61004}, {1186, 61005}, {1188, 61006}, {1189, 61007}};

// One image list serves every list page; the first page to open fills it.
CImageList& list_images() {
  static CImageList images;
  return images;
}

}  // namespace

CBaseListPage::CBaseListPage(UINT template_id) : CBasePage(template_id) {}

CBaseListPage::~CBaseListPage() {
  for (CIconButton*& b : m_pButtons) {
    delete b;
    b = nullptr;
  }
}

// Type -1 means that no command is chosen.
COMMAND CBaseListPage::GetCurrentCommand() {
  COMMAND c;
  c.nSubType = 0;
  c.Type = -1;
  return c;
}

BOOL CBaseListPage::OnInitDialog() {
  CBasePage::OnInitDialog();
  CImageList& images = list_images();
  if (!images.GetSafeHandle()) LoadImageStrip(130, 14, RGB(255, 255, 255), 4, &images);
  for (int i = 0; i < 4; ++i) {
    HWND item = ::GetDlgItem(m_hWnd, list_buttons[i].id);
    // A template may leave out some of the four buttons.
    if (!item) continue;
    // An existing button object is reused if the page's window is created again; the destructor
    // frees it.
    if (!m_pButtons[i]) m_pButtons[i] = new CIconButton;
    m_pButtons[i]->SubclassWindow(item);
    m_pButtons[i]->SetIcon(images.ExtractIcon(i), 14, 12);
  }
  return TRUE;
}

BOOL CBaseListPage::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (header && header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lparam);
    // With this flag idFrom holds the tool's window handle rather than its id, so the id has to be
    // looked up.
    if (info->uFlags & TTF_IDISHWND) {
      const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom));
      for (const list_button& b : list_buttons)
        if (b.id == id) {
          // Static because the tooltip reads the text through the pointer after this handler has
          // returned.
          static CString tip;
          tip = PropString(b.tip);
          info->lpszText = tip.GetBuffer();
          tip.ReleaseBuffer();
          *result = 0;
          return TRUE;
        }
    }
  }
  return CBasePage::OnNotify(wparam, lparam, result);
}

// ---- CBaseTabControl ----------------------------------------------------------

CBaseTabControl::CBaseTabControl(UINT template_id) : CBaseListPage(template_id) {}

COMMAND CBaseTabControl::GetCurrentCommand() { return CBaseListPage::GetCurrentCommand(); }

BOOL CBaseTabControl::OnInitDialog() {
  CBaseListPage::OnInitDialog();
  m_nSelected = -1;
  // Taller rows leave room for the rename box: a row of 13 pixels becomes 22, and EditName takes 2
  // off the top and bottom, leaving 18.
  if (HWND list = ::GetDlgItem(m_hWnd, 1266)) {
    const LRESULT height = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, height + 9);
  }
  return TRUE;
}

BOOL CBaseTabControl::OnControlCommand(int id, int code, HWND control) {
  if (id != 1266) return FALSE;
  if (code == LBN_SELCHANGE) {
    m_nSelected = int(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    return TRUE;
  }
  if (code == LBN_DBLCLK) {
    // With no row selected LB_GETCURSEL gives -1, which EditName ignores.
    EditName(int(::SendMessageW(control, LB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  return FALSE;
}

// Lays an edit box over the row and fills it with the row's text. The row rectangle is in the
// list's client coordinates, which is why the list is the parent of the box.
void CBaseTabControl::EditName(int index) {
  HWND list = ::GetDlgItem(m_hWnd, 1266);
  if (!list || index < 0) return;
  RECT r{};
  ::SendMessageW(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
  ::InflateRect(&r, -2, -2);
  const int length = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
  CString text;
  ::SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.GetBuffer(length + 1)));
  text.ReleaseBuffer();
  auto* edit = new CListBoxEdit(GetCurrentCommand(), 1);
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, CWnd::FromHandle(list), 1)) return;
  edit->SetWindowText(text);
  edit->SetFocus();
  // The limit applies to typing only; a longer text already set above stays whole.
  edit->SetLimitText(256);
}

// ---- CBaseCmdDlg --------------------------------------------------------------

CBaseCmdDlg::CBaseCmdDlg(UINT template_id, CWnd* parent) : CDialog(template_id, parent) {}

BOOL CBaseCmdDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CPropSheet* sheet = GetPropSheet();
  // Centres over the property sheet, whatever parent was passed; without a sheet window the dialog
  // stays where CDialog put it.
  if (sheet && sheet->GetSafeHwnd()) CenterWindow(sheet);
  return TRUE;
}

INT_PTR CBaseCmdDlg::DoModal() {
  // The dialog template is loaded before any message reaches WindowProc, so the module's resources
  // have to be selected here as well.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

LRESULT CBaseCmdDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

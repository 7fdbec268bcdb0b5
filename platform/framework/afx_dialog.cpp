// CDialog: modal and modeless dialogs from templates, the dialog procedure,
// centring after the initialisation, and command routing to the owner and
// the application.
#include "platform/framework/afx_dialog.h"

#include <algorithm>

#include "platform/dialogs/dialog_manager.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_winapp.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/error.h"
#include "platform/win32/icons.h"
#include "platform/win32/metrics.h"
#include "platform/window/create_hook.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_HELPHITTEST, &CDialog::OnHelpHitTest)
END_MESSAGE_MAP()

void afx_hook_created_window(HWND hwnd, void* data);

namespace {

int template_number(const char16_t* name) {
  return name && IS_INTRESOURCE(name) ? int(reinterpret_cast<uintptr_t>(name)) : 0;
}

// Restores the creation hook it replaced, whether or not the dialog window
// took it (a bad template never makes one).
class creation_hook {
 public:
  explicit creation_hook(CWnd* wnd) : previous_(plat_set_create_hook({&afx_hook_created_window, wnd})) {}
  ~creation_hook() { plat_set_create_hook(previous_); }
  creation_hook(const creation_hook&) = delete;
  creation_hook& operator=(const creation_hook&) = delete;

 private:
  plat_create_hook_entry previous_;
};

}  // namespace

CDialog::CDialog(UINT template_id, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(template_id)), m_nIDHelp(template_id), m_pParentWnd(parent) {}

CDialog::CDialog(const char16_t* template_name, CWnd* parent) : m_pParentWnd(parent) {
  if (template_name && !IS_INTRESOURCE(template_name)) {
    m_strTemplateName = template_name;
    m_lpszTemplateName = m_strTemplateName;
  } else {
    m_lpszTemplateName = template_name;
    m_nIDHelp = UINT(template_number(template_name));
  }
}

CDialog::~CDialog() {
  // A modeless dialog whose object goes first takes its window with it.
  if (m_hWnd && ::IsWindow(m_hWnd) && FromHandlePermanent(m_hWnd) == this) {
    HWND hwnd = m_hWnd;
    UnsubclassWindow();
    ::DestroyWindow(hwnd);
  }
}

bool CDialog::find_template(const char16_t* name, HINSTANCE* instance, plat_resource_bytes* bytes) const {
  *instance = AfxGetResourceHandle();
  *bytes = name ? plat_resource_find(*instance, MAKEINTRESOURCEW(PLAT_RT_DIALOG), name) : nullptr;
  if (!*bytes && name) {
    // A library's dialog opened while another module's state is current (a
    // message from the host's window to one of the library's controls, a
    // command routed from the host's frame to the library's view) reads the
    // library's own table: the module that holds the dialog's class.
    HMODULE own = plat_module_of_address(*reinterpret_cast<const void* const*>(this));
    if (own && own != *instance) {
      *bytes = plat_resource_find(own, MAKEINTRESOURCEW(PLAT_RT_DIALOG), name);
      if (*bytes) *instance = own;
    }
  }
  if (!*bytes) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return *bytes != nullptr;
}

HWND CDialog::owner_window() const {
  // The given parent, else the application's main window, else whatever is
  // active; always its top-level window.
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    owner = main && main != this ? main->m_hWnd : ::GetActiveWindow();
  }
  if (owner == m_hWnd && m_hWnd) owner = nullptr;
  return owner && ::IsWindow(owner) ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HINSTANCE instance = nullptr;
  plat_resource_bytes bytes;
  if (!find_template(m_lpszTemplateName, &instance, &bytes)) return -1;
  m_hTemplateModule = instance;
  plat_dialog_run_as as;
  as.template_id = template_number(m_lpszTemplateName);
  as.pretranslate = [this](MSG& msg) { return m_hWnd && CWnd::WalkPreTranslateTree(m_hWnd, &msg); };
  m_bModal = TRUE;
  INT_PTR result;
  {
    creation_hook hook(this);
    result = plat_dialog_box_indirect_as(as, instance, bytes->data(), bytes->size(), owner_window(), &AfxDlgProc, 0);
  }
  m_bModal = FALSE;
  // The window is gone (its WM_NCDESTROY detached the object), unless it
  // never became this object's.
  if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
  return result;
}

BOOL CDialog::Create(const char16_t* template_name, CWnd* parent) {
  if (m_hWnd) return FALSE;
  if (template_name && !IS_INTRESOURCE(template_name)) {
    m_strTemplateName = template_name;
    m_lpszTemplateName = m_strTemplateName;
  } else {
    m_lpszTemplateName = template_name;
    if (!m_nIDHelp) m_nIDHelp = UINT(template_number(template_name));
  }
  if (parent) m_pParentWnd = parent;
  HINSTANCE instance = nullptr;
  plat_resource_bytes bytes;
  if (!find_template(m_lpszTemplateName, &instance, &bytes)) return FALSE;
  m_hTemplateModule = instance;
  HWND dialog;
  {
    creation_hook hook(this);
    // The window given: a child dialog (a page, a pane) lies inside it, and
    // the dialog manager makes a pop-up one owned by its top-level window.
    HWND parent_or_owner = nullptr;
    if (m_pParentWnd) parent_or_owner = ::IsWindow(m_pParentWnd->m_hWnd) ? m_pParentWnd->m_hWnd : owner_window();
    dialog = plat_create_dialog_indirect(instance, bytes->data(), bytes->size(), parent_or_owner, &AfxDlgProc, 0,
                                         template_number(m_lpszTemplateName));
  }
  if (!dialog) {
    if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  return m_hWnd == dialog;
}

BOOL CDialog::CreateIndirect(const void* tmpl, size_t size, HWND parent) {
  if (m_hWnd) return FALSE;
  HWND dialog;
  {
    creation_hook hook(this);
    dialog = plat_create_dialog_indirect(AfxGetResourceHandle(), tmpl, size, parent, &AfxDlgProc, 0, 0);
  }
  if (!dialog) {
    if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  return m_hWnd == dialog;
}

INT_PTR CDialog::DoModalIndirect(const void* tmpl, size_t size, const char* kind, HWND owner) {
  if (m_hWnd) return -1;
  plat_dialog_run_as as;
  as.kind = kind;
  as.pretranslate = [this](MSG& msg) { return m_hWnd && CWnd::WalkPreTranslateTree(m_hWnd, &msg); };
  m_bModal = TRUE;
  INT_PTR result;
  {
    creation_hook hook(this);
    result = plat_dialog_box_indirect_as(as, AfxGetResourceHandle(), tmpl, size, owner, &AfxDlgProc, 0);
  }
  m_bModal = FALSE;
  if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
  return result;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) { return Create(MAKEINTRESOURCEW(template_id), parent); }

BOOL CDialog::OnInitDialog() {
  // The help button is shown only when someone answers ID_HELP.
  if (HWND help = ::GetDlgItem(m_hWnd, int(ID_HELP))) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    ::ShowWindow(help, OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, &info) ? SW_SHOW : SW_HIDE);
  }
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, WPARAM(control->m_hWnd), 1);
}
void CDialog::SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return DWORD(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // The dialog's keys (Tab, Enter, Esc, mnemonics) for its own windows.
  if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  const bool command_id = (nID & 0x8000) && nID < 0xF000;
  if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || !command_id) return FALSE;
  HWND owner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
  if (!owner && m_hWnd && (GetStyle() & WS_CHILD)) owner = ::GetParent(m_hWnd);
  if (CWnd* target = owner ? FromHandlePermanent(owner) : nullptr)
    if (target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_INITDIALOG) return CWnd::WindowProc(message, wparam, lparam);
  RECT before{};
  ::GetWindowRect(m_hWnd, &before);
  const bool child = (GetStyle() & WS_CHILD) != 0;
  const LRESULT result = CWnd::WindowProc(message, wparam, lparam);
  // A dialog that placed itself (moved, sized, maximised) keeps its place;
  // any other top-level dialog is centred on its owner.
  RECT after{};
  if (!child && m_hWnd && ::IsWindow(m_hWnd) && !::IsZoomed(m_hWnd) && !::IsIconic(m_hWnd) &&
      ::GetWindowRect(m_hWnd, &after) && after.left == before.left && after.top == before.top &&
      after.right == before.right && after.bottom == before.bottom)
    CenterWindow();
  return result;
}

INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
  if (!dialog) return TRUE;
  // The template's combo and list box entries come before the dialog's own
  // initialisation, which may select among them.
  if (!dialog->ExecuteDlgInit(dialog->m_lpszTemplateName)) {
    dialog->EndDialog(-1);
    return FALSE;
  }
  return dialog->OnInitDialog();
}

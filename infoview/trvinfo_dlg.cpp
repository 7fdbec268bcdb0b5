/*
 * Runs the dialog that hosts a library's embedded object in a child window. OnInitDialog maximises
 * the dialog before it binds the library, so the object is created at the full size; later sizes
 * reach the child and the library through OnSize. Closing and destruction both end in
 * release_library, which nulls what it frees and so can run twice.
 */
#include "infoview/trvinfo_dlg.h"

#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/loader.h"
#include "platform/win32/metrics.h"

BEGIN_MESSAGE_MAP(CTrvInfoExeDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CTrvInfoExeDlg::CTrvInfoExeDlg(CWnd* parent) : CDialog(IDD_TRVINFOEXE_DIALOG, parent) {
  m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CTrvInfoExeDlg::~CTrvInfoExeDlg() { release_library(); }

// The child window goes first: the object inside it may run window code from the library, which
// must still be loaded while the windows are destroyed.
void CTrvInfoExeDlg::release_library() {
  if (m_pChild) {
    m_pChild->DestroyWindow();
    delete m_pChild;
    m_pChild = nullptr;
  }
  if (m_hLibrary) FreeLibrary(m_hLibrary);
  m_hLibrary = nullptr;
  m_entries = {};
}

void CTrvInfoExeDlg::bind_library() {
  AfxEnableControlContainer();
  // Only from the program's own folder: a library of the same name found
  // through a search path could be anyone's.
  m_hLibrary = LoadLibraryExW(m_strLibraryName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (m_hLibrary) {
    external_link_bind(m_hLibrary, &m_entries);
    // Releasing also empties m_entries, so the host window below is still made but no entry is
    // called.
    if (!external_link_complete(m_entries)) release_library();
  }
  CRect client;
  GetClientRect(&client);
  m_pChild = new CWnd;
  if (!m_pChild->Create(nullptr, u"DllWnd", WS_CHILD | WS_VISIBLE, client, this, 1)) {
    delete m_pChild;
    m_pChild = nullptr;
    return;
  }
  if (m_entries.CreateEmbeddedObject) m_entries.CreateEmbeddedObject(m_pChild->m_hWnd, 0);
}

BOOL CTrvInfoExeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CMenu* menu = GetSystemMenu(FALSE)) {
    CString about;
    about.LoadString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  ShowWindow(SW_SHOWMAXIMIZED);
  bind_library();
  return TRUE;
}

void CTrvInfoExeDlg::OnSysCommand(UINT id, LPARAM lparam) {
  // The low four bits are masked off before comparing: 0x0013 becomes 0x0010, which is
  // IDM_ABOUTBOX.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(id, lparam);
}

void CTrvInfoExeDlg::OnPaint() {
  // While minimised the dialog shows its icon in the middle.
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
  CRect r;
  GetClientRect(&r);
  // Adding 1 rounds an odd gap up: width 37 with a 32 pixel icon gives (37 - 32 + 1) / 2 = 3.
  dc.DrawIcon((r.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2, (r.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2,
              m_hIcon);
}

HCURSOR CTrvInfoExeDlg::OnQueryDragIcon() { return make_handle<HCURSOR>(handle_id(m_hIcon)); }

void CTrvInfoExeDlg::OnClose() {
  release_library();
  CDialog::OnClose();  // ends the dialog with IDCANCEL
}

void CTrvInfoExeDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Sizes also arrive while there is no child, as when OnInitDialog maximises the dialog before
  // bind_library.
  if (!m_pChild || !::IsWindow(m_pChild->m_hWnd)) return;
  CRect r;
  m_pChild->GetClientRect(&r);
  r.right = cx;
  r.bottom = cy;
  m_pChild->MoveWindow(&r, FALSE);
  if (m_entries.OnResizeEmbeddedObject) m_entries.OnResizeEmbeddedObject(cx, cy);
}

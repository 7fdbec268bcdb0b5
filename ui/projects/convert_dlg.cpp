// The progress window of publishing (see convert_dlg.h).
#include "ui/projects/convert_dlg.h"

#include "platform/win32/animate.h"
#include "platform/win32/controls.h"

// Shows a modeless window with a looping clip and an optional progress bar. The constructor only
// stores the title and the flag; Create makes the window, which runs OnInitDialog, and the caller
// then moves the bar through Progress().
CConvertDlg::CConvertDlg(const CString& title, int show_progress, CWnd* parent)
    : CDialog(IDD, parent), m_strTitle(title), m_bShowProgress(show_progress) {}

// The animation is a child window, so it is destroyed before the dialog that holds it.
CConvertDlg::~CConvertDlg() {
  if (m_pAnimation) {
    m_pAnimation->DestroyWindow();
    delete m_pAnimation;
  }
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CConvertDlg::Create() { return CDialog::Create(IDD, m_pParentWnd); }

BOOL CConvertDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowText(m_strTitle.GetString());
  m_pAnimation = new CWnd;
  const RECT at{10, 10, 10 + 32, 10 + 32};
  if (m_pAnimation->Create(ANIMATE_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT | ACS_AUTOPLAY, at, this,
                           IDC_ANIMATION)) {
    // The clip plays over and over while the work goes on.
    m_pAnimation->SendMessage(ACM_OPENW, 0, LPARAM(MAKEINTRESOURCEW(1023)));
    m_pAnimation->SendMessage(ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF));
  }
  // The bar is attached even when it is hidden, so callers can use Progress() whatever the flag
  // says.
  m_progress.SubclassDlgItem(IDC_PROGRESS, this);
  m_progress.SetStep(1);
  if (!m_bShowProgress) m_progress.ShowWindow(SW_HIDE);
  return TRUE;
}

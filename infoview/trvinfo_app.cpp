#include "infoview/trvinfo_app.h"

#include "infoview/trvinfo_dlg.h"

BEGIN_MESSAGE_MAP(CTrvInfoExeApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CTrvInfoExeApp::InitInstance() {
  CWinApp::InitInstance();
  AfxOleInit();
  AfxEnableControlContainer();
  SetRegistryKey(u"Local AppWizard-Generated Applications");
  CTrvInfoExeDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  // Done when the dialog closes: no message loop follows.
  return FALSE;
}

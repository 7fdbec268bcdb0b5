#include "ui/core/delvo_app.h"

CDelvoDllApp::CDelvoDllApp() : CWinApp(u"Delvo") {}

int CDelvoDllApp::DoMessageBox(const char16_t* prompt, UINT type, UINT help_id) {
  if (m_nAppType == 4 || m_nAppType == 8) return -1;
  return CWinApp::DoMessageBox(prompt, type, help_id);
}

CString DelvoVersionText(int app_type) {
  CString text;
  text.Format(u"Delvo Version %0.1f.%.2d", static_cast<double>(static_cast<float>(DELVO_VERSION_MAJOR) / 10.0f),
              DELVO_VERSION_MINOR);
  switch (app_type) {
    case 2: text += u" (DEV)"; break;
    case 11: text += u" (DEV NET)"; break;
    case 5:
    case 10:
    case 12: text += u" (RT)"; break;
    default: break;
  }
  text += u" (UNICODE)";
  return text;
}

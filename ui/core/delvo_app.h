#pragma once
// CDelvoDllApp: Delvo's application object. It keeps the application type
// the host declared (2 and 11 designers, 5, 10 and 12 runtime players, 3
// and 9 network plug-in hosts, 4 and 8 hosts without message boxes).
#include "platform/framework/afxwin.h"

class CDelvoDllApp : public CWinApp {
 public:
  CDelvoDllApp();
  int GetAppType() const { return m_nAppType; }
  void SetAppType(int type) { m_nAppType = type; }
  // Hosts of types 4 and 8 show no message boxes: every box answers -1.
  int DoMessageBox(const char16_t* prompt, UINT type, UINT help_id) override;

 private:
  int m_nAppType = 5;
};

// The version pair Delvo reports, and its text for a host type: "Delvo
// Version 5.1.468", the host's suffix (" (DEV)", " (DEV NET)" or " (RT)"),
// then " (UNICODE)".
constexpr int DELVO_VERSION_MAJOR = 51;
constexpr int DELVO_VERSION_MINOR = 468;
CString DelvoVersionText(int app_type);

#pragma once
// TrvInfo's application: runs the main dialog modally and ends with it.
#include "platform/framework/afxwin.h"

class CTrvInfoExeApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  DECLARE_MESSAGE_MAP()
};

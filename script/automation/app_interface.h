#pragma once
// The two automation objects that scripts of other languages reach Delvo
// through: the application object (under "Application", "Delvo" and "Pelm")
// and the constants object (under "DelvoConstant", "PelmConstant" and
// "ApplicationConstant"). Each is one table of members (name, dispatch id,
// argument kinds, handler); the requests they send are those of the line
// language (host_requests.h), with their arguments as separate texts.
#include "platform/automation/dispatch_table.h"
#include "script/script_manager.h"

class CDelvoScriptFunctionManager;
class CWnd;

class CAppInterface : public plat_table_dispatch {
 public:
  CAppInterface(CScriptManager* manager, CDelvoScriptFunctionManager& table, script_callback_fn callback);
  ~CAppInterface() override;
  CAppInterface(const CAppInterface&) = delete;
  CAppInterface& operator=(const CAppInterface&) = delete;

  // The ten-argument callback with the last four arguments 0; -1 without one.
  intptr_t Callback(int type, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0);
  int Command(int code, intptr_t sub_code, void* data);

  CScriptManager* m_pManager;
  CDelvoScriptFunctionManager& m_table;
  script_callback_fn m_callback;
  CWnd* m_pPleaseWait = nullptr;  // owned; the notice shown, if any
};

class CAppConstants : public plat_table_dispatch {
 public:
  CAppConstants();
};

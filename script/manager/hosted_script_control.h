#pragma once
// The manager's engine for a script language on the platform's script
// control (JScript; no other language has an engine here).
#include <memory>

#include "script/manager/project_script_manager.h"

class CHostedScriptControl : public CScriptControl {
 public:
  explicit CHostedScriptControl(std::unique_ptr<plat_script_control> control) : m_control(std::move(control)) {}
  // An engine for `language`, or null when the platform has none for it.
  static std::unique_ptr<CScriptControl> Create(const CString& language);

  int AddObject(const CString& name, plat_dispatch* object) override;
  int AddCode(const CString& text) override;
  void SetTimeout(long ms) override { m_control->SetTimeout(ms); }
  std::vector<procedure> Procedures() override;
  int ExecuteStatement(const CString& call, bool want_value, plat_variant* value) override;
  CString Language() const override { return CString(m_control->Language()); }

 private:
  int outcome(bool ok);
  std::unique_ptr<plat_script_control> m_control;
};

/*
 * Passes the manager's engine calls on to the one platform script control it owns. Adding an
 * object, adding code and running a call all report through outcome, so `m_error` describes the
 * latest of these alone.
 */
#include "script/manager/hosted_script_control.h"

std::unique_ptr<CScriptControl> CHostedScriptControl::Create(const CString& language) {
  std::unique_ptr<plat_script_control> control = plat_script_control::Create(language.view());
  if (!control) return nullptr;
  return std::make_unique<CHostedScriptControl>(std::move(control));
}

int CHostedScriptControl::outcome(bool ok) {
  // A success clears the error of an earlier failure.
  m_error = ok ? plat_script_error{} : m_control->Error();
  return ok ? 1 : 0;
}

int CHostedScriptControl::AddObject(const CString& name, plat_dispatch* object) {
  return outcome(m_control->AddObject(name.view(), object, true));
}

int CHostedScriptControl::AddCode(const CString& text) { return outcome(m_control->AddCode(text.view())); }

std::vector<CScriptControl::procedure> CHostedScriptControl::Procedures() {
  std::vector<procedure> out;
  for (const plat_script_procedure& p : m_control->Procedures()) out.push_back({CString(p.name), p.arguments, p.has_value});
  return out;
}

int CHostedScriptControl::ExecuteStatement(const CString& call, bool want_value, plat_variant* value) {
  // Run as a statement, the call leaves `value` untouched; only Eval is given it.
  if (!want_value) return outcome(m_control->ExecuteStatement(call.view()));
  return outcome(m_control->Eval(call.view(), value));
}

// Built-ins for the spreadsheet link: the conversations of the function
// table's link, opened with the trigger 1.0, which a script cannot change.
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"
#include "script/dde/dde_excel_manager.h"

namespace builtin {

namespace {

CDDEExcelManager& link(builtin_call& c) { return c.fn.GetOwner()->ExcelLink(); }

float channel(builtin_call& c, const CStringArray& p) { return float(ScanInt(Resolved(c, p, 0)).value_or(0)); }

}  // namespace

int DdeConnect(builtin_call& c) {
  c.result = IntText(link(c).Connect(Resolved(c, Split(c.args), 0), 1.0f));
  return 1;
}

int DdeExecute(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const float ch = channel(c, p);
  c.result = IntText(link(c).Execute(ch, Resolved(c, p, 1), 1.0f));
  return 1;
}

int DdeGetValue(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const float ch = channel(c, p);
  CString value;
  link(c).GetValue(ch, Resolved(c, p, 1), &value);
  c.result = value;
  return 1;
}

int DdeTerminate(builtin_call& c) {
  c.result = IntText(link(c).Terminate(channel(c, Split(c.args)), 1.0f));
  return 1;
}

}  // namespace builtin

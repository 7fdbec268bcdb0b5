// Built-ins for the spreadsheet link. No spreadsheet program answers on this
// platform yet, so no conversation ever opens: a connection fails with -1,
// and every channel is one that is not open.
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

int DdeConnect(builtin_call& c) {
  Resolved(c, Split(c.args), 0);
  c.result = u"-1";
  return 1;
}

int DdeExecute(builtin_call& c) {
  const CStringArray p = Split(c.args);
  Resolved(c, p, 0);
  Resolved(c, p, 1);
  c.result = u"-1";
  return 1;
}

int DdeGetValue(builtin_call& c) {
  const CStringArray p = Split(c.args);
  Resolved(c, p, 0);
  Resolved(c, p, 1);
  c.result.Empty();
  return 1;
}

int DdeTerminate(builtin_call& c) {
  Resolved(c, Split(c.args), 0);
  c.result = u"-1";
  return 1;
}

}  // namespace builtin

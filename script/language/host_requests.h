#pragma once
// The requests to Delvo that the built-ins and the automation objects share:
// each takes its arguments as separate texts, resolves them in `scope` when
// one is given (a running function; null for the automation objects), builds
// the request record and sends it through the table's request function.
#include "platform/framework/afx.h"

class CDelvoScriptFunction;
class CDelvoScriptFunctionManager;

// What a property request answered: a text, a number, or nothing.
struct script_variant {
  enum kind_t { empty, text, number } kind = empty;
  CString string;
  double value = 0;
};

struct script_requests {
  CDelvoScriptFunctionManager& table;
  CDelvoScriptFunction* scope;  // null: arguments used as they stand

  int RefreshControls();
  int RefreshControl(const CStringArray& args);
  void OpenParentProject();
  void OpenSubProject(const CStringArray& args);
  int ReleaseRun(const CStringArray& args);
  int SetModelValue(const CString& name, float value);
  int LoadedRunCount();
  // Sub-codes of Delvo's file operation: 8 make folder, 2 delete file, 3
  // delete tree (one path); 1 copy, 9 move, 10 rename, 13 copy tree (two).
  int FileOperation(int sub_code, const CStringArray& args);
  int ControlExists(const CStringArray& args);
  script_variant GetControlProperty(const CStringArray& args);
  int SetControlProperty(const CStringArray& args);
  int SetStringVariable(const CStringArray& args);
  script_variant GetStringVariable(const CStringArray& args);
  // The values of a variable in a run, ",%f" each with the first comma
  // dropped; `ok` false on a wrong count.
  CString CSVLineData(const CStringArray& args, bool* ok);
  // A project text of query 104 with `sub_code` ("" when none).
  CString ProjectText(int sub_code);

 private:
  CString resolved(const CString& text);
};

// How a call reaches a built-in or another function of the project.
#include "script/builtins/builtin_support.h"

// Mode 1 takes name and arguments from the current "call " line, answering 0 if it is not one;
// other modes use the given texts. Built-ins are tried first, so one hides a project function of
// the same name.
int CDelvoScriptFunction::ScriptBuiltinDispatch(int mode, const CString& given_name, const CString& given_args,
                                                CString* result) {
  CString name, args;
  if (mode == 1) {
    if (!StartsNoCase(m_strCurrentLine, u"call ")) return 0;
    const int open = m_strCurrentLine.Find(u'(');
    // For "call Foo(1, 2)" open is 8, so Mid(5, 3) yields "Foo" and the arguments start as "(1,
    // 2)".
    name = open < 0 ? m_strCurrentLine.Mid(5) : m_strCurrentLine.Mid(5, open - 5);
    args = open < 0 ? CString() : m_strCurrentLine.Mid(open);
    StripOuterParentheses(args);
  } else {
    name = given_name;
    args = given_args;
  }
  name.Trim();

  const builtin_form form = mode == 1 ? BUILTIN_CALL : BUILTIN_FUNCTION;
  if (const builtin_row* row = FindBuiltin(form, name)) {
    CString scratch;
    CString& out = result ? *result : scratch;
    // builtin_call holds references, so this copy must outlive the handler, which sees the table's
    // spelling of the name.
    const CString canonical = row->name;
    builtin_call call{*this, canonical, args, out};
    const int answer = row->handler(call);
    if (form == BUILTIN_FUNCTION) return answer;
    if (row->ends != 0) {
      EndFunction();
      return row->ends;
    }
    NextLine();
    return 1;
  }

  // A function of the project: the resolved pieces go over as they are.
  CStringArray pieces;
  SplitArguments(args, pieces, 0);
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i) ResolveValue(pieces[i]);
  CString value;
  const int found = m_pOwner->RunFunctionWithArguments(name, pieces, value);
  if (mode == 1) {
    if (found) {
      NextLine();
      return 1;
    }
    // A "call" line that names no known function is handed on to DoAssignment.
    return DoAssignment();
  }
  if (!found) return 0;
  if (result) *result = value;
  return 1;
}

// Variables of a running function and how an operand becomes a value.
#include "script/language/function_table.h"
#include "script/language/script_text.h"

// Variables are kept as text and take their type's form only when read: an integer holding "3.7"
// reads as "3", a float holding "1.5" as "1.500000". The stored text is not changed.
CString CDelvoScriptFunction::resolve_typed(const CString& value, int type) const {
  switch (type) {
    case SCRIPT_INTEGER:
    case SCRIPT_BOOLEAN: {
      const std::optional<int> v = ScanInt(value);
      // Booleans start as "TRUE" or "FALSE": such a word is handed out as
      // it stands, so that conditions can compare it.
      if (!v) return type == SCRIPT_BOOLEAN ? value : IntText(0);
      return IntText(*v);
    }
    case SCRIPT_FLOAT: return FloatText(ScanFloat(value).value_or(0.0f));
    case SCRIPT_DOUBLE: return FloatText(ScanDouble(value).value_or(0.0));
    default: return value;
  }
}

// Looks for the operand as a parameter, a local, a global and last an answer word, so a parameter
// hides a local or global of the same name. A match puts the value in place of the name and
// returns 1.
int CDelvoScriptFunction::ResolveValue(CString& operand) {
  int i = m_params.Find(operand);
  if (i >= 0) {
    operand = resolve_typed(m_params.values[i], m_params.types[i]);
    return 1;
  }
  i = m_locals.Find(operand);
  if (i >= 0) {
    operand = resolve_typed(m_locals.values[i], m_locals.types[i]);
    StripQuotes(operand);
    return 1;
  }
  const int g = m_pOwner->FindGlobal(operand);
  if (g >= 0) {
    // The type must be asked for while `operand` still holds the name; the next call turns it into
    // the value.
    const int type = m_pOwner->GetGlobalType(operand);
    m_pOwner->ResolveGlobal(operand);
    operand = resolve_typed(operand, type);
    StripQuotes(operand);
    return 1;
  }
  static const char16_t* const kAnswers[] = {u"IDOK", u"IDCANCEL", u"IDABORT", u"IDRETRY",
                                             u"IDIGNORE", u"IDYES", u"IDNO"};
  for (int a = 0; a < 7; ++a)
    if (operand.CompareNoCase(kAnswers[a]) == 0) {
      // The table's order gives the Windows values: IDOK is 1, IDYES 6 and IDNO 7.
      operand = IntText(a + 1);
      return 1;
    }
  return 0;
}

// Searches in the order ResolveValue does, so a write reaches the variable a read would see. The
// text is stored unconverted, whatever the type.
int CDelvoScriptFunction::SetVariable(const CString& name, const CString& value) {
  m_pOwner->CheckTextLength(value);
  int i = m_params.Find(name);
  if (i >= 0) {
    m_params.values[i] = value;
    return 1;
  }
  i = m_locals.Find(name);
  if (i >= 0) {
    m_locals.values[i] = value;
    return 1;
  }
  return m_pOwner->SetGlobal(name, value);
}

int CDelvoScriptFunction::SetVariableInt(const CString& name, int value) { return SetVariable(name, IntText(value)); }

// Six decimals are kept, so 0.5 is stored as "0.500000".
int CDelvoScriptFunction::SetVariableFloat(const CString& name, float value) {
  return SetVariable(name, FloatText(value));
}

int CDelvoScriptFunction::GetVariableType(const CString& name) {
  int i = m_params.Find(name);
  if (i >= 0) return m_params.types[i];
  i = m_locals.Find(name);
  if (i >= 0) return m_locals.types[i];
  return m_pOwner->GetGlobalType(name);
}

void CDelvoScriptFunction::BindArguments(const CString& args) {
  CStringArray parts;
  SplitArguments(args, parts, 0);
  BindArguments(parts);
}

void CDelvoScriptFunction::BindArguments(const CStringArray& parts) {
  const int n = int(parts.GetSize());
  // A call with the wrong number of arguments binds nothing: each parameter
  // keeps the value of its last run.
  if (n == 0 || n != m_params.GetSize()) return;
  // Order matters: ResolveValue looks at this function's own parameters first, and the earlier
  // ones are already bound.
  for (int i = 0; i < n; ++i) {
    m_params.values[i] = parts[i];
    CString value = parts[i];
    ResolveValue(value);
    m_params.values[i] = value;
  }
}

// The name ends at the first "(" and the arguments at the last ")", so a nested call stays inside
// the arguments. On 0 the operand is unchanged.
int CDelvoScriptFunction::EvaluateBuiltinCall(CString& operand) {
  const int open = operand.Find(u'(');
  if (open < 0) return 0;
  const CString name = operand.Left(open);
  CString args = operand;
  StripOuterParentheses(args);
  CString result;
  if (ScriptBuiltinDispatch(0, name, args, &result) != 1) return 0;
  operand = result;
  return 1;
}

CString CDelvoScriptFunction::EvaluateOperand(CString operand, bool strip_quotes) {
  operand.Trim();
  if (strip_quotes) StripQuotes(operand);
  if (ResolveValue(operand)) return operand;
  // The outcome can be ignored: an operand that is neither a variable nor a built-in call stands
  // as its own text.
  EvaluateBuiltinCall(operand);
  return operand;
}

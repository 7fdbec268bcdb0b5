// Built-ins for model variables, the project's string variables and runs.
#include "common/control_records.h"
#include "engine/foundation/na_value.h"
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

int SetModelVar(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString name = Resolved(c, p, 0);
  const float value = ScanFloat(Resolved(c, p, 1)).value_or(0.0f);
  Requests(c).SetModelValue(name, value);
  return 1;
}

// Reads its arguments as SETMODELVAR does and sends nothing.
int SetModelVar2(builtin_call& c) {
  const CStringArray p = Split(c.args);
  Resolved(c, p, 0);
  Resolved(c, p, 1);
  return 1;
}

int CopyParameterValue(builtin_call& c) {
  const CStringArray p = Split(c.args);
  const CString source = Resolved(c, p, 0), target = Resolved(c, p, 1);
  float value = 0.0f;
  c.fn.HostRequest(9, 6, reinterpret_cast<intptr_t>(source.GetString()), reinterpret_cast<intptr_t>(&value));
  c.fn.HostRequest(9, 7, reinterpret_cast<intptr_t>(target.GetString()), reinterpret_cast<intptr_t>(&value));
  return 1;
}

int SetStringVar(builtin_call& c) {
  const CStringArray p = Split(c.args);
  Piece(p, 1);
  Requests(c).SetStringVariable(p);
  return 1;
}

// Has no request to send yet: the arguments are read and dropped.
int SetSubscript(builtin_call& c) {
  const CStringArray p = Split(c.args);
  if (c.fn.GetOwner()->GetContext() != 0) {
    CString text;
    text.Format(u"%s = %s", Resolved(c, p, 0).GetString(), Resolved(c, p, 1).GetString());
  }
  return 1;
}

int LoadRun(builtin_call& c) {
  const CString run = Whole(c, true, true);
  c.fn.HostRequest(9, 11, reinterpret_cast<intptr_t>(run.GetString()), 0);
  return 1;
}

int ClearRuns(builtin_call& c) {
  c.fn.HostRequest(9, 12, 0, 0);
  return 1;
}

int ReloadModel(builtin_call& c) {
  Command(c, 104, 94, nullptr);
  return 1;
}

int GetModelVar(builtin_call& c) {
  const CString name = Whole(c, true, true);
  float value = na_value();
  const intptr_t answer =
      c.fn.HostRequest(9, 6, reinterpret_cast<intptr_t>(name.GetString()), reinterpret_cast<intptr_t>(&value));
  // Only an answer of 1 is a value: an empty name (or an unknown one) is
  // the language's failure result, the empty text, never NA as a number.
  c.result = answer == 1 ? FloatText(value) : CString();
  return 1;
}

int GetStringVar(builtin_call& c) {
  const script_variant v = Requests(c).GetStringVariable(Split(c.args));
  c.result = v.kind == script_variant::text ? v.string : CString();
  return 1;
}

// A variable's value at a time in a run named by number or by name; the
// request record is Delvo's: the value's address in nCode, the time's in
// pList, the run in pName, the variable in pData.
int RunValue(builtin_call& c) {
  CString whole = c.args;
  StripQuotes(whole);
  const CStringArray p = Split(whole);
  c.result.Empty();
  if (p.GetSize() != 3) return 0;
  CString variable = Resolved(c, p, 0), run = Resolved(c, p, 2);
  float time = float(ConvertDouble(Resolved(c, p, 1)));
  float value = -1.0f;
  int run_number = ConvertInt(run);
  GENERALCONTAINER request;
  request.nCode = reinterpret_cast<intptr_t>(&value);
  request.pList = &time;
  request.pData = &variable;
  const bool by_number = SameNoCase(CString(c.name), u"GETQDFVAR_RUNNUM");
  request.pName = by_number ? static_cast<void*>(&run_number) : static_cast<void*>(&run);
  if (Command(c, by_number ? 127 : 126, 0, &request) != 0) c.result = FloatText(value);
  return 1;
}

int GetRunName(builtin_call& c) {
  const std::optional<int> index = ScanInt(c.args);
  c.result.Empty();
  if (!index) return 1;
  if (*index < 0) throw script_abort();
  CStringArray runs;
  Command(c, 109, 5, &runs);
  if (*index < runs.GetSize()) c.result = runs[*index];
  return 1;
}

int RunCount(builtin_call& c) {
  c.result = IntText(Requests(c).LoadedRunCount());
  return 1;
}

int CsvLineData(builtin_call& c) {
  bool ok = false;
  c.result = Requests(c).CSVLineData(Split(c.args), &ok);
  return 1;
}

// Subscripted names are not expanded: no sum is computed.
int VectorSum(builtin_call& c) {
  const CString name = Whole(c, true, true);
  if (FindUnquoted(name, u'[') < 0) {
    c.result = u"0";
    return 0;
  }
  return 1;
}

int FileRelease(builtin_call& c) {
  c.result = IntText(Requests(c).ReleaseRun(Split(Whole(c, true, false))));
  return 1;
}

}  // namespace builtin

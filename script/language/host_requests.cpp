/*
 * Sends requests to the host through the table's CallCommandProc, where two numbers pick the
 * request and a pointer usually carries its data. Methods that take an argument list pass its
 * texts through resolved() and, where the count is fixed, return before sending when it is wrong.
 * The data are addresses of local variables, so a request has to finish with them before the call
 * returns. Answers come back through such locals, read straight after the call.
 */
#include "script/language/host_requests.h"

#include "common/control_records.h"
#include "common/general_container.h"
#include "script/language/function_table.h"
#include "script/language/script_text.h"

CString script_requests::resolved(const CString& text) {
  CString value = text;
  if (scope) scope->ResolveValue(value);
  return value;
}

int script_requests::RefreshControls() { return table.CallCommandProc(106, 2, nullptr); }

int script_requests::RefreshControl(const CStringArray& args) {
  if (args.GetSize() != 1) return 0;
  // Text that does not scan as an integer returns 0 with no request sent.
  const std::optional<int> id = ScanInt(resolved(args[0]));
  if (!id) return 0;
  int value = *id;
  return table.CallCommandProc(106, 2, &value);
}

void script_requests::OpenParentProject() {
  CString command = u"Open Parent Project";
  table.CallCommandProc(10, 0, &command);
}

void script_requests::OpenSubProject(const CStringArray& args) {
  CString command;
  // The temporary text from resolved() lives until the end of this statement, so its pointer stays
  // valid for Format.
  command.Format(u"Open Sub-Project:%s", args.GetSize() ? resolved(args[0]).GetString() : u"");
  table.CallCommandProc(10, 0, &command);
}

int script_requests::ReleaseRun(const CStringArray& args) {
  if (args.GetSize() != 1) return 0;
  CString run = resolved(args[0]);
  return table.CallCommandProc(109, 44, const_cast<char16_t*>(run.GetString()));
}

int script_requests::SetModelValue(const CString& name, float value) {
  DELVOVALUE record;
  record.fValue = value;
  record.strName = name;
  // The record's address travels in the integer sub-code argument here, so the data pointer stays
  // null.
  return table.CallCommandProc(108, reinterpret_cast<intptr_t>(&record), nullptr);
}

int script_requests::LoadedRunCount() {
  CStringArray names;
  table.CallCommandProc(109, 5, &names);
  return int(names.GetSize());
}

int script_requests::FileOperation(int sub_code, const CStringArray& args) {
  // These four codes need exactly two paths: sub-code 1 with one path returns 0 before anything is
  // sent.
  const bool two = sub_code == 1 || sub_code == 9 || sub_code == 10 || sub_code == 13;
  if (args.GetSize() != (two ? 2 : 1)) return 0;
  CString first = resolved(args[0]);
  CString second = two ? resolved(args[1]) : CString();
  GENERALCONTAINER c;
  c.pData = &first;
  if (two) c.pName = &second;
  return table.CallCommandProc(117, sub_code, &c);
}

int script_requests::ControlExists(const CStringArray& args) {
  if (args.GetSize() != 1) return 0;
  GENERALCONTAINER c;
  c.nCode = ConvertInt(resolved(args[0]));
  return table.CallCommandProc(120, 8, &c);
}

script_variant script_requests::GetControlProperty(const CStringArray& args) {
  script_variant v;
  if (args.GetSize() != 2) return v;
  // Two answer slots go out, a number and a text; answer 0 picks the text, 1 the number, and
  // another answer leaves the variant empty.
  float number = -1.0f;
  CString text;
  CString property = resolved(args[1]);
  GENERALCONTAINER c;
  c.nCode = ConvertInt(resolved(args[0]));
  c.pList = &number;
  c.pName = &text;
  c.pData = &property;
  const int answer = table.CallCommandProc(120, 7, &c);
  if (answer == 0) {
    v.kind = script_variant::text;
    v.string = text;
  } else if (answer == 1) {
    v.kind = script_variant::number;
    v.value = number;
  }
  return v;
}

int script_requests::SetControlProperty(const CStringArray& args) {
  CStringArray values;
  for (INT_PTR i = 0; i < args.GetSize(); ++i) values.Add(resolved(args[i]));
  GENERALCONTAINER c;
  c.nCode = values.GetSize() ? ConvertInt(values[0]) : 0;
  // Addresses into `values` are taken after the last Add, since a growing array may move its
  // elements.
  if (values.GetSize() > 1) c.pData = &values[1];
  if (values.GetSize() > 2) c.pName = &values[2];
  if (values.GetSize() > 3) c.pList = &values[3];
  // The identifier list holds 32-bit numbers: addresses do not fit there on
  // this platform, so the texts travel only in their own fields.
  c.nExtra = int(values.GetSize());
  table.CallCommandProc(120, 6, &c);
  return 1;
}

int script_requests::SetStringVariable(const CStringArray& args) {
  if (args.GetSize() < 2) return 0;
  CString name = resolved(args[0]), value = resolved(args[1]);
  GENERALCONTAINER c;
  c.nCode = reinterpret_cast<intptr_t>(&name);
  c.pList = &value;
  table.CallCommandProc(104, 92, &c);
  return 1;
}

script_variant script_requests::GetStringVariable(const CStringArray& args) {
  script_variant v;
  if (args.GetSize() != 1) return v;
  CString name = resolved(args[0]), value;
  GENERALCONTAINER c;
  c.nCode = reinterpret_cast<intptr_t>(&name);
  c.pList = &value;
  table.CallCommandProc(104, 93, &c);
  // The kind is text even when the value stayed empty, unlike the `empty` kind of a wrong count.
  v.kind = script_variant::text;
  v.string = value;
  return v;
}

CString script_requests::CSVLineData(const CStringArray& args, bool* ok) {
  *ok = args.GetSize() == 2;
  if (!*ok) return CString();
  // The record takes the second argument before the first.
  CTrevikData data(-1, resolved(args[1]), resolved(args[0]), u"time", 0, 0);
  const int n = table.CallCommandProc(109, 2, &data);
  CString text;
  // Values 1 and 2 build ",1.000000,2.000000", and Mid(1) drops the first comma; a count of zero
  // or less gives an empty text with `ok` still true.
  for (int i = 0; i < n; ++i) text += u"," + FloatText(data.GetValue(i));
  return text.IsEmpty() ? text : text.Mid(1);
}

CString script_requests::ProjectText(int sub_code) {
  CString text;
  if (table.CallCommandProc(104, sub_code, &text) < 0) return CString();
  return text;
}

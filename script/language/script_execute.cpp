// Running a function: the run loop, the order of the statement handlers and
// the statements themselves.
#include <cstring>
#include <map>
#include <vector>

#include "platform/win32/message_box.h"
#include "script/language/function_table.h"
#include "script/language/script_text.h"

namespace {

// Shown for a script_abort that brings no message of its own.
const char16_t kAbortMessage[] = u"Error during script execution. Aborting.";
// The variable a "call" of a function built-in assigns to.
const char16_t kCallTarget[] = u"Tempaskjt32askldja2asdj";

}  // namespace

// Runs the lines from index 1 until the function ends, the table halts or a line aborts. The
// return value is 1 on every path; `status` tells the rest. It ends as 0 unless a line answered
// -1, and in that case `result` is left as the caller passed it.
int CDelvoScriptFunction::Run(const CStringArray& args, CString& result, int& status) {
  m_nLineIndex = 1;
  BindArguments(args);
  LoadCurrentLine();
  // The object outlives a run, so locals declared by an earlier one have to go before the first
  // line.
  m_locals.RemoveAll();
  status = 0;
  if (GetLineCount() <= 1) {
    result = m_strReturnValue;
    return 1;
  }
  try {
    for (;;) {
      status = 0;
      if (m_pOwner->Halted()) break;
      // The index test is how EndFunction stops the loop: in a function of 5 lines it sets the
      // index to 6.
      if (SameNoCase(m_strCurrentLine, u"end sub") || m_nLineIndex >= GetLineCount()) break;
      status = ExecuteLine();
      // The table may have been replaced under this function: touch nothing.
      if (status == -1) return 1;
      // A line that no handler took is reported, and the run goes on with the next one.
      // ExecuteLine has already moved the index, but m_strCurrentLine still holds the failed line
      // for the message.
      if (status == 0 && !m_pOwner->Halted()) {
        CString text;
        text.Format(u"Error executing function \n%s : \n\nLine is : \n%s", m_strName.GetString(),
                    m_strCurrentLine.GetString());
        m_pOwner->ShowError(text);
      }
      if (m_nLineIndex < GetLineCount()) LoadCurrentLine();
    }
  } catch (const script_abort& abort) {
    // An abort thrown inside nested blocks ends the whole function here; on the way their
    // block_level objects give back the levels they entered.
    status = 0;
    if (!m_pOwner->Halted()) m_pOwner->ShowError(abort.message ? abort.message : kAbortMessage);
  }
  result = m_strReturnValue;
  return 1;
}

void CDelvoScriptFunction::LoadCurrentLine() {
  const int n = GetLineCount();
  if (n == 0) {
    m_strCurrentLine.Empty();
    return;
  }
  // An index outside the lines falls back to the last line, which is also what a call after
  // EndFunction would load.
  m_strCurrentLine = m_arrLines[m_nLineIndex >= 0 && m_nLineIndex < n ? m_nLineIndex : n - 1];
}

// Charges the line first and ends the function when the count is refused. The handlers then get
// the line in turn: 0 means it is not theirs, and the first other answer goes back to the caller.
// The index is moved here just for a line that nobody took.
int CDelvoScriptFunction::ExecuteLine() {
  if (!m_pOwner->CountLine()) {
    EndFunction();
    return 1;
  }
  LoadCurrentLine();
  using handler = int (CDelvoScriptFunction::*)();
  // The order decides who gets a line. Message boxes and conditions may contain "=", so DoMsgBox
  // and DoIf have to come before DoAssignment, which takes that sign as its mark. The null entry
  // stands for the built-ins, called in mode 1.
  static const handler kHandlers[] = {&CDelvoScriptFunction::SkipComment, &CDelvoScriptFunction::DoMsgBox,
                                      &CDelvoScriptFunction::DoExit,      &CDelvoScriptFunction::DoIf,
                                      &CDelvoScriptFunction::DoFor,       nullptr,
                                      &CDelvoScriptFunction::DoReturn,    &CDelvoScriptFunction::DoDim,
                                      &CDelvoScriptFunction::DoAssignment};
  for (handler h : kHandlers) {
    const int status = h ? (this->*h)() : ScriptBuiltinDispatch(1, CString(), CString(), nullptr);
    if (status != 0) return status;
  }
  NextLine();
  // A closing line that no handler took counts as handled, so Run shows no error for it.
  return SameNoCase(m_strCurrentLine, u"END SUB") ? 1 : 0;
}

int CDelvoScriptFunction::SkipComment() {
  if (m_strCurrentLine.Left(2) != u"//" && m_strCurrentLine.Left(1) != u"'") return 0;
  NextLine();
  return 1;
}

int CDelvoScriptFunction::DoMsgBox() {
  if (!ContainsNoCase(m_strCurrentLine, u"msgbox")) return 0;
  CStringArray args;
  // The word may stand anywhere in the line, which covers both a plain statement and "x =
  // msgbox(...)". Without exactly three arguments the line is left to the later handlers.
  if (SplitArguments(m_strCurrentLine, args, 1) != 3) return 0;
  CString message = args[0], caption = args[1];
  StripQuotes(message);
  ResolveValue(message);
  StripQuotes(caption);
  ResolveValue(caption);
  static const struct {
    const char16_t* word;
    UINT style;
  } kStyles[] = {{u"MB_OK", MB_OK},
                 {u"MB_OKCANCEL", MB_OKCANCEL},
                 {u"MB_ABORTRETRYIGNORE", MB_ABORTRETRYIGNORE},
                 {u"MB_YESNOCANCEL", MB_YESNOCANCEL},
                 {u"MB_YESNO", MB_YESNO},
                 {u"MB_RETRYCANCEL", MB_RETRYCANCEL}};
  // Stays in force when the third argument matches none of the words.
  UINT style = MB_OK;
  for (const auto& s : kStyles)
    if (args[2].CompareNoCase(s.word) == 0) style = s.style;
  const int answer = m_pOwner->MessageBox(message, caption, style);
  const int eq = m_strCurrentLine.Find(u'=');
  if (eq >= 0) {
    CString target = m_strCurrentLine.Left(eq);
    target.Trim();
    SetVariableInt(target, answer);
  }
  NextLine();
  return answer;
}

int CDelvoScriptFunction::DoExit() {
  if (!StartsNoCase(m_strCurrentLine, u"exit ")) return 0;
  EndFunction();
  return 1;
}

int CDelvoScriptFunction::FindBlockEnd(int line, const char16_t* open, const char16_t* close1,
                                       const char16_t* close2) const {
  std::vector<int>& ends = m_blockEnds[open];
  if (ends.empty()) {
    ends.assign(size_t(GetLineCount()), -1);
    std::vector<int> opened;
    for (int i = 0; i < GetLineCount(); ++i) {
      const CString& l = m_arrLines[i];
      if (StartsNoCase(l, open)) {
        opened.push_back(i);
      } else if ((StartsNoCase(l, close1) || (close2 && StartsNoCase(l, close2))) && !opened.empty()) {
        ends[size_t(opened.back())] = i;
        opened.pop_back();
      }
    }
  }
  // Covers both a line outside the table and an opening line left at -1.
  if (line < 0 || line >= int(ends.size()) || ends[size_t(line)] < 0) throw script_abort();
  return ends[size_t(line)];
}

namespace {

// A block's level of nesting while its lines run.
class block_level {
 public:
  // Asks for a level once and remembers the answer, so a refused entry is not paired with a leave.
  // As a scoped object it also gives the level back on an early return or a throw.
  explicit block_level(CDelvoScriptFunctionManager* owner) : owner_(owner), entered_(owner->EnterBlock()) {}
  ~block_level() {
    if (entered_) owner_->LeaveBlock();
  }
  // A copy would leave the same level twice.
  block_level(const block_level&) = delete;
  block_level& operator=(const block_level&) = delete;
  bool entered() const { return entered_; }

 private:
  CDelvoScriptFunctionManager* owner_;
  bool entered_;
};

}  // namespace

namespace {

// The comparison of a condition by its comparison type.
bool compare(const CString& op, const CString& a, const CString& b, int type) {
  // Turns a three-way result (below, equal to or above zero) into the operator's answer; what is
  // left at the end is "<".
  auto order = [&op](int c) {
    if (op == u">=") return c >= 0;
    if (op == u"<=") return c <= 0;
    if (op == u"<>") return c != 0;
    if (op == u"=") return c == 0;
    if (op == u">") return c > 0;
    return c < 0;
  };
  // Compares instead of subtracting, since a difference of two integers could overflow.
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (type) {
    case SCRIPT_INTEGER: return order(sign(ConvertInt(a), ConvertInt(b)));
    // Text that does not scan as a number counts as zero, here and for doubles.
    case SCRIPT_FLOAT: return order(sign(ScanFloat(a).value_or(0.0f), ScanFloat(b).value_or(0.0f)));
    case SCRIPT_DOUBLE: return order(sign(ScanDouble(a).value_or(0.0), ScanDouble(b).value_or(0.0)));
    case SCRIPT_STRING:
      // Equality ignores case, while the ordering operators use the case-sensitive Compare.
      if (op == u"=" || op == u"<>") return order(a.CompareNoCase(b) == 0 ? 0 : 1);
      return order(a.Compare(b));
    case SCRIPT_BOOLEAN: {
      const bool equal = a.CompareNoCase(b) == 0;
      if (op == u"=") return equal;
      if (op == u"<>") return !equal;
      // TRUE ranks above FALSE. Other words can be equal or different but have no order.
      const bool greater = SameNoCase(a, u"TRUE") && SameNoCase(b, u"FALSE");
      const bool less = SameNoCase(a, u"FALSE") && SameNoCase(b, u"TRUE");
      if (op == u">") return greater;
      if (op == u"<") return less;
      if (op == u">=") return greater || equal;
      return less || equal;
    }
    // A type without a rule, such as -1, makes the condition false.
    default: return false;
  }
}

bool numeric(int type) { return type == SCRIPT_INTEGER || type == SCRIPT_FLOAT || type == SCRIPT_DOUBLE; }

}  // namespace

int CDelvoScriptFunction::DoIf() {
  if (!StartsNoCase(m_strCurrentLine, u"if (")) return 0;
  // The start and end are kept in locals because the lines of the block move m_nLineIndex and
  // replace m_strCurrentLine.
  const int start = m_nLineIndex;
  const int end = FindBlockEnd(start, u"if (", u"End if", u"Endif");
  const int open = m_strCurrentLine.Find(u'(');
  const int close = m_strCurrentLine.ReverseFind(u')');
  const CString condition = close > open ? m_strCurrentLine.Mid(open + 1, close - open - 1) : CString();
  bool truth = false;
  // The two-character operators come first: ">=" also contains "=" and ">", and testing those
  // earlier would split the condition in the wrong place. The first operator found settles the
  // answer.
  static const char16_t* const kOperators[] = {u">=", u"<=", u"<>", u"=", u">", u"<"};
  for (const char16_t* op : kOperators) {
    const int at = condition.Find(op);
    if (at < 0) continue;
    CString left = at > 0 ? condition.Left(at - 1) : CString();
    CString right = condition.Mid(at + int(std::char_traits<char16_t>::length(op)));
    left.Trim();
    right.Trim();
    StripQuotes(left);
    StripQuotes(right);
    // The types are looked up while the operands still hold variable names, as ResolveValue works
    // on them in place.
    const int lt = GetVariableType(left), rt = GetVariableType(right);
    ResolveValue(left);
    ResolveValue(right);
    // Operands compare when their types match, when a variable on the left meets a non-variable on
    // the right, or when both are numeric. Otherwise the condition stays false.
    const bool comparable = lt == rt || (lt != SCRIPT_NO_VARIABLE && rt == SCRIPT_NO_VARIABLE) ||
                            (numeric(lt) && numeric(rt));
    // The larger code is the comparison type: integer (1) with float (2) compares as float, and a
    // variable against a non-variable (-1) uses the variable's type.
    if (comparable) truth = compare(op, left, right, lt > rt ? lt : rt);
    break;
  }
  if (truth) {
    const block_level level(m_pOwner);
    if (!level.entered()) return 1;
    m_nLineIndex = start + 1;
    // Nested statements move the index themselves, so this runs up to the closing line without
    // executing it.
    while (m_nLineIndex < end && !m_pOwner->Halted()) {
      const int status = ExecuteLine();
      if (status == -1) return -1;
    }
    // A "return" or "exit" inside the block ends the function, not only the
    // block.
    if (m_nLineIndex > GetLineCount()) return 1;
  }
  m_nLineIndex = end + 1;
  return 1;
}

int CDelvoScriptFunction::DoFor() {
  if (!StartsNoCase(m_strCurrentLine, u"for (")) return 0;
  const int start = m_nLineIndex;
  const int end = FindBlockEnd(start, u"for (", u"End for", nullptr);
  const int close = m_strCurrentLine.ReverseFind(u')');
  // In "for (i=1,i=3,1)" the last bracket is at 14, so Mid(5, 9) gives "i=1,i=3,1".
  CString header = close > 5 ? m_strCurrentLine.Mid(5, close - 5) : m_strCurrentLine.Mid(5);
  CStringArray parts;
  if (SplitArguments(header, parts, 0) < 3) throw script_abort();
  // From those parts the variable is "i", the start 1, the end 3 and the step 1. The "i=" before
  // the end is optional.
  const int eq = parts[0].Find(u'=');
  CString variable = eq < 0 ? parts[0] : parts[0].Left(eq);
  variable.Trim();
  // Resolves a header part and scans it; text that is no number gives 0 for the start or end and 1
  // for the step.
  auto number = [this](CString text, float fallback) {
    text.Trim();
    ResolveValue(text);
    return ScanFloat(text).value_or(fallback);
  };
  const float from = number(eq < 0 ? CString() : parts[0].Mid(eq + 1), 0.0f);
  const int eq2 = parts[1].Find(u'=');
  const float to = number(eq2 < 0 ? parts[1] : parts[1].Mid(eq2 + 1), 0.0f);
  const float step = number(parts[2], 1.0f);
  // A loop that cannot reach its end (a step of zero or below, or one too
  // small to move a single-precision counter at its start or on its way to
  // its end: the counter then stops short of it) would never stop.
  if (from <= to && (!(step > 0.0f) || from + step == from || to + step == to)) throw script_abort();
  // One level covers all passes of the loop.
  const block_level level(m_pOwner);
  if (!level.entered()) return 1;
  // The end is included, so 1 to 3 with step 1 gives three passes.
  for (float v = from; v <= to && !m_pOwner->Halted(); v += step) {
    // Every pass is charged, even one with no line to run, and a counter
    // that has stopped moving (past 2^24 a small step is lost) ends the run.
    if (!m_pOwner->CountLine()) return 1;
    if (v + step == v) {
      m_pOwner->Halt(u"The script's \"for\" counter stopped moving (its step is lost at this value) and was stopped.");
      return 1;
    }
    // The counter lives in `v` and is written to the variable at each pass, so a line that assigns
    // to the variable does not change the number of passes.
    SetVariableFloat(variable, v);
    // The pass before left the index at the closing line, so it goes back to the first line of the
    // body.
    m_nLineIndex = start + 1;
    while (m_nLineIndex < end && !m_pOwner->Halted()) {
      const int status = ExecuteLine();
      if (status == -1) return -1;
    }
  }
  // Also reached when no pass ran, as with a start of 5 and an end of 1.
  m_nLineIndex = end + 1;
  return 1;
}

int CDelvoScriptFunction::DoReturn() {
  if (!StartsNoCase(m_strCurrentLine, u"return")) return 0;
  const CString value = EvaluateOperand(m_strCurrentLine.Mid(6), false);
  // The value takes the form of the function's return type: text that is no number becomes zero
  // for the numeric types, while the other types keep the text as evaluated.
  switch (m_nReturnType) {
    case SCRIPT_INTEGER: m_strReturnValue = IntText(ScanInt(value).value_or(0)); break;
    case SCRIPT_FLOAT: m_strReturnValue = FloatText(ScanFloat(value).value_or(0.0f)); break;
    case SCRIPT_DOUBLE: m_strReturnValue = FloatText(ScanDouble(value).value_or(0.0)); break;
    default: m_strReturnValue = value;
  }
  EndFunction();
  return 1;
}

int CDelvoScriptFunction::DoDim() {
  if (!StartsNoCase(m_strCurrentLine, u"dim ")) return 0;
  const int as = m_strCurrentLine.Find(u" as ");
  // A "dim" without a known type word declares nothing; the line is then
  // no statement.
  if (as < 0) return 0;
  // In "dim count as integer" the " as " is at 9: Left(9) gives "dim count" and Mid(4) leaves
  // "count".
  CString name = m_strCurrentLine.Left(as).Mid(4);
  name.Trim();
  CString word = m_strCurrentLine.Mid(as + 4);
  word.Trim();
  int type = 0;
  CString initial;
  if (!ScriptTypeFromWord(word, type, initial)) return 0;
  m_locals.Add(name, type, initial);
  NextLine();
  return 1;
}

int CDelvoScriptFunction::DoAssignment() {
  CString target, operand;
  // The first "=" splits the line, so "s = a=b" assigns "a=b" to "s".
  const int eq = m_strCurrentLine.Find(u'=');
  if (eq >= 0) {
    target = m_strCurrentLine.Left(eq);
    target.Trim();
    operand = m_strCurrentLine.Mid(eq + 1);
  } else if (StartsNoCase(m_strCurrentLine, u"call ")) {
    target = kCallTarget;
    operand = m_strCurrentLine.Mid(5);
  } else {
    return 0;
  }
  operand.Trim();
  StripQuotes(operand);
  bool evaluated = false;
  // Both calls rewrite `operand` in place. The built-ins are tried when ResolveValue answers 0,
  // and what `operand` then holds is what gets stored.
  if (!ResolveValue(operand)) evaluated = EvaluateBuiltinCall(operand) == 1;
  if (SetVariable(target, operand)) {
    NextLine();
    return 1;
  }
  // A "call" whose result found no variable to go to still counts as done once its built-in has
  // answered 1. An ordinary assignment that cannot be stored returns 0 and is left unhandled.
  if (target == kCallTarget && evaluated) {
    NextLine();
    return 1;
  }
  return 0;
}

// Answers 0 for a right count and 1 for a wrong one, so a caller stops on a nonzero answer. Two
// arguments where three are wanted show "Got 2 arguments, wanted 3."
int CDelvoScriptFunction::CheckArgumentCount(const CString& name, const CStringArray& args, int wanted) {
  if (args.GetSize() == wanted) return 0;
  CString text;
  text.Format(u"Error in function \"%s\". Got %d arguments, wanted %d.", name.GetString(), int(args.GetSize()),
              wanted);
  m_pOwner->ShowError(text);
  return 1;
}

// The type and sub-code are narrowed to 16 bits, so both have to fit that range.
intptr_t CDelvoScriptFunction::HostRequest(int type, int sub_code, intptr_t first, intptr_t second) {
  script_callback_fn cb = m_pOwner->GetScriptCallback();
  return cb ? cb(int16_t(type), int16_t(sub_code), first, second, 0, 0, 0, 0, 0, 0) : 0;
}

// Passes all ten values as they are, without narrowing the first two.
intptr_t CDelvoScriptFunction::HostRequestFull(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5,
                                               intptr_t a6, intptr_t a7, intptr_t a8, intptr_t a9, intptr_t a10) {
  script_callback_fn cb = m_pOwner->GetScriptCallback();
  return cb ? cb(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10) : 0;
}

// Here the first value sits right after the type, where HostRequest puts the sub-code, and the
// callback's answer is dropped.
void CDelvoScriptFunction::HostNotify(int type, intptr_t first, intptr_t second) {
  script_callback_fn cb = m_pOwner->GetScriptCallback();
  if (cb) cb(int16_t(type), first, second, 0, 0, 0, 0, 0, 0, 0);
}

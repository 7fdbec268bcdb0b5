// Loading files into the function table, the globals, and running by name.
#include "script/language/function_table.h"

#include "script/dde/dde_excel_manager.h"

#include <algorithm>
#include <cstdio>

#include "platform/files/paths.h"
#include "platform/framework/afxwin.h"
#include "platform/text/codepage.h"
#include "script/language/script_file.h"
#include "script/language/script_text.h"

namespace {

// The twelve words whose lines keep their letter case (texts shown to the
// user or handed to Delvo as they stand).
const char16_t* const kCaseKeepingWords[] = {
    u"msgbox",      u"inputbox",   u"showpleasewaitdlg", u"showpleasewaitdialog", u"setcontrolproperty",
    u"fileopendlg", u"filesavedlg", u"fileopendlgnodirname", u"strcat", u"filesavedlgnodirname",
    u"setdelvostringvar", u"getdelvostringvar"};

// How deeply "#include" lines may nest; the chain of files being read also
// refuses a file that includes itself.
constexpr size_t kMaxIncludeDepth = 32;
// Calls and blocks together: each level is a few frames of the machine's
// stack, the calls the heavier (the call depth alone stays 200).
constexpr int kMaxNesting = 400;

}  // namespace

// Tests the marks first and falls back to code page 1252. The UTF-16 helper starts after the two
// mark bytes and joins pairs: FF FE 41 00 is little-endian and gives 0x0041, "A". An odd last byte
// is dropped. The bytes go through unsigned char so that values from 0x80 up are not sign-extended
// before the shift.
CString DecodeScriptText(const std::string& bytes) {
  auto u16 = [&bytes](size_t from, bool big) {
    std::u16string out;
    out.reserve((bytes.size() - from) / 2);
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
      const unsigned char a = bytes[i], b = bytes[i + 1];
      out += char16_t(big ? (a << 8 | b) : (b << 8 | a));
    }
    return CString(std::move(out));
  };
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return CString::FromUtf8(bytes.substr(3));
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return u16(2, false);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return u16(2, true);
  std::u16string wide;
  plat_codepage_to_utf16(1252, bytes, wide);
  return CString(std::move(wide));
}

// Compares without regard to case and returns the first match, so of two variables with the same
// name the earlier one is used.
int script_variables::Find(const CString& name) const {
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(name) == 0) return int(i);
  return -1;
}

// One index serves all three lists, so a change to one must be made to the others as well.
void script_variables::Add(const CString& name, int type, const CString& value) {
  names.Add(name);
  types.Add(type);
  values.Add(value);
}

void script_variables::RemoveAll() {
  names.RemoveAll();
  types.RemoveAll();
  values.RemoveAll();
}

CDelvoScriptFunctionManager::CDelvoScriptFunctionManager() = default;

// ResetTable only moves the functions to the retired list, so that list is cleared after it.
CDelvoScriptFunctionManager::~CDelvoScriptFunctionManager() {
  CloseAllFiles();
  delete m_pPleaseWait;
  m_pPleaseWait = nullptr;
  ResetTable();
  m_retired.clear();
}

// Entries stay in the list with a null file, so the numbers of the others do not shift and a
// second call finds nothing to close.
void CDelvoScriptFunctionManager::CloseAllFiles() {
  for (script_open_file& f : m_files) {
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    f.mode = 0;
  }
}

// Fills the bytes and an identity by which LoadScriptFile recognises a file already being read. In
// a package, slashes and letter case are evened out: "Lib/A.qst" and "lib\a.qst" both become
// "package:lib\a.qst". On disk the real path serves, or the native path when there is none. A
// refusal with a text is shown; other failures just return false.
bool CDelvoScriptFunctionManager::read_file(const CString& path, std::string& bytes, std::string& identity) {
  if (m_archiveReader) {
    CString key = path;
    key.Replace(u'/', u'\\');
    identity = "package:" + key.ToUtf8();
    std::transform(identity.begin(), identity.end(), identity.begin(), [](unsigned char c) { return std::tolower(c); });
    return m_archiveReader(path, bytes);
  }
  const std::string native = plat_native_path(path.ToUtf8());
  if (native.empty()) return false;
  identity = plat_real_path(native);
  if (identity.empty()) identity = native;
  CString refusal;
  if (ReadScriptFile(path, bytes, refusal)) return true;
  if (!refusal.IsEmpty()) ShowError(refusal);
  return false;
}

// Returns 0 when the file can't be read, is already being read or is nested too deeply, else 1. An
// "#include" comes back here through load_lines and ParseLine, so the identity must be on the list
// before the lines are parsed. It is removed afterwards, so the same file may be included twice
// one after the other.
int CDelvoScriptFunctionManager::LoadScriptFile(const CString& path) {
  std::string bytes, identity;
  if (!read_file(path, bytes, identity)) return 0;
  // A file already being read is an include loop: it is not read again.
  if (std::find(m_loading.begin(), m_loading.end(), identity) != m_loading.end()) return 0;
  if (m_loading.size() >= kMaxIncludeDepth) return 0;
  m_loading.push_back(identity);
  const int r = load_lines(path, bytes);
  m_loading.pop_back();
  return r;
}

int CDelvoScriptFunctionManager::load_lines(const CString&, const std::string& bytes) {
  const CString text = DecodeScriptText(bytes);
  CDelvoScriptFunction* current = nullptr;
  // A line ends at a line feed or a carriage return; CR LF is one end.
  int from = 0;
  const int n = text.GetLength();
  while (from < n) {
    int end = from;
    while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
    // With "a\r\nb" the first pass takes "a" with end at 1, moves from to 2, skips the line feed
    // there and goes on at 3.
    CString line = text.Mid(from, end - from);
    ParseLine(line, current);
    from = end + 1;
    if (end < n && text[end] == u'\r' && from < n && text[from] == u'\n') ++from;
  }
  return 1;
}

// Sorts one line into a new function, a global, an include or the body of the current function,
// and changes `line` on the way. A case-keeping word anywhere in the line spares the whole line;
// otherwise quoted texts are lowered too.
int CDelvoScriptFunctionManager::ParseLine(CString& line, CDelvoScriptFunction*& current) {
  const CString as_read = line;
  bool keep_case = false;
  for (const char16_t* word : kCaseKeepingWords) keep_case = keep_case || ContainsNoCase(line, word);
  if (!keep_case) line.MakeLower();
  line.Trim();
  if (line.IsEmpty() || line.Left(2) == u"//") return 1;
  if (StartsNoCase(line, u"sub ")) {
    m_functions.push_back(std::make_unique<CDelvoScriptFunction>(this));
    current = m_functions.back().get();
    current->AddLine(line);
    // The header keeps the line as read, before lowering and trimming.
    current->SetHeader(as_read);
    return 1;
  }
  if (StartsNoCase(line, u"end sub")) {
    if (current) current->AddLine(line);
    return 1;
  }
  if (StartsNoCase(line, u"global")) {
    DeclareGlobal(line);
    return 1;
  }
  if (StartsNoCase(line, u"#include")) {
    // Position 9 is past the eight characters of "#include" and one separator. Dropping the first
    // and last characters then removes the quotes: "a.qst" in quotes leaves a.qst. Anything
    // shorter than two characters gives an empty name and is ignored.
    CString name = line.Mid(9);
    name.Trim();
    name = name.GetLength() >= 2 ? name.Mid(1, name.GetLength() - 2) : CString();
    // The including file's current function does not go on inside the
    // included one: each file starts without one.
    if (!name.IsEmpty()) LoadScriptFile(name);
    return 1;
  }
  if (current) current->AddLine(line);
  return 1;
}

// Traced on "global total as integer": the first blank is at 6 and " as " at 12, so the type is
// read from 16 and the name from 7 up to the next blank. An unknown type returns 0 and adds
// nothing. A repeated name is added again, but lookups find the first.
int CDelvoScriptFunctionManager::DeclareGlobal(const CString& source) {
  CString line = source;
  line.Trim();
  const int blank = line.Find(u' ');
  const int as = line.Find(u" as ");
  // A declaration without a type word is refused whole, so the three lists
  // stay aligned.
  if (blank < 0 || as < 0) return 0;
  CString type_word = line.Mid(as + 4);
  type_word.Trim();
  int type = 0;
  CString initial;
  if (type_word.CompareNoCase(u"integer") == 0) {
    type = SCRIPT_INTEGER, initial = u"0";
  } else if (type_word.CompareNoCase(u"float") == 0) {
    type = SCRIPT_FLOAT, initial = FloatText(0);
  } else if (type_word.CompareNoCase(u"string") == 0) {
    type = SCRIPT_STRING;
  } else if (type_word.CompareNoCase(u"double") == 0) {
    type = SCRIPT_DOUBLE, initial = FloatText(0);
  } else if (type_word.CompareNoCase(u"boolean") == 0) {
    type = SCRIPT_BOOLEAN, initial = u"0";
  } else {
    return 0;
  }
  CString rest = line.Mid(blank + 1);
  rest.TrimLeft();
  const int next = rest.Find(u' ');
  CString name = next < 0 ? rest : rest.Left(next);
  name.Trim();
  m_globals.Add(name, type, initial);
  return 1;
}

int CDelvoScriptFunctionManager::RunFunctionByName(const CString& name, const CString& args, CString& result,
                                                   intptr_t context) {
  // Zero means no new context, so the one set earlier stays in force.
  if (context != 0) m_context = context;
  CStringArray parts;
  SplitArguments(args, parts, 0);
  return RunFunctionWithArguments(name, parts, result);
}

// Returns 0 only when no function has that name; 1 says it was found, even if the run was refused
// or halted. With functions of the same name, the one loaded first runs.
int CDelvoScriptFunctionManager::RunFunctionWithArguments(const CString& name, const CStringArray& args,
                                                          CString& result) {
  CDelvoScriptFunction* found = nullptr;
  for (const auto& f : m_functions)
    if (f->GetName().CompareNoCase(name) == 0) {
      found = f.get();
      break;
    }
  if (!found) return 0;
  // While a stop unwinds the running functions, further calls do nothing, so the stack can empty.
  if (m_halted) return 1;
  // With the default of 200, a call made at depth 199 still runs and one made at depth 200 halts.
  if (m_depth >= m_maxDepth) {
    Halt(u"The script calls its functions too deeply (without end?) and was stopped.");
    return 1;
  }
  if (m_depth + m_blocks >= kMaxNesting) {
    Halt(u"The script nests its calls and blocks too deeply and was stopped.");
    return 1;
  }
  plat_thread_script_watch().begin(m_timeLimit);
  ++m_depth;
  int status = 0;
  // Running out of memory is turned into a halt here, so the watch is ended and the depth lowered
  // below as after a normal run.
  try {
    found->Run(args, result, status);
  } catch (const std::bad_alloc&) {
    Halt(u"The script ran out of memory and was stopped.");
  }
  plat_thread_script_watch().end();
  if (--m_depth == 0) {
    // The outermost run has ended: a stop is over, and functions that a
    // reset retired while they ran can go now.
    m_halted = false;
    m_lines = 0;
    m_retired.clear();
  }
  return 1;
}

// Takes the arguments from the first "(" to the last ")", so "f(a, g(b))" calls f with "a, g(b)".
// Without a parenthesis the whole text is the name and there are no arguments. The function's
// result is dropped.
int CDelvoScriptFunctionManager::RunCall(const CString& call, intptr_t context) {
  if (context != 0) m_context = context;
  const int open = call.Find(u'(');
  CString name = open < 0 ? call : call.Left(open);
  name.Trim();
  CString args = open < 0 ? CString() : call.Mid(open + 1);
  const int close = args.ReverseFind(u')');
  if (close >= 0) args = args.Left(close);
  CString result;
  return RunFunctionByName(name, args, result, context);
}

CString CDelvoScriptFunctionManager::GetFunctionHeader(int index) const {
  if (index < 0 || index >= GetFunctionCount()) return CString();
  return m_functions[size_t(index)]->GetHeader();
}

// Functions are moved rather than destroyed, because one of them may be running and have asked for
// the reset. The globals go at once; open files and the spreadsheet link are kept.
int CDelvoScriptFunctionManager::ResetTable() {
  for (auto& f : m_functions) m_retired.push_back(std::move(f));
  m_functions.clear();
  m_globals.RemoveAll();
  return 1;
}

void CDelvoScriptFunctionManager::DeleteRetiredFunctions() {
  // A function that opened another project is still on the stack: it goes
  // when the outermost run ends.
  if (m_depth == 0) m_retired.clear();
}

int CDelvoScriptFunctionManager::SetGlobal(const CString& name, const CString& value) {
  const int i = m_globals.Find(name);
  if (i < 0) return 0;
  if (value.GetLength() > kMaxTextLength) {
    // During a run the check throws, so the return below is not reached. Outside a run a halt
    // would stay set, since it is cleared only when an outermost run ends, so the value is just
    // refused.
    if (m_depth > 0) CheckTextLength(value);  // a running script halts
    return 0;
  }
  m_globals.values[i] = value;
  return 1;
}

// Replaces a global's name in `text` by its value; text that names no global is left unchanged.
int CDelvoScriptFunctionManager::ResolveGlobal(CString& text) {
  const int i = m_globals.Find(text);
  if (i < 0) return 0;
  text = m_globals.values[i];
  return 1;
}

int CDelvoScriptFunctionManager::GetGlobalType(const CString& name) {
  const int i = m_globals.Find(name);
  return i < 0 ? SCRIPT_NO_VARIABLE : m_globals.types[i];
}

int CDelvoScriptFunctionManager::CallCommandProc(int code, intptr_t sub_code, void* data) {
  return m_commandProc ? m_commandProc(code, sub_code, data) : -1;
}

// The count runs on through nested calls and starts again only after the outermost run, so the
// bound covers the whole run. With a bound of 3, the fourth line halts.
bool CDelvoScriptFunctionManager::CountLine() {
  if (m_halted) return false;
  if (++m_lines > m_maxLines) {
    Halt(u"The script ran too long (without end?) and was stopped.");
    return false;
  }
  return !stopped_by_watch();
}

// Turns the watch's answer into a halt with the matching message; true means the caller must stop.
bool CDelvoScriptFunctionManager::stopped_by_watch() {
  switch (plat_thread_script_watch().check()) {
    case plat_script_stop::none: return false;
    case plat_script_stop::time: Halt(kPlatScriptTimeLimit); return true;
    case plat_script_stop::user: Halt(kPlatScriptUserStop); return true;
  }
  return false;
}

// 150 running calls and 250 open blocks reach the bound of 400, so the next block is refused. A
// refused block is not counted, so LeaveBlock belongs only after a true result.
bool CDelvoScriptFunctionManager::EnterBlock() {
  if (m_halted) return false;
  if (m_depth + m_blocks >= kMaxNesting) {
    Halt(u"The script nests its calls and blocks too deeply and was stopped.");
    return false;
  }
  ++m_blocks;
  return true;
}

// The check after the sleep catches a time limit or user stop that came during it.
bool CDelvoScriptFunctionManager::Sleep(uint64_t ms) {
  if (m_halted) return false;
  plat_thread_script_watch().sleep(ms);
  return !stopped_by_watch();
}

bool CDelvoScriptFunctionManager::WaitFor(HANDLE process) {
  if (m_halted) return false;
  plat_thread_script_watch().wait(process, INFINITE);
  return !stopped_by_watch();
}

// Halts and then throws, so the code that made the text does not go on to use it. The exact limit
// is still allowed.
void CDelvoScriptFunctionManager::CheckTextLength(const CString& text) {
  if (text.GetLength() <= kMaxTextLength) return;
  Halt(u"The script made a text longer than 16,777,216 characters and was stopped.");
  throw script_abort();
}

// Only the first reason is shown. The flag is set before the box opens, because a modal box
// handles messages and a script call made meanwhile must already find the run halted.
void CDelvoScriptFunctionManager::Halt(const char16_t* message) {
  if (m_halted) return;
  m_halted = true;
  ShowError(message);
}

// Created on first use, so scripts that don't use the spreadsheet never make a link.
CDDEExcelManager& CDelvoScriptFunctionManager::ExcelLink() {
  if (!m_pExcel) m_pExcel = std::make_unique<CDDEExcelManager>();
  return *m_pExcel;
}

int CDelvoScriptFunctionManager::MessageBox(const CString& text, const CString& caption, UINT style) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, caption, style);
}

void CDelvoScriptFunctionManager::ShowError(const CString& text) { AfxMessageBox(text, MB_OK); }

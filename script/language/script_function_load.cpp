// A function's lines as loading stores them, and its header.
#include "script/language/function_table.h"
#include "script/language/script_text.h"

// The whole word must match, in either case. On no match `type` and `initial` stay untouched, so a
// caller needs its own fallback, as AddLine has.
bool ScriptTypeFromWord(const CString& word, int& type, CString& initial) {
  struct row {
    const char16_t* word;
    int type;
    const char16_t* initial;
  };
  static const row kTypes[] = {{u"string", SCRIPT_STRING, u""},   {u"integer", SCRIPT_INTEGER, u"0"},
                               {u"float", SCRIPT_FLOAT, u"0.0"},  {u"double", SCRIPT_DOUBLE, u"0.0"},
                               {u"boolean", SCRIPT_BOOLEAN, u"FALSE"}};
  for (const row& r : kTypes)
    if (word.CompareNoCase(r.word) == 0) {
      type = r.type;
      initial = r.initial;
      return true;
    }
  return false;
}

void CDelvoScriptFunction::AddLine(const CString& source) {
  CString line = source;
  line.Trim();
  // The first character is copied as it stands because the loop looks from index 1; an empty or
  // one-character line has nothing to fold.
  if (line.GetLength() > 1) {
    // From the second character on, tabs are blanks and runs of blanks one.
    CString rest;
    bool blank = false;
    for (int i = 1; i < line.GetLength(); ++i) {
      const char16_t c = line[i] == u'\t' ? u' ' : line[i];
      if (c == u' ' && blank) continue;
      blank = c == u' ';
      rest += c;
    }
    line = line.Left(1) + rest;
  }
  // "if(x" becomes "if (x", so that the word is followed by a blank however the line was typed.
  if (StartsNoCase(line, u"if(")) line.Insert(2, u' ');
  if (StartsNoCase(line, u"for(")) line.Insert(3, u' ');
  // A header line is stored like any other before it is taken apart below.
  m_arrLines.Add(line);
  if (!StartsNoCase(line, u"sub ")) return;

  const int open = line.Find(u'(');
  // Four characters are "sub ": in "Sub Add(ByVal a as integer) as float" the parenthesis is at 7,
  // so three characters from 4 give "Add".
  m_strName = open < 0 ? line.Mid(4) : line.Mid(4, open - 4);
  m_nReturnType = SCRIPT_NONE;
  CString header = line;
  const int close = header.Find(u')');
  if (close >= 0) {
    CString after = header.Mid(close + 1);
    after.Trim();
    // Skips "as " in the trimmed rest, so "as float" leaves "float". A word not in the table
    // leaves the type at SCRIPT_NONE.
    const CString word = after.Mid(3);
    struct row {
      const char16_t* word;
      int type;
    };
    static const row kReturnTypes[] = {{u"String", SCRIPT_STRING},   {u"float", SCRIPT_FLOAT},
                                       {u"integer", SCRIPT_INTEGER}, {u"double", SCRIPT_DOUBLE},
                                       {u"boolean", SCRIPT_BOOLEAN}};
    for (const row& r : kReturnTypes)
      if (word.CompareNoCase(r.word) == 0) m_nReturnType = r.type;
    header = header.Left(close + 1);
  }
  if (open < 0 || close < 0 || close < open) return;
  // The 2 takes off both parentheses; this relies on the header having been cut just after the ")"
  // above.
  CString list = header.Mid(open + 1, header.GetLength() - open - 2);
  CStringArray parts;
  SplitArguments(list, parts, 0);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    const CString& part = parts[i];
    const int as = part.Find(u" as ");
    if (as < 0) continue;  // no type word: not a parameter (lists stay aligned)
    // Drops a six-character lead such as "ByVal ": in "ByVal a as integer" the " as " is at 7,
    // giving the name "a" and, from 11, the word "integer".
    CString name = part.Left(as).Mid(6);
    name.Trim();
    CString word = part.Mid(as + 4);
    word.Trim();
    int type = 0;
    CString initial;
    // A parameter with an unknown type word is kept as a string, so that
    // the call's arguments still bind by position.
    if (!ScriptTypeFromWord(word, type, initial)) type = SCRIPT_STRING, initial.Empty();
    m_params.Add(name, type, initial);
  }
}

// The first four characters go unchecked, so the line must be a "sub " header. Inner blanks and
// tabs stay as read, unlike in AddLine.
void CDelvoScriptFunction::SetHeader(const CString& line_as_read) {
  CString header = line_as_read;
  header.Trim();
  header = header.Mid(4);
  header.Trim();
  m_strHeader = header;
}

// The line language's static checks (see script_check.h).
#include "script/language/script_check.h"

#include <vector>

#include "script/language/script_function.h"
#include "script/language/script_text.h"

namespace {

// A block still waiting for its end, kept with its opening line so that a failure can point there.
struct open_block {
  bool is_for;
  int line;
  CString source;
};

// The line as the loader keeps it: trimmed, blanks run together, "if(" and
// "for(" given their blank.
CString normal_form(const CString& source) {
  // For example, "  if(a  =  b)" is trimmed, its double blanks become single ones, and the insert
  // at 2 gives "if (a = b)". The block tests below rely on that blank after the keyword.
  CString line = source;
  line.Trim();
  CString out;
  bool blank = false;
  for (int i = 0; i < line.GetLength(); ++i) {
    const char16_t c = line[i] == u'\t' ? u' ' : line[i];
    if (c == u' ' && blank) continue;
    blank = c == u' ';
    out += c;
  }
  if (StartsNoCase(out, u"if(")) out.Insert(2, u' ');
  if (StartsNoCase(out, u"for(")) out.Insert(3, u' ');
  return out;
}

// Whether a statement of the language takes the line (the run's handlers,
// in their order).
bool statement(const CString& line) {
  if (line.Left(2) == u"//" || line.Left(1) == u"'") return true;
  if (ContainsNoCase(line, u"msgbox")) return true;
  if (StartsNoCase(line, u"exit ") || StartsNoCase(line, u"return")) return true;
  if (StartsNoCase(line, u"dim ")) {
    const int as = line.Find(u" as ");
    if (as < 0) return false;
    // The 4 skips " as ": in "dim n as integer" it is found at 5, so the word starts at 9.
    CString word = line.Mid(as + 4);
    word.Trim();
    int type = 0;
    CString initial;
    return ScriptTypeFromWord(word, type, initial);
  }
  return line.Find(u'=') >= 0 || StartsNoCase(line, u"call ");
}

}  // namespace

// Makes one pass over the lines with a stack of open blocks. An end has to match the block on top
// of the stack, so an "end for" directly inside an "if" fails at its own line. `failure` may be
// null when the caller wants just the verdict.
bool CheckScriptText(const CString& text, script_check_failure* failure) {
  auto fail = [failure](int line, const CString& source, const char16_t* description) {
    if (failure) *failure = script_check_failure{line, source, description};
    return false;
  };
  bool in_function = false;
  std::vector<open_block> blocks;
  int number = 0;
  // With `<=` the text after a final line break counts as one more, empty line; the position then
  // becomes the length plus one, which ends the loop.
  for (int at = 0; at <= text.GetLength();) {
    int end = text.Find(u'\n', at);
    if (end < 0) end = text.GetLength();
    CString source = text.Mid(at, end - at);
    at = end + 1;
    ++number;
    // Drops the carriage return of a Windows line ending, so the reported source does not carry
    // it.
    if (!source.IsEmpty() && source[source.GetLength() - 1] == u'\r') source = source.Left(source.GetLength() - 1);
    const CString line = normal_form(source);
    if (line.IsEmpty()) continue;
    if (StartsNoCase(line, u"sub ")) {
      // Leaving the loop with a block open hands over to the test after it, which reports the
      // block's opening line instead of this one.
      if (!blocks.empty()) break;
      in_function = true;
      continue;
    }
    if (StartsNoCase(line, u"end sub")) {
      if (!blocks.empty()) break;
      in_function = false;
      continue;
    }
    // Outside a function only declarations count; the loader passes over
    // the rest.
    if (!in_function) continue;
    if (StartsNoCase(line, u"if (")) {
      blocks.push_back({false, number, source});
    } else if (StartsNoCase(line, u"for (")) {
      // The header starts at 5, after "for (", and runs to the last ")", so brackets inside it
      // stay part of it.
      const int close = line.ReverseFind(u')');
      const CString header = close > 5 ? line.Mid(5, close - 5) : line.Mid(5);
      CStringArray parts;
      if (SplitArguments(header, parts, 0) < 3)
        return fail(number, source, u"A for loop needs its start, its end and its step.");
      blocks.push_back({true, number, source});
    } else if (StartsNoCase(line, u"end if") || StartsNoCase(line, u"endif")) {
      if (blocks.empty() || blocks.back().is_for) return fail(number, source, u"End if without its if.");
      blocks.pop_back();
    } else if (StartsNoCase(line, u"end for")) {
      if (blocks.empty() || !blocks.back().is_for) return fail(number, source, u"End for without its for.");
      blocks.pop_back();
    } else if (!statement(line)) {
      return fail(number, source, u"No statement of the language takes this line.");
    }
  }
  if (!blocks.empty()) {
    // The last entry is the innermost open block, so with two left open the inner one is reported.
    const open_block& b = blocks.back();
    return fail(b.line, b.source, b.is_for ? u"The for loop has no end for." : u"The if has no end if.");
  }
  return true;
}

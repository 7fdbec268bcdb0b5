/*
 * Turns a built-in's raw argument text into usable values: the text is split, pieces are fetched
 * with a bounds check that throws script_abort, then resolved in the running function, whose owner
 * also carries the requests.
 */
#include "script/builtins/builtin_support.h"

namespace builtin {

CStringArray Split(const CString& args) {
  CStringArray pieces;
  SplitArguments(args, pieces, 0);
  return pieces;
}

CString Piece(const CStringArray& pieces, int i) {
  if (i < 0 || i >= pieces.GetSize()) throw script_abort();
  return pieces[i];
}

CString Resolved(builtin_call& c, const CStringArray& pieces, int i) {
  CString value = Piece(pieces, i);
  c.fn.ResolveValue(value);
  return value;
}

// With both flags set, ResolveValue gets the text StripQuotes left; c.args itself stays unchanged.
CString Whole(builtin_call& c, bool unquote, bool resolve) {
  CString value = c.args;
  if (unquote) StripQuotes(value);
  if (resolve) c.fn.ResolveValue(value);
  return value;
}

int Command(builtin_call& c, int code, intptr_t sub_code, void* data) {
  return c.fn.GetOwner()->CallCommandProc(code, sub_code, data);
}

script_requests Requests(builtin_call& c) { return script_requests{*c.fn.GetOwner(), &c.fn}; }

CString ModelFolder(builtin_call& c) { return Requests(c).ProjectText(16); }

}  // namespace builtin

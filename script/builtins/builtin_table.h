#pragma once
// The built-ins of the line language: one table of rows, each a name, the
// statement form it serves (a "call" statement or an expression), its
// handler and how it ends the running function. The dispatcher tries the
// rows of a form in table order; the first whole-name match without regard
// to case wins.
#include "platform/framework/afx.h"
#include "script/language/function_table.h"

enum builtin_form : int { BUILTIN_CALL = 1, BUILTIN_FUNCTION = 0 };

// What a handler gets: the running function, the name as written, the
// argument text and, for expressions, the result text to fill.
struct builtin_call {
  CDelvoScriptFunction& fn;
  const CString& name;
  const CString& args;
  CString& result;
};

// A call handler's answer is ignored unless its row ends the function; an
// expression handler answers 1 when it produced its value, else 0.
using builtin_handler = int (*)(builtin_call& call);

struct builtin_row {
  builtin_form form;
  const char16_t* name;
  builtin_handler handler;
  // 0: the line index moves on; 1: the function ends and the dispatcher
  // answers 1; -1: the function ends and the dispatcher answers -1.
  int ends;
};

// The whole table, in the order the rows are tried.
const builtin_row* BuiltinRows(size_t* count);
// The first row of `form` whose name matches; null when none.
const builtin_row* FindBuiltin(builtin_form form, const CString& name);

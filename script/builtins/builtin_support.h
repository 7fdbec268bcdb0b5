#pragma once
// Argument handling shared by the built-in families: splitting, resolving,
// the pieces a built-in reads, and the requests it sends.
#include "script/builtins/builtin_table.h"
#include "script/language/host_requests.h"
#include "script/language/script_text.h"

namespace builtin {

// The argument text cut at commas outside quotes.
CStringArray Split(const CString& args);
// Piece `i`; a piece the call does not have aborts the running function.
CString Piece(const CStringArray& pieces, int i);
// Piece `i` resolved in the running function.
CString Resolved(builtin_call& c, const CStringArray& pieces, int i);
// The whole argument text unquoted (and resolved).
CString Whole(builtin_call& c, bool unquote, bool resolve);
// Delvo's request function through the table.
int Command(builtin_call& c, int code, intptr_t sub_code, void* data);
// The request functions with the running function as scope.
script_requests Requests(builtin_call& c);
// The project's model folder (query 16), ending with "\".
CString ModelFolder(builtin_call& c);

}  // namespace builtin

// The families' handlers, named after their rows.
#define BUILTIN(name) int name(builtin_call& c)

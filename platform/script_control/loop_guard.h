#pragma once
// The JavaScript engine we link has no interrupt check, so a script whose
// loop never ends would hold the program for ever. Before code reaches the
// engine, every loop's condition and every function's entry get a check
// (texts the caller gives), which counts and stops the script past its
// bound.
//
// The rewrite keeps every line where it was (nothing added holds a line
// break), so the engine's line numbers stay those of the file. It reads
// strings, comments and regular expressions as the language does, so text
// in them is never changed.
#include <string>
#include <string_view>

// `source` with the expression `loop_check` at each loop's test
// (`while (check && (c))`, `for (a; check && (c); b)`; `for (x in o)` ends
// by itself and is left) and the statements `entry` first in each function
// body (recursion that catches its own errors could otherwise run for
// ever).
// With `eval_source`, code made at run time is guarded too: every call of
// eval passes its argument through the function named `eval_source` first
// (`eval(g(x))`, so the call keeps its own scope), and eval named as a value
// gets `eval_alias` put before its name (the guarded global form).
std::string plat_guard_loops(std::string_view source, std::string_view loop_check, std::string_view entry,
                             std::string_view eval_source = {}, std::string_view eval_alias = {});

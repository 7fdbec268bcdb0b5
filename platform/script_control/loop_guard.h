#pragma once
// The JavaScript engine we link has no interrupt check, so a script whose
// loop never ends would hold the program for ever. Before code reaches the
// engine, every loop's condition and every function's entry get a call of
// a guard function, which counts and stops the script past its bound.
//
// The rewrite keeps every line where it was (nothing added holds a line
// break), so the engine's line numbers stay those of the file. It reads
// strings, comments and regular expressions as the language does, so text
// in them is never changed.
#include <string>
#include <string_view>

// `source` with `guard` called at each loop's test (`while (g() && (c))`,
// `for (a; g() && (c); b)`; `for (x in o)` ends by itself and is left) and
// at the start of each function body (recursion that catches its own
// errors could otherwise run for ever).
std::string plat_guard_loops(std::string_view source, std::string_view guard);

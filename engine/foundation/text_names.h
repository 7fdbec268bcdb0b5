#pragma once
// Comparing names the way the engine's users write them: without regard to
// case (through the language file's tables), optionally with "_" standing for
// a blank and with one surrounding quote ignored; and the small text routines
// that turn names between their written and stored forms.

// Flags of name_compare_flags.
constexpr int NAME_UNDERSCORE_IS_BLANK = 1;
constexpr int NAME_IGNORE_QUOTES = 2;

// 0 when equal, else negative or positive. `limit` >= 0 stops the comparison
// after that many bytes of `a` (equal so far gives 0); a negative limit means
// none (also for the _n variants below).
int name_compare_flags(const char* a, const char* b, int flags, int limit);

int name_compare(const char* a, const char* b);
int name_compare_q(const char* a, const char* b);    // quotes ignored
int name_compare_qu(const char* a, const char* b);   // quotes ignored, "_" is " "
int name_compare_u(const char* a, const char* b);    // "_" is " "
int name_compare_u_n(const char* a, const char* b, int limit);
int name_compare_n(const char* a, const char* b, int limit);
int name_compare_q_n(const char* a, const char* b, int limit);

// In place: "_" to " ".
char* underscores_to_blanks(char* text);
// In place: " " and "," to "_".
char* blanks_to_underscores(char* text);
// In place: " " to "_" only (the underscore display of names).
char* blanks_only_to_underscores(char* text);
// In place: drops leading and trailing blanks and turns every run of
// blank-class characters into one " ".
char* collapse_blanks(char* text);
// Bytes before the end of the text or its first line break.
int line_length(const char* text);

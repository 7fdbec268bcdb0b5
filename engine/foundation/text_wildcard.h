#pragma once
// Matching names against a user's pattern: each name character folded
// through the language file's upper-case tables and compared with the
// pattern's (which callers give in upper case; plain ASCII letters of the
// pattern are folded too), "*" any run of characters, "?" one character (a
// whole UTF-8 character). A "*" swallows any "*" and "?" right after it, and
// wildcards left over when the name ends match nothing: "*TION?" matches
// "POPULATION".

// 1 when `name` matches `pattern`, else 0. An empty pattern matches only an
// empty name.
int wildcard_match(const char* name, const char* pattern);

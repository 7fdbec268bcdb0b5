#pragma once
// Matching names against a user's pattern: letters compared case-folded
// (the language file's tables), "*" any run of characters, "?" one character
// (a whole UTF-8 character).

// Non-zero when `name` matches `pattern`.
int wildcard_match(const char* name, const char* pattern);

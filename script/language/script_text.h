#pragma once
// The small text routines of the line language. Every value is a text; these
// cut argument texts, strip quotes and read and write numbers the way every
// statement and built-in does. A character stands "outside quotes" when it
// is not between a double quote and the next one.
#include <optional>

#include "platform/framework/afx.h"

// First index at or after `start` where `ch` stands outside quotes; -1.
int FindUnquoted(const CString& text, char16_t ch, int start = 0);
// Last index where `ch` stands outside quotes, walking from the end; -1.
int ReverseFindUnquoted(const CString& text, char16_t ch);
// 0 for an empty text, else one more than the commas outside quotes.
int CountArguments(const CString& text);
// Appends the trimmed, unquoted arguments of `text` to `list` (not emptied
// first) and returns the list's size. With `inner` 1 only what lies between
// the first "(" and the first ")" outside quotes is split.
int SplitArguments(const CString& text, CStringArray& list, int inner);
// Removes one pair of enclosing double quotes.
void StripQuotes(CString& text);
// Keeps what follows the first "(" and precedes the last ")".
void StripOuterParentheses(CString& text);

// Whole-text comparison without regard to case.
bool SameNoCase(const CString& a, const char16_t* b);
// The first `count` characters compared without regard to case.
bool StartsNoCase(const CString& text, const char16_t* prefix);
// `word` anywhere in `text`, without regard to case.
bool ContainsNoCase(const CString& text, const char16_t* word);

// Numbers as a C scan reads them: leading blanks skipped, the scan stops at
// the first character that does not fit; nothing read gives no value.
std::optional<int> ScanInt(const CString& text);
std::optional<float> ScanFloat(const CString& text);
std::optional<double> ScanDouble(const CString& text);
// Conversions: a text without a leading number gives 0.
int ConvertInt(const CString& text);
double ConvertDouble(const CString& text);

// "%d" and "%f" (six decimals) of a number.
CString IntText(long long value);
CString FloatText(double value);

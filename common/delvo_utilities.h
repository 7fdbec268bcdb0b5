#pragma once
// Small string helpers, a string array that appends unique entries, and the
// stored forms of two records of screen files: the font record (a LOGFONT)
// and the name-and-value record.
#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_array.h"
#include "platform/framework/afx_string.h"
#include "platform/win32/gdi_text.h"

// Formats into at most 1023 units (a pair is never split) and assigns the
// text to *out. The length kept, or -1 when the text was cut.
int FormatToCStringArgs(CString* out, const char16_t* format, const CFormatArg* args, size_t count);
template <class... A>
int FormatToCString(CString* out, const char16_t* format, const A&... args) {
  const CFormatArg list[] = {CFormatArg(args)..., CFormatArg(0)};
  return FormatToCStringArgs(out, format, list, sizeof...(A));
}

// The first index from `start` where `ch` stands outside double-quoted
// stretches (each double quote from `start` on toggles "inside"), or -1.
int FindCharOutsideQuotes(const CString* text, int start, char16_t ch);
// The same with the character given as 8 bits and compared as a signed
// char, so only characters below 0x80 are found.
int FindNarrowCharOutsideQuotes(const char16_t* text, char ch, int start);
int FindCharOutsideQuotesA(const char* text, char ch, int start);

// Replaces every occurrence of `find` (without regard to case, found in the
// text as it was, left to right, without overlap) by `replacement`.
void ReplaceNoCase(CString* text, const CString& find, const CString& replacement);

class CDelvoStringArray : public CStringArray {
 public:
  ~CDelvoStringArray() override = default;
  // The new index, or -1 when an equal entry (without regard to case) is there.
  INT_PTR AddUnique(const CString& text);
  // The same, comparing exactly.
  INT_PTR AddUniqueCase(const CString& text);
};

// Height, width, escapement, orientation, weight (32 bits each), the eight
// byte fields, then the face name as an archive string. A stored name of 32
// units or more keeps its first 31 (the rest is read and dropped). Storing
// into a loading archive throws readOnly, loading from a storing one
// writeOnly; short data endOfFile.
void WriteLogFont(CArchive& ar, const LOGFONTW& font);
void ReadLogFont(CArchive& ar, LOGFONTW& font);
// The name as an archive string, then the value as a 32-bit float.
void WriteNamedValue(CArchive& ar, const CString& name, float value);
void ReadNamedValue(CArchive& ar, CString& name, float& value);

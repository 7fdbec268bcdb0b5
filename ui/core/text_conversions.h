#pragma once
// Delvo's wide text and the engine's UTF-8 text, converted through the
// platform's code-page functions (UTF-8, no flags).
#include <string>

// The UTF-8 form of `text` (without its terminator) into `out`: its length
// in bytes, 0 for a null or empty text (`out` emptied), -1 when it cannot
// be converted (`out` emptied).
int ToUtf8(const char16_t* text, std::string& out);
// The number of wide characters `bytes` bytes of UTF-8 convert to; 0 for a
// null or empty text.
int Utf8Length(const char* text, int bytes);
// Converts into `buffer`, which holds at least Utf8Length units (nothing is
// terminated): the number written; 0 for a null or empty text.
int FromUtf8(const char* text, int bytes, char16_t* buffer);
// A new wide buffer (delete[]) of the converted length plus one, converted
// and terminated, into *out: the number of characters, 0 for an empty text
// (a buffer holding only the terminator) or -1 without `out`.
int MultiByteToWideAlloc(const char* text, int bytes, char16_t** out);

#pragma once
// Characters of the engine's UTF-8 text: classes and case through the language
// file's tables (code points U+0000..U+0587; anything above has class 0 and
// maps to itself), and the small decoding and encoding routines every scanner
// uses. Positions are byte offsets into NUL-terminated text.
#include <cstdint>

// Class bits of a code point (CC_* of lang_file.h); 0 from 1416 up.
int char_class(int32_t code_point);

// Start of the character that contains `position`: backs over continuation
// bytes to a lead byte whose sequence covers the position (at most 3 bytes
// back); the position itself when there is none.
int utf8_char_start(const char* text, int position);

// The code point of the character containing `position`. `out_length` gets
// the bytes from the position to the end of that character; a malformed
// sequence gives the byte at the position as code point and length 0.
int32_t utf8_decode_at(const char* text, int position, int* out_length);

// Writes 1 to 4 bytes (no terminator) and returns their count. A value that is
// no Unicode scalar value is written as U+FFFD.
int utf8_encode(int32_t code_point, char* out);

// Case mapping through the language file's tables, in place. A character is
// only replaced by one whose encoding has the same length, so the text never
// grows and every position keeps its meaning.
void utf8_upper_in_place(char* text);
void utf8_lower_in_place(char* text);

// Writes the upper- (lower-) cased first character of `text` to `out` (no
// terminator) and returns its byte length, which is also the length of the
// character read; 0 at the end of the text. A malformed byte is copied as is.
int utf8_char_upper_copy(const char* text, char* out);
int utf8_char_lower_copy(const char* text, char* out);

// The byte length of the character at `position` of `text` when its upper-case
// form is the character at `other_position` of `other`; 0 otherwise, and 0 when
// either text ends there.
int utf8_char_matches(const char* text, int position, const char* other, int other_position);

// Case mapping of one code point (same-length rule as above).
int32_t utf8_upper_code_point(int32_t code_point);
int32_t utf8_lower_code_point(int32_t code_point);

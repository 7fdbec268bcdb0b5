#pragma once
// Conversions between the engine's UTF-8 and the system's UTF-16 used by the
// wrappers of utf8_layer.h: counted texts, results cut to a caller's buffer,
// and the mapping of offsets between the two forms of one text.
#include <string>
#include <string_view>

// The UTF-16 form of `bytes` bytes of `text` (all of it up to its zero byte
// when `bytes` is negative); a null text gives the empty string.
std::u16string utf8_counted_to_wide(const char* text, int bytes);

// Writes the UTF-8 form of `text` into `buffer` (at most `size` bytes with the
// terminator), cut before a character that would not fit. Returns the bytes
// written without the terminator; 0 (and nothing written) when `size` < 1.
int wide_to_utf8_buffer(std::u16string_view text, char* buffer, int size);

// UTF-16 position of byte offset `offset` of `utf8`: characters that begin
// before the offset count when `round_up`, otherwise only those that end at
// or before it. Offsets beyond the text give the text's UTF-16 length.
int utf8_offset_to_wide(std::string_view utf8, int offset, bool round_up);
// Byte offset of UTF-16 position `position` of `wide`; a position inside a
// surrogate pair counts the whole pair.
int wide_offset_to_utf8(std::u16string_view wide, int position);

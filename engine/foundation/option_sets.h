#pragma once
// Option sets: an analysis tool keeps its options in a fixed record and
// stores them as one line of comma-separated values, read and written by a
// descriptor of (offset, type) pairs. Also the font and colour texts that
// option sets and tool outputs write.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/foundation/settings_fonts.h"

// Field types of a descriptor entry; types 7 and above are text buffers of
// that many bytes (at most type - 1 characters and a terminator).
constexpr int32_t TOPT_INT = 0;    // 32-bit integer
constexpr int32_t TOPT_BYTE = 1;   // byte
constexpr int32_t TOPT_FLOAT = 2;  // 32-bit float, "NA" for the missing value
constexpr int32_t TOPT_FONT = 3;   // font_desc
constexpr int32_t TOPT_LONG = 4;   // 32-bit integer (the stored width, whatever the machine's long is)
constexpr int32_t TOPT_TEXT_MIN = 7;

struct toptset_descriptor {
  int32_t offset;  // -1 ends the table
  int32_t type;
};

// Reads an option-set line into `record`. A field whose text does not read
// keeps its value; a line that ends early leaves the remaining fields as they
// were.
void read_toptset(const char* line, void* record, const toptset_descriptor* descriptor);
// Writes one option-set line (each field followed by a comma, then a line
// break) to `out`.
void write_toptset(FILE* out, const void* record, const toptset_descriptor* descriptor);
// The same line as a text (without the line break), for writers that do not
// go to a file.
std::string toptset_text(const void* record, const toptset_descriptor* descriptor);

// The font text "face|size|style|colour" (the face left out without
// `with_face`): to `out` when given, else into a new text in scratch memory
// that is returned (null when written to a file).
char* write_font_text(const font_desc* font, FILE* out, int with_face);
// The colour text "red-green-blue" (-1 and -2 as that value three times): to
// `out` when given, else into `buffer` (at least 16 bytes) when given; the
// text written, or null when written to a file.
const char* write_rgb_text(int32_t colour, FILE* out, char* buffer);

#pragma once
// Font records of the engine's settings and their one-line text form
// "face|size|style|colour" (for example "Arial|10|B|0-0-255"), which settings
// files and settings lines use. Any field of the text may be empty or missing.
#include <cstdint>

// Style bits of a font record.
constexpr uint8_t FONT_BOLD = 1;
constexpr uint8_t FONT_ITALIC = 2;
constexpr uint8_t FONT_UNDERLINE = 4;
constexpr uint8_t FONT_STRIKE_OUT = 8;
constexpr uint8_t FONT_TURN_90 = 16;
constexpr uint8_t FONT_TURN_270 = 32;  // always together with FONT_TURN_90

constexpr int FONT_FACE_BYTES = 32;  // at most 31 bytes of UTF-8 and a terminator

// One font: a Windows colour value (red, green, blue in the low three bytes,
// -1 none), the size in points, the style bits and the face name.
struct font_desc {
  int32_t colour;
  int8_t size;
  uint8_t style;
  uint8_t reserved[2];  // keeps the face on a word boundary, always 0
  char face[FONT_FACE_BYTES];
};
static_assert(sizeof(font_desc) == 40, "a font record is 40 bytes");

// Flags of the fields a font text gave.
constexpr int FONT_GAVE_COLOUR = 1;
constexpr int FONT_GAVE_SIZE = 2;
constexpr int FONT_GAVE_FACE = 4;
constexpr int FONT_GAVE_STYLE = 8;

// Reads a font text into `record`. The face is taken only when it begins with
// a letter or "@"; the size only when above 0 (sizes above 127 are held at
// 127, the most the record holds); a style field that is present, even empty,
// sets the style (empty: plain; a number; or letters B I U S V D); the colour
// only when its text gives a colour (not -1). With `defaults`, every field the
// text did not give is copied from it (`defaults` may be `record` itself).
// `cursor` (may be null) gets the position after the colour text. Returns the
// FONT_GAVE_* flags, 0 for an empty or missing text.
int parse_font_spec(font_desc* record, const char* text, const font_desc* defaults, const char** cursor);

// The font text of a record, which parse_font_spec reads back to the same
// record: style as letters where they can say it (else as a number), an
// empty style field for plain, an empty colour field for no colour. In
// scratch memory.
char* font_spec_text(const font_desc* record);

// Copies `face` into a record's face, cut to 31 bytes without splitting a
// character.
void set_font_face(font_desc* record, const char* face);

// The default font records: DefaultVariableFace for the records without a
// face of their own, then the sizes and faces of the defaults (record 2 takes
// DefaultFixedFace), and the sketch sizes that go with them (PolarityOffset
// field 1 14, ArrowheadSize fields 1 and 2 14 and 8). Measuring the screen
// and loading the button bitmaps belong to the window layer.
void set_default_fonts();
// Gives the eleven records without a face of their own (PrintFonts,
// GraphFonts, GraphLegendFonts and the second record of DefaultFonts) the
// DefaultVariableFace.
void copy_default_font_faces();

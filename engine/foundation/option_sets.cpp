// Option-set lines and the font and colour texts in them.
#include "engine/foundation/option_sets.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_colours.h"

namespace {

constexpr char STYLE_LETTERS[] = "BIUSVD";  // bit values 1, 2, 4, 8, 16, 32

unsigned char* field(void* record, const toptset_descriptor& d) { return static_cast<unsigned char*>(record) + d.offset; }
const unsigned char* field(const void* record, const toptset_descriptor& d) {
  return static_cast<const unsigned char*>(record) + d.offset;
}

// The face is copied and terminated at its last byte, so a full, unterminated face can't be read
// past its end. Without the face the text still begins with a bar, which keeps the positions of
// the other parts.
std::string font_text(const font_desc* font, bool with_face) {
  char face[FONT_FACE_BYTES];
  std::memcpy(face, font->face, sizeof face);
  face[FONT_FACE_BYTES - 1] = 0;
  std::string text = with_face ? face : "";
  text += '|';
  text += std::to_string(font->size);
  text += '|';
  // Letters follow bit order: style 5 has bits 1 and 4 set and gives "BU".
  for (int bit = 0; bit < 6; ++bit)
    if (font->style & (1u << bit)) text += STYLE_LETTERS[bit];
  text += '|';
  char colour[40];
  write_rgb_text(font->colour, nullptr, colour);
  return text + colour;
}

// Gives the text of one field with its closing comma, which read_toptset relies on to find the
// next field. Numbers are copied out with memcpy because the offset comes from a table and needn't
// suit the type's alignment.
std::string field_text(const void* record, const toptset_descriptor& d) {
  const unsigned char* p = field(record, d);
  char number[64];
  switch (d.type) {
    case TOPT_INT:
    case TOPT_LONG: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      std::snprintf(number, sizeof number, "%d,", v);
      return number;
    }
    case TOPT_BYTE:
      std::snprintf(number, sizeof number, "%d,", *p);
      return number;
    case TOPT_FLOAT: {
      float v;
      std::memcpy(&v, p, sizeof v);
      if (is_na(v)) return "NA,";
      // "%g" keeps six significant digits, so a float such as 0.1234567 is stored as 0.123457 and
      // reads back slightly different.
      std::snprintf(number, sizeof number, "%g,", static_cast<double>(v));
      return number;
    }
    case TOPT_FONT: {
      font_desc font;
      std::memcpy(&font, p, sizeof font);
      return font_text(&font, true) + ",";
    }
    default:
      // From TOPT_TEXT_MIN on, the type number is itself the buffer size in bytes, so smaller
      // values without a case of their own are unknown.
      if (d.type < TOPT_TEXT_MIN) {
        report_message(LEVEL_INTERNAL, "Unknown type %d in write_toptset", d.type);
        return "";
      }
      // A buffer that was never terminated is still read within its size.
      return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size_t(d.type))) +
             ",";
  }
}

// Reads one field at `cursor`; the cursor is left where the field's text
// ended (the caller moves on to the next comma).
void read_field(const char* cursor, void* record, const toptset_descriptor& d) {
  unsigned char* p = field(record, d);
  switch (d.type) {
    case TOPT_INT:
    case TOPT_LONG: {
      int32_t v;
      // The value goes through a local and is stored only after a successful read, so a failed one
      // leaves the record's bytes alone.
      if (text_scanf(cursor, "%d,", &v) == 1) std::memcpy(p, &v, sizeof v);
      return;
    }
    case TOPT_BYTE: {
      int32_t v;
      // Only the low eight bits are kept: 300 is stored as 44.
      if (text_scanf(cursor, "%d,", &v) == 1) *p = static_cast<unsigned char>(v);
      return;
    }
    case TOPT_FLOAT: {
      // Leading blanks are skipped by hand because the comparison with "NA" needs the first real
      // character.
      const char* s = cursor;
      while (*s == ' ' || *s == '\t') ++s;
      float v;
      // The writer puts "NA" for the missing value: it reads back as NA.
      if (std::strncmp(s, "NA", 2) == 0) {
        v = na_value();
        std::memcpy(p, &v, sizeof v);
      } else if (text_scanf(cursor, "%g,", &v) == 1) {
        std::memcpy(p, &v, sizeof v);
      }
      return;
    }
    case TOPT_FONT: {
      font_desc font;
      // Starts from the font already in the record, so parts that parse_font_spec doesn't set keep
      // their values.
      std::memcpy(&font, p, sizeof font);
      // The colour "none" is written as -1 three times, which the font reader
      // passes over; read so, it is none again.
      const char* colour = cursor;
      // The colour is the fourth part of "face|size|style|colour", so it begins after the third
      // bar. With fewer bars the pointer ends as null and the test below is skipped.
      for (int bars = 0; bars < 3 && colour; ++bars) {
        colour = std::strchr(colour, '|');
        if (colour) ++colour;
      }
      parse_font_spec(&font, cursor, nullptr, nullptr);
      // The literal is what write_rgb_text produces for -1. Checking the text as well keeps other
      // text that parses as COLOUR_NONE from clearing the font's colour.
      if (colour && parse_rgb_text(colour, nullptr) == COLOUR_NONE && std::strncmp(colour, "-1--1--1", 8) == 0)
        font.colour = COLOUR_NONE;
      std::memcpy(p, &font, sizeof font);
      return;
    }
    default: {
      if (d.type < TOPT_TEXT_MIN) {
        report_message(LEVEL_INTERNAL, "Unknown type %d in read_toptset", d.type);
        return;
      }
      const char* s = cursor;
      while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
      // Stops one byte short of the buffer size to leave room for the terminator: type 8 takes at
      // most 7 characters. A longer text is cut, and an empty one stores an empty string.
      size_t n = 0;
      while (s[n] && s[n] != ',' && n < size_t(d.type - 1)) ++n;
      std::memcpy(p, s, n);
      p[n] = 0;
      return;
    }
  }
}

}  // namespace

void read_toptset(const char* line, void* record, const toptset_descriptor* descriptor) {
  if (!line || !record || !descriptor) return;
  const char* cursor = line;
  for (const toptset_descriptor* d = descriptor; d->offset != -1; ++d) {
    // A font text holds no comma of its own: its colour is followed by the
    // field's comma like any other field.
    read_field(cursor, record, *d);
    // The search starts at the beginning of the field, so moving on doesn't depend on how much
    // read_field understood. A value that failed to read costs just that field.
    const char* comma = std::strchr(cursor, ',');
    // The writer puts a comma after the last field too, so a comma with nothing or a line break
    // behind it ends the line. The fields still to come are then left untouched.
    if (!comma || !comma[1] || comma[1] == '\n' || comma[1] == '\r') return;
    cursor = comma + 1;
  }
}

std::string toptset_text(const void* record, const toptset_descriptor* descriptor) {
  std::string line;
  for (const toptset_descriptor* d = descriptor; d->offset != -1; ++d) line += field_text(record, *d);
  return line;
}

void write_toptset(FILE* out, const void* record, const toptset_descriptor* descriptor) {
  std::string line = toptset_text(record, descriptor);
  // The line break is added here and not in toptset_text; read_toptset takes it as the end of the
  // line.
  line += '\n';
  std::fputs(line.c_str(), out);
}

char* write_font_text(const font_desc* font, FILE* out, int with_face) {
  std::string text = font_text(font, with_face != 0);
  if (out) {
    std::fputs(text.c_str(), out);
    return nullptr;
  }
  return scratch_strdup(text.c_str());
}

const char* write_rgb_text(int32_t colour, FILE* out, char* buffer) {
  char text[40];
  // These two are markers, not packed colours. Split into bytes, -1 would come out as 255-255-255
  // and be taken for white. Other values hold red in the lowest byte, so 0xFF8040 gives
  // "64-128-255".
  if (colour == COLOUR_NONE || colour == COLOUR_SPECIAL)
    std::snprintf(text, sizeof text, "%d-%d-%d", colour, colour, colour);
  else
    std::snprintf(text, sizeof text, "%d-%d-%d", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  if (out) {
    std::fputs(text, out);
    return nullptr;
  }
  // The file takes precedence over the buffer, and scratch memory is used when neither is given.
  if (buffer) {
    std::strcpy(buffer, text);
    return buffer;
  }
  return scratch_strdup(text);
}

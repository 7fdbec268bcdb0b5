// Font records: their text form and their defaults.
#include "engine/foundation/settings_fonts.h"

#include <cstring>
#include <string>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_colours.h"
#include "engine/foundation/text_utf8.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Turns font records into one-line texts and back, and fills the engine's records with their
// defaults. parse_font_spec builds its result in a local copy, taking the face itself and cutting
// out the size and style with next_field, while the colour parser gets whatever text remains.
// font_spec_text goes the other way, with style_letters as the counterpart of style_of. The
// defaults come from a constant table and from the two default faces in engine_settings, so those
// faces must be set before set_default_fonts runs.
constexpr int FONT_SIZE_MAX = 127;  // the size is a signed byte

struct style_letter {
  char letter;
  uint8_t bits;
};
// D is both turns together: 270 degrees.
constexpr style_letter STYLE_LETTERS[] = {
    {'B', FONT_BOLD},   {'I', FONT_ITALIC},  {'U', FONT_UNDERLINE},
    {'S', FONT_STRIKE_OUT}, {'V', FONT_TURN_90}, {'D', FONT_TURN_90 | FONT_TURN_270},
};

// The default size of every record, and the face of those that have one of
// their own (the others keep the DefaultVariableFace).
struct default_font {
  int8_t size;
  const char* face;
  bool fixed_face;  // takes DefaultFixedFace
};
// Indexed by record number, in step with engine_settings.fonts. A null face without the fixed flag
// means the record follows the variable face.
constexpr default_font DEFAULT_FONTS[SETTINGS_FONT_COUNT] = {
    {18, nullptr, false},         {8, nullptr, false},          {10, nullptr, true},
    {12, nullptr, false},         {12, nullptr, false},         {9, "MS Sans Serif", false},
    {9, "MS Sans Serif", false},  {10, nullptr, false},         {12, nullptr, false},
    {10, nullptr, false},         {8, nullptr, false},          {16, nullptr, false},
    {12, nullptr, false},         {48, nullptr, false},         {9, "MS Sans Serif", false},
    {7, "Small Fonts", false},    {10, "Courier", false},
};


// A first field that begins with a digit or a sign is no face. The "@" is let through because
// Windows puts it before the names of fonts turned for vertical writing.
bool starts_face(const char* text) {
  if (*text == '@') return true;
  int length = 0;
  int32_t code_point = utf8_decode_at(text, 0, &length);
  return length > 0 && (char_class(code_point) & (CC_LETTER_UPPER | CC_LETTER_LOWER)) != 0;
}

// Bytes of `text` (up to `end`) that fit a face: at most 31, never half a
// character.
size_t face_length(const char* text, size_t end) {
  if (end < static_cast<size_t>(FONT_FACE_BYTES)) return end;
  // Starts at the first byte that would be cut off and steps back while it is a continuation byte
  // (10xxxxxx). With 30 plain letters and then a two-byte character at 30 and 31, byte 31 is a
  // continuation, byte 30 is not, and 30 bytes are kept.
  size_t n = FONT_FACE_BYTES - 1;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

uint8_t style_of(const std::string& field) {
  if (field.empty()) return 0;
  // A leading digit makes the whole field a number, of which the low byte is kept: "300" gives 44.
  // Otherwise letters add up in either case and unknown ones are ignored, so "bd" gives 1 + 48 =
  // 49.
  if (field[0] >= '0' && field[0] <= '9') {
    int32_t value = 0;
    text_scanf(field.c_str(), "%d", &value);
    return static_cast<uint8_t>(value & 0xFF);
  }
  uint8_t style = 0;
  for (char c : field) {
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const auto& s : STYLE_LETTERS)
      if (s.letter == upper) style |= s.bits;
  }
  return style;
}

// The style as letters, or empty when letters cannot say it (bits above 32,
// or the 270-degree bit without the 90-degree one).
std::string style_letters(uint8_t style) {
  constexpr uint8_t turns = FONT_TURN_90 | FONT_TURN_270;
  // An empty result tells font_spec_text to write the number instead. Style 32 alone is such a
  // case: D would read back as 48.
  if ((style & ~0x3F) != 0 || (style & turns) == FONT_TURN_270) return {};
  std::string letters;
  for (const auto& s : STYLE_LETTERS)
    if (s.bits < FONT_TURN_90 && (style & s.bits) != 0) letters += s.letter;
  // The test for both turns has to come first, since a style with both also has the 90-degree bit
  // and would otherwise come out as V.
  if ((style & turns) == turns)
    letters += 'D';
  else if ((style & FONT_TURN_90) != 0)
    letters += 'V';
  return letters;
}

// The next "|"-separated field from `p`; `p` moves past its "|". False when
// there is no field (the previous one ended the text).
bool next_field(const char*& p, bool& more, std::string& field) {
  // `more` tells an empty last field from a missing one: after "Arial|10|" the style field exists
  // and is empty, after "Arial|10" there is none.
  if (!more) return false;
  const char* bar = std::strchr(p, '|');
  if (bar) {
    field.assign(p, static_cast<size_t>(bar - p));
    p = bar + 1;
  } else {
    field.assign(p);
    p += field.size();
    more = false;
  }
  return true;
}

}  // namespace

void set_font_face(font_desc* record, const char* face) {
  size_t n = face_length(face, std::strlen(face));
  std::memcpy(record->face, face, n);
  // At most 31 bytes were copied, so this writes at least one zero, and no bytes of a longer
  // earlier face remain behind the new one.
  std::memset(record->face + n, 0, sizeof record->face - n);
}

int parse_font_spec(font_desc* record, const char* text, const font_desc* defaults, const char** cursor) {
  if (cursor) *cursor = text;
  // An empty text leaves the record as it was, even when `defaults` is given.
  if (!text || !*text) return 0;
  // Work goes on in a copy, so the old values are still there for the merge below when `defaults`
  // is `record` itself. Without `defaults`, fields the text does not give keep the record's old
  // values.
  font_desc result = *record;
  int flags = 0;
  const char* p = text;

  if (*p != '|') {
    const char* bar = std::strchr(p, '|');
    size_t end = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
    if (starts_face(p)) {
      size_t n = face_length(p, end);
      std::memcpy(result.face, p, n);
      std::memset(result.face + n, 0, sizeof result.face - n);
      flags |= FONT_GAVE_FACE;
    }
    // The first field is passed over whether or not it was taken as a face, so the size is read
    // from the second field in both cases.
    p += end;
  }
  bool more = *p == '|';
  if (more) ++p;

  std::string field;
  if (next_field(p, more, field)) {
    int32_t size = 0;
    // Text that is no number, or a size of 0 or less, leaves the flag unset and so counts as not
    // given. The limit is applied before the cast, because 200 would not fit the signed byte; it
    // becomes 127.
    if (text_scanf(field.c_str(), "%d", &size) == 1 && size > 0) {
      result.size = static_cast<int8_t>(size > FONT_SIZE_MAX ? FONT_SIZE_MAX : size);
      flags |= FONT_GAVE_SIZE;
    }
  }
  if (next_field(p, more, field)) {
    result.style = style_of(field);
    flags |= FONT_GAVE_STYLE;
  }
  if (more) {
    // The colour is not cut at a bar: the parser sees all the remaining text and reports where it
    // stopped, which becomes the caller's cursor.
    const char* end = p;
    int32_t colour = parse_rgb_text(p, &end);
    if (colour != COLOUR_NONE) {
      result.colour = colour;
      flags |= FONT_GAVE_COLOUR;
    }
    p = end;
  }

  if (defaults) {
    if (!(flags & FONT_GAVE_FACE)) std::memcpy(result.face, defaults->face, sizeof result.face);
    if (!(flags & FONT_GAVE_SIZE)) result.size = defaults->size;
    if (!(flags & FONT_GAVE_STYLE)) result.style = defaults->style;
    if (!(flags & FONT_GAVE_COLOUR)) result.colour = defaults->colour;
  }
  result.reserved[0] = result.reserved[1] = 0;
  *record = result;
  if (cursor) *cursor = p;
  return flags;
}

char* font_spec_text(const font_desc* record) {
  char face[FONT_FACE_BYTES];
  std::memcpy(face, record->face, sizeof face);
  // Ends the copy even if the record's 32 face bytes hold no terminator, so building the string
  // cannot run past them.
  face[FONT_FACE_BYTES - 1] = 0;
  std::string text = face;
  text += '|';
  // A size of 0 or less gives an empty field, which the parser takes as not given. A record with
  // Arial, size 10, style 49 and no colour becomes "Arial|10|BD|".
  if (record->size > 0) text += std::to_string(record->size);
  text += '|';
  if (record->style != 0) {
    std::string letters = style_letters(record->style);
    text += letters.empty() ? std::to_string(record->style) : letters;
  }
  text += '|';
  if (record->colour != COLOUR_NONE) text += rgb_text(record->colour);
  return scratch_strdup(text.c_str());
}

// Changes faces alone, so it can be run again without touching sizes, styles or colours.
void copy_default_font_faces() {
  for (int record = 0; record < SETTINGS_FONT_COUNT; ++record)
    if (!DEFAULT_FONTS[record].face && !DEFAULT_FONTS[record].fixed_face)
      set_font_face(&engine_settings.fonts[record], engine_settings.default_variable_face);
}

void set_default_fonts() {
  copy_default_font_faces();
  for (int record = 0; record < SETTINGS_FONT_COUNT; ++record) {
    const default_font& d = DEFAULT_FONTS[record];
    font_desc& f = engine_settings.fonts[record];
    // Size and face are all that is reset in a record; its style and colour stay as they are.
    f.size = d.size;
    if (d.fixed_face)
      set_font_face(&f, engine_settings.default_fixed_face);
    else if (d.face)
      set_font_face(&f, d.face);
  }
  engine_settings.polarity_offset[0] = DEFAULT_POLARITY_OFFSET;
  // Element 0 of arrowhead_size is the length and element 1 the width.
  engine_settings.arrowhead_size[1] = DEFAULT_ARROWHEAD_WIDTH;
  engine_settings.arrowhead_size[0] = DEFAULT_ARROWHEAD_LENGTH;
  // The window layer keeps the bitmaps from the first call on.
  if (ui_seams.load_font_bitmaps) ui_seams.load_font_bitmaps();
}

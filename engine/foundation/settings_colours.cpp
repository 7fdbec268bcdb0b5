// Colour texts.
#include "engine/foundation/settings_colours.h"

#include <cstdio>

#include "engine/foundation/memory.h"

namespace {

constexpr int COLOUR_PART_MAX = 255;

// One number of a colour text: an optional sign and at least one digit. The
// value is held at 255 (and at -256 below), so long digit runs cannot
// overflow.
bool read_part(const char*& p, int* value) {
  // The sign is kept apart from the digits, so the value is built and limited as a positive number
  // and negated only at the end.
  bool negative = false;
  if (*p == '-' || *p == '+') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  int v = 0;
  while (*p >= '0' && *p <= '9') {
    // Digits past the limit are consumed but not added: "12345" grows to 1234, stops there and
    // ends as 256, with the cursor behind the last digit.
    if (v <= COLOUR_PART_MAX) v = v * 10 + (*p - '0');
    ++p;
  }
  if (v > COLOUR_PART_MAX) v = COLOUR_PART_MAX + 1;
  *value = negative ? -v : v;
  return true;
}

}  // namespace

int32_t parse_rgb_text(const char* text, const char** cursor) {
  const char* p = text ? text : "";
  int parts[3] = {};
  bool complete = true;
  for (int i = 0; i < 3 && complete; ++i) {
    // Blanks are skipped only before red and green, so "0-0- 255" gives COLOUR_NONE.
    if (i < 2)
      while (*p == ' ' || *p == '\t') ++p;
    complete = read_part(p, &parts[i]);
    if (complete && i < 2) {
      // Exactly one "-" is taken as separator; a second one is the sign of the next number, which
      // is how "-2--2--2" reads as three times -2.
      if (*p == '-')
        ++p;
      else
        complete = false;
    }
  }
  if (complete && *p == '|') ++p;
  if (cursor) *cursor = p;
  if (!complete) return COLOUR_NONE;
  if (parts[0] == -2 && parts[1] == -2 && parts[2] == -2) return COLOUR_SPECIAL;
  int32_t colour = 0;
  for (int i = 0; i < 3; ++i) {
    if (parts[i] < 0) return COLOUR_NONE;
    int v = parts[i] > COLOUR_PART_MAX ? COLOUR_PART_MAX : parts[i];
    colour |= v << (8 * i);
  }
  return colour;
}

char* rgb_text(int32_t colour) {
  char text[40];
  // Masking would turn -1 into "255-255-255", which reads back as white.
  if (colour == COLOUR_NONE || colour == COLOUR_SPECIAL)
    std::snprintf(text, sizeof text, "%d-%d-%d", colour, colour, colour);
  else
    std::snprintf(text, sizeof text, "%d-%d-%d", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return scratch_strdup(text);
}

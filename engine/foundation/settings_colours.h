#pragma once
// Colour texts "red-green-blue" (three decimal numbers, for example
// "0-0-255") and the engine's default colour palette.
#include <cstdint>

constexpr int32_t COLOUR_NONE = -1;
constexpr int32_t COLOUR_SPECIAL = -2;  // "-2--2--2"

// Reads a colour text: three numbers separated by "-", each with an optional
// sign (blanks and tabs may come before the first two), each held at 255.
// Result red + 256 x green + 65536 x blue; -1 when a number is missing or any
// is negative, except -2 when all three are -2. The text may go on after a
// "|". `cursor` (may be null) gets the position after the colour text and its
// "|", or where the reading stopped.
int32_t parse_rgb_text(const char* text, const char** cursor);

// The colour text parse_rgb_text reads back to `colour` (-1 and -2 as three
// -1s and three -2s). In scratch memory.
char* rgb_text(int32_t colour);

constexpr int32_t rgb_colour(int red, int green, int blue) { return red | green << 8 | blue << 16; }

// The palette of graph and sketch colours: entries 0 to 11 are also the
// default series colours; 12 to 14 the graph colours, 15 to 18 the sketch
// colours, 19 to 21 the second graph colours (21 the graph background).
constexpr int PALETTE_COUNT = 22;
inline constexpr int32_t DEFAULT_COLOUR_PALETTE[PALETTE_COUNT] = {
    rgb_colour(0, 0, 255),     rgb_colour(255, 0, 0),     rgb_colour(0, 128, 0),     rgb_colour(128, 128, 128),
    rgb_colour(0, 0, 0),       rgb_colour(128, 0, 0),     rgb_colour(0, 255, 255),   rgb_colour(128, 0, 128),
    rgb_colour(0, 0, 128),     rgb_colour(0, 255, 0),     rgb_colour(255, 0, 255),   rgb_colour(128, 128, 0),
    rgb_colour(255, 255, 255), rgb_colour(0, 0, 0),       rgb_colour(128, 128, 128), COLOUR_NONE,
    rgb_colour(0, 0, 0),       COLOUR_NONE,               rgb_colour(0, 0, 255),     rgb_colour(192, 192, 192),
    rgb_colour(192, 192, 192), rgb_colour(255, 255, 255),
};
// One marker character per series index modulo 12.
constexpr int MARKER_COUNT = 12;
inline constexpr char DEFAULT_MARKERS[MARKER_COUNT + 1] = "123456789ABC";

#pragma once
// Reading numbers out of short texts against a format, forgivingly: blanks and
// tabs are skipped before every element of the format, a literal character of
// the format is searched for rather than required at once, and a missing
// number does not stop the scan. Conversions:
//   %d, %ld   int32_t*  (an optional sign and digits)
//   %f, %g    float*    (sign, digits, ".", digits, exponent)
//   %lf, %lg  double*
// A run of "-", "." and digits after "%" is ignored; any other conversion
// letter is passed over without reading text or taking an argument. A
// conversion that finds no digit stores nothing and leaves its pointer for the
// next conversion that succeeds. Numbers are read in the C locale.
// Returns the number of values stored.
int text_scanf(const char* text, const char* format, ...);

// The title of the engine's message window: a copy of `text` is kept (null
// clears it).
void set_message_window_title(const char* text);
// The kept title, or null.
const char* message_window_title();

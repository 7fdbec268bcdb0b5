#pragma once
// Numbers as the engine shows them in its windows, tables, reports and
// dialogs. Always in the C locale whatever the process locale; the
// decimal-comma setting exchanges "." and "," in the number (never in a
// caller's text). Results are new texts in scratch memory.

// The compact form: at most 8 significant digits, " M" and " B" for millions
// and billions, no trailing decimal zeros; "," between thousands with
// `separators`. `prefix` (may be null) goes in front. The missing value gives
// "--" (" " with the setting missing_as_blank) without the prefix.
char* format_number_text(double value, int separators, const char* prefix);

// As many decimals as `step` needs to tell steps apart (0 to 5); "%lg" for
// magnitudes above 100000 and where no decimal count fits.
char* format_number_to_step(double value, double step);

// The value (as a float) printed by a user's pattern holding one floating
// conversion ("%8.2f", "x = %g units"); in mode 2 a pattern without "%" is a
// conversion without it (".2f"). A pattern that is no valid number pattern
// (platform/text/number_pattern.h) is written in front of the compact form with
// separators. Without a pattern: modes 0 and 2 the compact form with
// separators, other modes "%g". The missing value gives the compact form.
char* format_number_by_pattern(const char* pattern, int mode, double value);

// Exchanges every "," and "." of the text in place.
void swap_decimal_comma(char* text);

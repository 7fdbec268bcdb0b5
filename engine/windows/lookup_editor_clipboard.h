#pragma once
// The lookup editor's picture and numbers on the clipboard and the printer,
// and points pasted from text.
#include <string>

// Copies the plot with its labels (an enhanced metafile) and the numbers
// (text: the x values, then the y values, each followed by a tab).
void copy_lookup_picture();
// The copied text of the points.
std::string lookup_points_text();
// Reads points from the clipboard's text: two columns (x and y per line),
// or rows (x values, then y values; a single line of y values asks for the
// start and step of x). Labels before the numbers are skipped.
void paste_lookup_points();
// Points read from `text` into the editor (the questions for a single
// line asked); false when the text holds nothing to read.
bool read_pasted_points(const char* text);
// The plot with its labels on one printed page, 8 cm square.
void print_lookup_plot();

#pragma once
// The graphics transfer format: a text file of the drawing operations of an
// exported graph (pen widths, lines, polylines, filled rectangles and texts,
// coordinates in points), written while the graph draws into an echoing
// context, and read back by our own reader.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/windows/gfx_context.h"

constexpr const char* TRANSFER_HEADER = "V161| - Halvora graphics transfer format";
enum transfer_kind : int {
  TRANSFER_TEXT = 1,
  TRANSFER_FILL = 2,
  TRANSFER_POLYLINE = 3,
  TRANSFER_LINE = 4,
  TRANSFER_PEN = 5,
  TRANSFER_END = 8,
};

// Starts writing into `file` (header and size line, the size given in
// device pixels of `c`); the primitives then echo their records while the
// context's echo mode has the transfer bit. The file stays the caller's.
void transfer_begin(FILE* file, const gfx_context* c, int width, int height);
// Writes the end record and stops echoing.
void transfer_end();
bool transfer_echoing(const gfx_context* c);

// Records, from the primitives (device coordinates of `c`).
void transfer_pen(const gfx_context* c, int width);
void transfer_line(const gfx_context* c, int x1, int y1, int x2, int y2);
void transfer_polyline(const gfx_context* c, const POINT* points, int count);
void transfer_fill(const gfx_context* c, int left, int top, int right, int bottom);
void transfer_text(const gfx_context* c, int x, int baseline, const char* text, int length);

// One record read back: the kind, its numbers in file order, its points
// (polylines) and its text (texts).
struct transfer_record {
  int kind = 0;
  std::vector<int> numbers;
  std::vector<std::pair<int, int>> points;
  std::string text;
};
struct transfer_file {
  int width = 0, height = 0;
  std::vector<transfer_record> records;  // the end record last
};
// Reads a transfer file; false (with what was read) when the header, the
// size line or a record is malformed or the end record is missing.
bool read_transfer_file(const char* path, transfer_file* out);

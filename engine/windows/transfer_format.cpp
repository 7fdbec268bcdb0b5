// The graphics transfer format: writer and reader.
#include "engine/windows/transfer_format.h"

#include <algorithm>
#include <cstring>

#include "engine/windows/window_classes.h"

namespace {

// The writer half shares this one stream: transfer_begin sets it, the record calls append to it
// while the context's echo bit is on, and transfer_end closes the sequence and clears it. Null
// means no export is running, and the record calls then return without writing. The reader half,
// read_transfer_file, uses none of this state; it parses the same line layout back into records,
// so a change to a format string here needs the matching change in its sscanf patterns.
FILE* transfer_out = nullptr;

// Device pixels to points, with the resolution of the context's device.
int points_x(const gfx_context* c, int v) { return v * 72 / std::max(1, gfx_dpi(c, 1)); }
// Integer division drops the fraction: at 96 dpi, 100 pixels give 7200 / 96 = 75 points, and 101
// pixels give 75 as well. The lower bound of 1 prevents a division by zero.
int points_y(const gfx_context* c, int v) { return v * 72 / std::max(1, gfx_dpi(c, 0)); }

// False only when the file ends with nothing read, so an empty line is still a line and a last
// line without a newline counts. A carriage return stays in the line and would make the header
// comparison fail.
bool read_line(FILE* f, std::string* line) {
  line->clear();
  int ch;
  while ((ch = std::fgetc(f)) != EOF) {
    if (ch == '\n') return true;
    *line += char(ch);
  }
  return !line->empty();
}

}  // namespace

void transfer_begin(FILE* file, const gfx_context* c, int width, int height) {
  // Set before the null test, so beginning with a null file also turns echoing off.
  transfer_out = file;
  if (!file) return;
  std::fprintf(file, "%s\n", TRANSFER_HEADER);
  std::fprintf(file, "(0,0)-(%d,%d)\n", points_x(c, width), points_y(c, height));
}

void transfer_end() {
  if (transfer_out) std::fprintf(transfer_out, "%d|The End\n", TRANSFER_END);
  transfer_out = nullptr;
}

bool transfer_echoing(const gfx_context* c) {
  return transfer_out && c && (c->echo & GFX_ECHO_TRANSFER);
}

void transfer_pen(const gfx_context* c, int width) {
  // The width is written as passed, without the conversion to points that coordinates get.
  if (transfer_echoing(c)) std::fprintf(transfer_out, "%d|%d\n", TRANSFER_PEN, width);
}

void transfer_line(const gfx_context* c, int x1, int y1, int x2, int y2) {
  if (!transfer_echoing(c)) return;
  std::fprintf(transfer_out, "%d|(%d,%d)-(%d,%d)\n", TRANSFER_LINE, points_x(c, x1), points_y(c, y1),
               points_x(c, x2), points_y(c, y2));
}

void transfer_polyline(const gfx_context* c, const POINT* points, int count) {
  if (!transfer_echoing(c) || count <= 0) return;
  // The bounding box starts from the first point, which is why an empty polyline must have
  // returned already. At 96 dpi the points (0,0) and (96,48) give "3|(0,0)-(72,36)|2", then one
  // line for each point.
  int min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (int i = 1; i < count; ++i) {
    min_x = std::min<int>(min_x, points[i].x);
    max_x = std::max<int>(max_x, points[i].x);
    min_y = std::min<int>(min_y, points[i].y);
    max_y = std::max<int>(max_y, points[i].y);
  }
  std::fprintf(transfer_out, "%d|(%d,%d)-(%d,%d)|%d\n", TRANSFER_POLYLINE, points_x(c, min_x), points_y(c, min_y),
               points_x(c, max_x), points_y(c, max_y), count);
  for (int i = 0; i < count; ++i)
    std::fprintf(transfer_out, "(%d,%d)\n", points_x(c, points[i].x), points_y(c, points[i].y));
}

void transfer_fill(const gfx_context* c, int left, int top, int right, int bottom) {
  if (!transfer_echoing(c)) return;
  std::fprintf(transfer_out, "%d|(%d,%d)-(%d,%d)\n", TRANSFER_FILL, points_x(c, left), points_y(c, top),
               points_x(c, right), points_y(c, bottom));
}

void transfer_text(const gfx_context* c, int x, int baseline, const char* text, int length) {
  if (!transfer_echoing(c) || !text) return;
  if (length < 0) length = int(std::strlen(text));
  // The length counts bytes and lets the text itself contain newlines: "Hi" at point (10,20)
  // becomes "1|(10,20)2", then "Hi" on the next line.
  std::fprintf(transfer_out, "%d|(%d,%d)%d\n", TRANSFER_TEXT, points_x(c, x), points_y(c, baseline), length);
  std::fwrite(text, 1, size_t(length), transfer_out);
  std::fputc('\n', transfer_out);
}

bool read_transfer_file(const char* path, transfer_file* out) {
  *out = transfer_file{};
  // Binary mode keeps the byte counts of text records exact; text mode on Windows would fold CR LF
  // pairs.
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  std::string line;
  bool ok = read_line(f, &line) && line == TRANSFER_HEADER && read_line(f, &line) &&
            std::sscanf(line.c_str(), "(0,0)-(%d,%d)", &out->width, &out->height) == 2;
  bool ended = false;
  while (ok && !ended && read_line(f, &line)) {
    transfer_record r;
    int n[5] = {};
    int count = 0;
    if (std::sscanf(line.c_str(), "%d|", &r.kind) != 1) {
      ok = false;
      break;
    }
    switch (r.kind) {
      case TRANSFER_PEN:
        ok = std::sscanf(line.c_str(), "%*d|%d", &n[0]) == 1;
        r.numbers.assign(n, n + 1);
        break;
      case TRANSFER_LINE:
      case TRANSFER_FILL:
        ok = std::sscanf(line.c_str(), "%*d|(%d,%d)-(%d,%d)", &n[0], &n[1], &n[2], &n[3]) == 4;
        r.numbers.assign(n, n + 4);
        break;
      case TRANSFER_POLYLINE:
        ok = std::sscanf(line.c_str(), "%*d|(%d,%d)-(%d,%d)|%d", &n[0], &n[1], &n[2], &n[3], &count) == 5 &&
             count >= 0;
        r.numbers.assign(n, n + 4);
        for (int i = 0; ok && i < count; ++i) {
          int x = 0, y = 0;
          ok = read_line(f, &line) && std::sscanf(line.c_str(), "(%d,%d)", &x, &y) == 2;
          if (ok) r.points.emplace_back(x, y);
        }
        break;
      case TRANSFER_TEXT:
        ok = std::sscanf(line.c_str(), "%*d|(%d,%d)%d", &n[0], &n[1], &count) == 3 && count >= 0;
        r.numbers.assign(n, n + 2);
        // The text is `count` bytes; read as they come, so a damaged count
        // sizes nothing.
        for (int i = 0; ok && i < count; ++i) {
          int ch = std::fgetc(f);
          ok = ch != EOF;
          if (ok) r.text += char(ch);
        }
        // The newline must follow exactly after the counted bytes, so a count that is too small or
        // too large fails here.
        ok = ok && std::fgetc(f) == '\n';
        break;
      case TRANSFER_END:
        // Must stay equal to the line transfer_end writes, including the number of TRANSFER_END.
        ok = line == "8|The End";
        ended = ok;
        break;
      default: ok = false;
    }
    // A malformed record is dropped, while those read before it stay in the result.
    if (ok) out->records.push_back(std::move(r));
  }
  std::fclose(f);
  // A file that stops before its end record leaves ok true, so ended has to be tested too.
  return ok && ended;
}

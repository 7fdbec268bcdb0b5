// Grid outputs: lines and cells, their text and worksheet copies, saving,
// painting and scrolling. Cell texts are formatted into strings, never into
// fixed buffers; worksheet records respect the format's one-byte label
// length and 16-bit positions.
#include "engine/windows/grid_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/dde_client.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/output_window.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/printing.h"
#include "engine/windows/scroll_bars.h"
#include "engine/windows/text_view.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/memory.h"

const char* (*grid_save_name)(HWND owner) = nullptr;
bool (*grid_tab_split_mode)() = nullptr;
// Taken by grid_add_line for a line that comes with colour 0; if this is 0 too, the line has the
// font's colour.
int grid_current_line_colour = 0;

namespace {

constexpr int MSG_GRID_SAVE_FAILED = 1669;
constexpr int MSG_GRID_SAVE_TITLE = 1668;
constexpr int MSG_GRID_NOT_PRINTED = 727;
constexpr int GRID_FILE_TYPE = 25;
constexpr int MSG_WORKSHEET_CUT = 2717;
constexpr const char* TEXT_CELLS_CUT = "Output has ben truncated, too much label text";
constexpr int INITIAL_LINES = 50;
constexpr int GRID_LOCK_MS = 5000;
// Posted by follow_new_line to its own window, so that the bar is brought up to date even if no
// paint follows.
constexpr UINT GRID_SYNC_BARS = WM_APP + 0x214;

// Shared by all grids: appending moves a grid to its newest line while its first_line is below
// this number. 0 switches that off, since first_line does not go below 0.
int follow_limit = 0;

bool is_colour_escape(const std::string& field) {
  // The character between the backslashes runs from '0' to ';', twelve codes for palette entries 0
  // to 11; ':' is 10 and ';' is 11.
  return field.size() >= 3 && field[0] == '\\' && field[1] >= '0' && field[1] <= ';' && field[2] == '\\';
}

// The label's fields, tab-separated, colour escapes dropped.
std::vector<std::string> label_fields(const std::string& label) {
  // Even an empty label yields one field, so callers may read element 0 without a test. A tab at
  // the end adds an empty last field.
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t tab = label.find('\t', from);
    std::string field = label.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    if (is_colour_escape(field)) field.erase(0, 3);
    fields.push_back(std::move(field));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return fields;
}

output_cell number_cell(uint16_t kind, float value) {
  output_cell c{};
  // A missing value becomes the text "--" here, so from now on it counts as text: the worksheet
  // gets a label for it, not a number.
  if (is_na(value)) {
    c.kind = GRID_CELL_INLINE;
    memcpy(c.inline_text, "--", 3);
  } else {
    c.kind = kind;
    c.number = value;
  }
  return c;
}

output_cell missing_cell() { return number_cell(GRID_CELL_NUMBER, na_value()); }

// ---- the worksheet stream ----

struct biff_writer {
  // Records one after the other: a type word, a length word, then as many bytes as the length
  // says. finish patches two places near the front, so start has to be the first call.
  std::vector<uint8_t> bytes;
  int row = 0, column = 0;
  int rows = 0, columns = 0;
  bool cut = false;

  void word(uint16_t v) {
    bytes.push_back(uint8_t(v & 0xFF));
    bytes.push_back(uint8_t(v >> 8));
  }
  void head(uint16_t type, uint16_t length) {
    word(type);
    word(length);
  }
  void start(int row_count, int column_count) {
    // First guesses for the size. next_column and grid_copy_contents raise them when the walk goes
    // further, and finish writes the result.
    rows = row_count;
    columns = column_count;
    head(0x0009, 4);
    word(0x0002);
    word(0x0010);
    head(0x0042, 2);
    // 65001 is the UTF-8 code page, which matches the way label cuts its text.
    word(65001);
    head(0x0000, 8);
    // Four zero words hold the place of the size. The first starts at byte 18, after records of 8
    // and 6 bytes and this head of 4.
    for (int i = 0; i < 4; ++i) word(0);
  }
  // Whether a cell at the current place fits the format; past it the stream
  // ends (reported once by the caller).
  bool place_fits() {
    if (row < BIFF_MAX_ROWS && column < BIFF_MAX_COLUMNS) return true;
    cut = true;
    return false;
  }
  // Writes seven bytes after the head: row, column and three zeros. Callers count them in their
  // length, 7 + 8 = 15 for a number and 7 + 1 + n for a label.
  void cell_head(uint16_t type, uint16_t length) {
    head(type, length);
    word(uint16_t(row));
    word(uint16_t(column));
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(0);
  }
  void number(double value) {
    if (cut || !place_fits()) return;
    cell_head(0x0003, 15);
    uint8_t raw[8];
    memcpy(raw, &value, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
  }
  void label(const std::string& text) {
    if (cut || !place_fits()) return;
    // A label too long is cut at the limit, then the cut moves back while the byte there is a
    // UTF-8 continuation byte. A two-byte character that straddles the limit is thus dropped
    // whole.
    size_t n = text.size() > BIFF_MAX_LABEL ? BIFF_MAX_LABEL : text.size();
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    cell_head(0x0004, uint16_t(8 + n));
    bytes.push_back(uint8_t(n));
    bytes.insert(bytes.end(), text.begin(), text.begin() + long(n));
  }
  void next_column() {
    ++column;
    // The widest row so far, empty fields included, since those advance the column as well.
    if (column > columns) columns = column;
  }
  void end_row() {
    column = 0;
    ++row;
  }
  void finish() {
    auto put = [&](size_t at, int v) {
      const uint16_t w = uint16_t(v > 0xFFFF ? 0xFFFF : v);
      bytes[at] = uint8_t(w & 0xFF);
      bytes[at + 1] = uint8_t(w >> 8);
    };
    // Bytes 20 and 24 are the second and fourth of the words start left at 18, 20, 22 and 24. Both
    // counts are held to the format's limits, also when cells were cut.
    put(20, rows > BIFF_MAX_ROWS ? BIFF_MAX_ROWS : rows);
    put(24, columns > BIFF_MAX_COLUMNS ? BIFF_MAX_COLUMNS : columns);
    head(0x000A, 0);
  }
};

// One field of the walk: a text, or a cell that may be a number.
struct field {
  std::string text;
  bool is_number = false;
  double value = 0;
};

field cell_field(const grid_line& line, const output_cell& cell, bool transposed) {
  field f;
  f.text = grid_cell_text(line, cell, transposed);
  switch (cell.kind) {
    case GRID_CELL_NUMBER:
    case GRID_CELL_STANDARD:
    case GRID_CELL_PATTERN:
      f.is_number = true;
      f.value = cell.number;
      break;
    case GRID_CELL_INTEGER:
      f.is_number = true;
      f.value = cell.integer;
      break;
    default:
      break;
  }
  return f;
}

// Walks the grid in its layout: `on_field` for each field (null: a missing
// cell that still takes its column), `on_row_end` after each row.
template <class Field, class RowEnd>
void walk(const grid_output* g, Field on_field, RowEnd on_row_end) {
  if (!g->transposed) {
    for (const grid_line& line : g->lines) {
      for (const std::string& f : label_fields(line.label)) on_field(field{f});
      for (const output_cell& c : line.cells) on_field(cell_field(line, c, false));
      on_row_end();
    }
    return;
  }
  for (const grid_line& line : g->lines) on_field(field{label_fields(line.label)[0]});
  on_row_end();
  // Row i takes cell i of a line with cells, or field i + 1 of a line that has only a label, as
  // field 0 already stands in the header. A line too short gives an empty field, which keeps the
  // later columns aligned.
  for (int i = 0; i < g->widest; ++i) {
    // The row is collected before anything is passed on, so a row to which no line contributes can
    // end the walk without leaving a blank one.
    std::vector<field> row;
    bool any = false;
    for (const grid_line& line : g->lines) {
      field f;
      if (line.has_cells) {
        if (size_t(i) < line.cells.size()) {
          f = cell_field(line, line.cells[size_t(i)], true);
          any = true;
        }
      } else {
        std::vector<std::string> fields = label_fields(line.label);
        if (size_t(i) + 1 < fields.size()) {
          f.text = fields[size_t(i) + 1];
          any = true;
        }
      }
      row.push_back(std::move(f));
    }
    if (!any) break;
    for (const field& f : row) on_field(f);
    on_row_end();
  }
}

// Sets the bar that runs along the cells: horizontal normally, vertical when transposed, where the
// page is one row less because the header stays.
void set_horizontal_bar(grid_output* g) {
  if (!g->window) return;
  RECT client;
  GetClientRect(g->window, &client);
  if (!g->transposed) {
    int page = (client.right - g->label_width) / g->cell_width;
    g->first_cell = set_scroll_bar(g->window, SB_HORZ, 0, g->widest, page, g->first_cell);
  } else {
    g->first_cell = set_scroll_bar(g->window, SB_VERT, 0, g->widest, g->visible_rows - 1, g->first_cell);
  }
  if (g->first_cell < 0) g->first_cell = 0;
}

// Whole cell columns to the right of the label column: a client 640 wide with a label of 160 and
// cells of 80 has 6.
int columns_visible(const grid_output* g) {
  RECT client;
  GetClientRect(g->window, &client);
  return (client.right - g->label_width) / g->cell_width;
}

// Where a scroll bar of `total` positions and `page` shown leaves the first
// one: as set_scroll_bar would, without drawing the bar.
int bar_position(int total, int page, int position) {
  // With 100 positions and 20 shown, 95 becomes 80; when all of them fit the answer is 0.
  if (page > 0 && page + position > total) position = total - page;
  if (page >= total) return 0;
  return position < 0 ? 0 : position;
}

// The lines' scroll bar as it stands now; appending only marks it, so a
// burst of lines draws the bar once (at the next paint or scroll).
void sync_lines_bar(grid_output* g) {
  if (!g->lines_bar_pending || !g->window) return;
  g->lines_bar_pending = false;
  const int n = static_cast<int>(g->lines.size());
  int f = g->transposed ? set_scroll_bar(g->window, SB_HORZ, 0, n, columns_visible(g), g->first_line)
                        : set_scroll_bar(g->window, SB_VERT, 0, n, g->visible_rows, g->first_line);
  g->first_line = f < 0 ? 0 : f;
}

void follow_new_line(grid_output* g) {
  if (!g->window) return;
  const int n = static_cast<int>(g->lines.size());
  if (!g->transposed) {
    const int r = g->visible_rows;
    if (n <= r) {
      RECT row;
      GetClientRect(g->window, &row);
      row.top = (n - 1) * g->row_height;
      row.bottom = row.top + g->row_height;
      InvalidateRect(g->window, &row, FALSE);
      return;
    }
    if (g->first_line < follow_limit) {
      g->first_line = n - r;
      InvalidateRect(g->window, nullptr, TRUE);
    }
    g->first_line = bar_position(n, r, g->first_line);
  } else {
    const int v = columns_visible(g);
    if (n - 1 <= v) {
      InvalidateRect(g->window, nullptr, FALSE);
      return;
    }
    if (g->first_line < follow_limit) {
      g->first_line = n - v - 1;
      InvalidateRect(g->window, nullptr, TRUE);
    }
    g->first_line = bar_position(n, v, g->first_line);
  }
  // One message is enough for a burst of lines, as the flag stays up until the bar has been set.
  if (!g->lines_bar_pending) {
    g->lines_bar_pending = true;
    // The bar sits in the frame, which a paint of the client may not reach:
    // the grid reminds itself.
    PostMessageW(g->window, GRID_SYNC_BARS, 0, 0);
  }
  g->scrolled_since_paint = true;
}

// ---- painting ----

COLORREF line_colour(const grid_output* g, const grid_line& line) {
  // Line colours count from 1, with 0 for none, and wrap after twelve: 12 uses entry 11 and 13
  // entry 0. They apply while the first graphics option is on.
  if (line.colour && engine_settings.graphics_options[0])
    return COLORREF(engine_settings.palette[(line.colour - 1) % 12]);
  return COLORREF(g->font.colour < 0 ? int32_t(engine_colours.window_text) : g->font.colour);
}

// The x of each field of a label: the first at x0, each next one at the
// first stop (the label width, then every cell width further) at or beyond
// the end of the one before.
struct field_place {
  size_t from, length;  // bytes of the field in the label, its escape skipped
  int x, width;
  int colour;  // a colour escape's palette index, -1 none
};

std::vector<field_place> place_fields(HDC dc, const std::string& label, int x0, int label_width, int cell_width) {
  std::vector<field_place> places;
  int x = x0;
  size_t from = 0;
  for (;;) {
    size_t tab = label.find('\t', from);
    size_t end = tab == std::string::npos ? label.size() : tab;
    field_place f{from, end - from, x, 0, -1};
    // The length is tested first, so the three characters are read inside the field. The escape is
    // skipped and takes no width.
    if (f.length >= 3 && label[from] == '\\' && label[from + 1] >= '0' && label[from + 1] <= ';' &&
        label[from + 2] == '\\') {
      f.colour = label[from + 1] - '0';
      f.from += 3;
      f.length -= 3;
    }
    SIZE size{0, 0};
    utf8_text_extent(dc, label.c_str() + f.from, int(f.length), &size);
    f.width = size.cx;
    places.push_back(f);
    if (tab == std::string::npos) break;
    const int field_end = x + size.cx;
    // Looks for the next stop right of x that the text does not overrun. With stops at 100, 150
    // and 200, a first field ending at 130 puts the next one at 150; if that is empty, the one
    // after it goes to 200. The step of at least 1 lets the loop end.
    int stop = x0 + label_width;
    while (stop < field_end || stop <= x) stop += std::max(1, cell_width);
    x = stop;
    from = tab + 1;
  }
  return places;
}

void draw_label(HDC dc, const grid_output* g, const grid_line& line, int x0, int y, COLORREF colour, int label_width,
                int cell_width) {
  SetTextColor(dc, colour);
  for (const field_place& f : place_fields(dc, line.label, x0, label_width, cell_width)) {
    // An escape's colour stays in force for the later fields of the label, since nothing sets it
    // back between them. paint_cells sets the line's colour again before the cells.
    if (f.colour >= 0 && engine_settings.graphics_options[0])
      SetTextColor(dc, COLORREF(engine_settings.palette[f.colour]));
    utf8_text_out(dc, f.x, y, line.label.c_str() + f.from, int(f.length));
  }
  (void)g;
}

// The sizes a painting uses: the screen's, or scaled to another context.
struct grid_metrics {
  int label_width, cell_width, row_height;
};

// The grid in `area` of `dc`: rows (or columns) that meet `update`.
void paint_cells(HDC dc, const grid_output* g, const RECT& area, const RECT& update, const grid_metrics& m) {
  SetBkMode(dc, TRANSPARENT);
  const int n = static_cast<int>(g->lines.size());
  if (!g->transposed) {
    for (int row = 0; row * m.row_height < area.bottom; ++row) {
      const int index = row == 0 ? 0 : g->first_line + row;
      if (index >= n) break;
      const int y = row * m.row_height;
      if (y + m.row_height <= update.top || y >= update.bottom) continue;
      const grid_line& line = g->lines[size_t(index)];
      const COLORREF colour = line_colour(g, line);
      draw_label(dc, g, line, 0, y, colour, m.label_width, m.cell_width);
      SetTextColor(dc, colour);
      int x = m.label_width;
      for (size_t c = size_t(g->first_cell); c < line.cells.size() && x < area.right; ++c, x += m.cell_width) {
        if (x + m.cell_width <= update.left || x >= update.right) continue;
        std::string text = grid_cell_text(line, line.cells[c], false);
        utf8_text_out(dc, x, y, text.c_str(), int(text.size()));
      }
    }
    return;
  }
  int x = 0;
  for (int column = 0; x < area.right; ++column) {
    const int index = column == 0 ? 0 : g->first_line + column;
    if (index >= n) break;
    const grid_line& line = g->lines[size_t(index)];
    const int width = column == 0 ? m.label_width : m.cell_width;
    const COLORREF colour = line_colour(g, line);
    // A line with cells puts its label's first field in the header and the cells below. A line
    // with only a label uses its whole column for wrapped text.
    if (line.has_cells) {
      std::string head = label_fields(line.label)[0];
      SetTextColor(dc, colour);
      utf8_text_out(dc, x, 0, head.c_str(), int(head.size()));
      int y = m.row_height;
      for (size_t c = size_t(g->first_cell); c < line.cells.size() && y < area.bottom; ++c, y += m.row_height) {
        std::string text = grid_cell_text(line, line.cells[c], true);
        utf8_text_out(dc, x, y, text.c_str(), int(text.size()));
      }
    } else {
      // Filling the box covers text that the column to the left drew past its own width.
      RECT box{x, 0, x + width, area.bottom};
      FillRect(dc, &box, engine_colours.window_brush);
      SetTextColor(dc, colour);
      int y = 0;
      for (const std::string& f : wrap_label_fields(dc, line.label, width - 4)) {
        if (y >= area.bottom) break;
        utf8_text_out(dc, x + 2, y, f.c_str(), int(f.size()));
        y += m.row_height;
      }
    }
    x += width;
  }
}

// The cell of the pressed line's label on screen: its row (or header cell)
// and the x where its label starts.
bool pressed_place(const grid_output* g, int* x0, int* y) {
  if (g->pressed_line < 0 || size_t(g->pressed_line) >= g->lines.size()) return false;
  if (!g->transposed) {
    const int row = g->pressed_line == 0 ? 0 : g->pressed_line - g->first_line;
    if (row < 0 || (g->pressed_line != 0 && row == 0)) return false;
    *x0 = 0;
    *y = row * g->row_height;
    return true;
  }
  const int column = g->pressed_line == 0 ? 0 : g->pressed_line - g->first_line;
  if (column < 0 || (g->pressed_line != 0 && column == 0)) return false;
  *x0 = column == 0 ? 0 : g->label_width + (column - 1) * g->cell_width;
  *y = 0;
  return true;
}

// The x of a byte of a label drawn from x0 at the grid's tab stops.
int label_x_at(HDC dc, const grid_output* g, const std::string& label, int x0, int32_t offset) {
  for (const field_place& f : place_fields(dc, label, x0, g->label_width, g->cell_width)) {
    // The first field that reaches up to the offset is the one holding it. An offset inside a
    // skipped escape falls on the field's start.
    if (size_t(offset) <= f.from + f.length) {
      if (size_t(offset) <= f.from) return f.x;
      return f.x + text_width_with_tabs(dc, label.c_str() + f.from, int(size_t(offset) - f.from), 1);
    }
  }
  return x0;
}

// The byte of a label under x.
int32_t label_offset_at(HDC dc, const grid_output* g, const std::string& label, int x0, int x) {
  std::vector<field_place> places = place_fields(dc, label, x0, g->label_width, g->cell_width);
  for (size_t i = 0; i < places.size(); ++i) {
    const field_place& f = places[i];
    // Picks the last field that starts at or left of x; an x left of the first field gives that
    // field's start.
    if (i + 1 < places.size() && x >= places[i + 1].x) continue;
    if (x <= f.x) return int32_t(f.from);
    return int32_t(f.from) + utf8_text_fit_count(dc, x - f.x, 1, label.c_str() + f.from, int(f.length));
  }
  return 0;
}

void invert_label_selection(HDC dc, const grid_output* g) {
  int x0 = 0, y = 0;
  if (g->selection_start == g->selection_end || !pressed_place(g, &x0, &y)) return;
  const std::string& label = g->lines[size_t(g->pressed_line)].label;
  const int32_t from = std::min(g->selection_start, g->selection_end);
  const int32_t to = std::max(g->selection_start, g->selection_end);
  RECT r{label_x_at(dc, g, label, x0, from), y, label_x_at(dc, g, label, x0, to), y + g->row_height};
  InvertRect(dc, &r);
}

void paint(grid_output* g) {
  output_record* r = g->record;
  // Comes before the drawing, because it may correct first_line.
  sync_lines_bar(g);
  if (!begin_output_paint(r, g->window) || !r->context) {
    // If drawing was begun but gave no context, it is ended again to keep the nesting balanced.
    // BeginPaint and EndPaint then validate the window, or Windows would go on sending WM_PAINT.
    if (r->draw_nesting > 0 && !r->context) end_output_draw(r);
    PAINTSTRUCT ps;
    BeginPaint(g->window, &ps);
    EndPaint(g->window, &ps);
    return;
  }
  HDC dc = r->context->dc;
  if (!g->lines.empty()) {
    HGDIOBJ old = g->font_handle ? SelectObject(dc, g->font_handle) : nullptr;
    RECT client;
    GetClientRect(g->window, &client);
    paint_cells(dc, g, client, r->context->paint.rcPaint, grid_metrics{g->label_width, g->cell_width, g->row_height});
    invert_label_selection(dc, g);
    if (old) SelectObject(dc, old);
  }
  if (r->hatched) gfx_hatch_window(g->window, r->context);
  end_output_draw(r);
  g->scrolled_since_paint = false;
}

// ---- label selection ----
// The selection is drawn inverted over the cells at each paint; a change of
// it repaints the grid from its background, or the old inversion and the
// text drawn over it stay on a display.

HDC grid_dc(const grid_output* g, HGDIOBJ* old) {
  // With the grid's font selected, measuring gives the same widths as painting. The caller hands
  // the context and the old font back through release_grid_dc.
  HDC dc = GetDC(g->window);
  *old = g->font_handle ? SelectObject(dc, g->font_handle) : nullptr;
  return dc;
}

void release_grid_dc(const grid_output* g, HDC dc, HGDIOBJ old) {
  if (old) SelectObject(dc, old);
  ReleaseDC(g->window, dc);
}

// The line under a point (-1 none) and x within its label.
int line_at(const grid_output* g, int x, int y, int* label_x0) {
  const int n = static_cast<int>(g->lines.size());
  int line = -1;
  *label_x0 = 0;
  if (!g->transposed) {
    const int row = y / std::max(1, g->row_height);
    line = row == 0 ? 0 : g->first_line + row;
  } else if (y < g->row_height) {
    if (x < g->label_width) {
      line = 0;
    } else {
      const int column = (x - g->label_width) / std::max(1, g->cell_width);
      line = column + 1 + g->first_line;
      *label_x0 = g->label_width + column * g->cell_width;
    }
  }
  return line >= 0 && line < n ? line : -1;
}

void label_press(grid_output* g, HWND window, LPARAM lparam) {
  if (g->record->notify_window)
    SendMessageW(g->record->notify_window, OUTPUT_NOTIFY_PRESS, reinterpret_cast<WPARAM>(window), lparam);
  if (g->pressed_line >= 0) InvalidateRect(window, nullptr, TRUE);
  g->pressed_line = -1;
  g->selection_start = g->selection_end = 0;
  g->selection_anchor = -1;
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  int x0 = 0;
  const int line = line_at(g, x, y, &x0);
  if (line < 0) return;
  const std::string& label = g->lines[size_t(line)].label;
  HGDIOBJ old = nullptr;
  HDC dc = grid_dc(g, &old);
  const int32_t offset = label_offset_at(dc, g, label, x0, x);
  release_grid_dc(g, dc, old);
  g->pressed_line = line;
  // While the anchor is set, the pointer has not yet moved to another byte and the word stays
  // selected.
  g->selection_anchor = offset;
  int32_t start = offset, end = offset;
  // Without a tab, find returns the largest size_t, so the test after this call leaves the word as
  // it is.
  word_bounds_at(label.c_str(), offset, -1, &start, &end);
  // Only the first field names a variable.
  if (label.find('\t') < size_t(start)) start = end = offset;
  g->selection_start = start;
  g->selection_end = end;
  InvalidateRect(window, nullptr, TRUE);
}

void label_drag(grid_output* g, HWND window, LPARAM lparam) {
  if (g->pressed_line < 0) return;
  int x0 = 0;
  if (line_at(g, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), &x0) != g->pressed_line) return;
  HGDIOBJ old = nullptr;
  HDC dc = grid_dc(g, &old);
  const int32_t offset = label_offset_at(dc, g, g->lines[size_t(g->pressed_line)].label, x0, GET_X_LPARAM(lparam));
  release_grid_dc(g, dc, old);
  // The first move to another byte drops the word and starts an empty selection at the pressed
  // byte. Clearing the anchor makes this happen once per press.
  if (g->selection_anchor >= 0) {
    if (offset == g->selection_anchor) return;
    g->selection_start = g->selection_end = g->selection_anchor;
    g->selection_anchor = -1;
  }
  if (offset != g->selection_end) {
    g->selection_end = offset;
    InvalidateRect(window, nullptr, TRUE);
  }
}

void label_release(grid_output* g, HWND window, LPARAM lparam) {
  if (current_print_settings().hosted) {
    if (HWND parent = GetParent(window)) PostMessageW(parent, WM_LBUTTONUP, reinterpret_cast<WPARAM>(window), -1);
  } else if (g->record->notify_window) {
    PostMessageW(g->record->notify_window, OUTPUT_NOTIFY_RELEASE, reinterpret_cast<WPARAM>(window), lparam);
  }
  if (g->pressed_line < 0) return;
  InvalidateRect(window, nullptr, TRUE);
  // The label is copied and the pressed state cleared before select_workbench_variable runs, so
  // that call does not depend on the grid keeping this line.
  const std::string label = g->lines[size_t(g->pressed_line)].label;
  const int32_t start = std::min(g->selection_start, g->selection_end);
  const int32_t end = std::max(g->selection_start, g->selection_end);
  g->pressed_line = -1;
  g->selection_start = g->selection_end = 0;
  g->selection_anchor = -1;
  if (end > start) select_workbench_variable(label.c_str(), start, end, 0, 0, 1);
}

void scroll(grid_output* g, bool vertical, WPARAM wparam) {
  sync_lines_bar(g);
  const int code = LOWORD(wparam);
  const int n = static_cast<int>(g->lines.size()), m = g->widest, r = g->visible_rows;
  const int v = columns_visible(g);
  // Which position a bar moves depends on the layout: the vertical bar moves the lines, or the
  // cells when transposed.
  const bool lines_axis = g->transposed ? !vertical : vertical;
  int* position = lines_axis ? &g->first_line : &g->first_cell;
  const int total = lines_axis ? n : m;
  int p = *position;
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    p = scroll_thumb_position(wparam, 0, total);
  } else if (code <= SB_PAGEDOWN) {
    // The page of the axis: rows for vertical bars, columns for horizontal.
    const int page = vertical ? r : v;
    const int last = lines_axis && !g->transposed ? n - r
                     : lines_axis                 ? n - v - 1
                     : g->transposed             ? m - r
                                                  : m - v;
    switch (code) {
      case SB_LINEUP: if (p >= 1) --p; break;
      case SB_LINEDOWN: if (p < last) ++p; break;
      case SB_PAGEUP:
        if (p >= 1) p = p - (vertical ? page - 2 : (page > 1 ? page - 1 : 1));
        break;
      case SB_PAGEDOWN:
        if (p < last) p = p + (vertical ? page - 2 : (page > 1 ? page - 1 : 1));
        if (p > last) p = last;
        break;
      default: break;
    }
    if (p < 0) p = 0;
  }
  if (p != *position) {
    *position = p;
    InvalidateRect(g->window, nullptr, TRUE);
    g->scrolled_since_paint = true;
  }
  set_scroll_position(g->window, vertical ? SB_VERT : SB_HORZ, *position, total);
}

// Command 492: nothing while frozen or drawing; otherwise the grid is
// unlinked and its owner (or the grid) frees it.
void close_grid(grid_output* g) {
  // A context on the record means a drawing is in progress, which still uses the grid.
  if (g->frozen || g->record->context) return;
  g->drawable = false;
  detach_output_record(g->record, true);
  // A close_action takes the grid over, and freeing it is then its owner's task. After either call
  // g must not be used here.
  if (g->close_action)
    g->close_action(g);
  else
    grid_free(g);
}

grid_output* new_grid(const char* title, const font_desc* font) {
  output_record* r = new_output_record(sizeof(grid_output), OUTPUT_KIND_GRID);
  if (!r) return nullptr;
  // The grid is built in memory that belongs to the record. It must not be deleted by itself;
  // delete_grid runs the destructor and then frees the record.
  auto* g = new (output_tail(r)) grid_output;
  g->record = r;
  g->title = title ? title : "";
  set_output_title(r, g->title.c_str());
  r->draw = grid_draw_callback;
  if (font) g->font = *font;
  if (!font || font->colour == -1) g->font.colour = int32_t(engine_colours.window_text);
  return g;
}

void delete_grid(grid_output* g) {
  // Read out first, since g is gone once its destructor has run, while the record that holds its
  // memory has to outlive that call.
  output_record* r = g->record;
  if (g->font_handle) DeleteObject(g->font_handle);
  g->~grid_output();
  free_output_record(r);
}

// Second half of creation, run once the window exists: it measures the font and sets the sizes
// that painting and scrolling work with.
void finish_grid(grid_output* g, const font_desc* font, int label_width, int cell_width, int transposed) {
  g->record->window = g->window;
  HDC dc = GetDC(g->window);
  if (font) g->font_handle = create_font_from_spec(dc, font, 0);
  HGDIOBJ old = g->font_handle ? SelectObject(dc, g->font_handle) : nullptr;
  TEXTMETRICW metrics{};
  win_get_text_metrics(dc, &metrics);
  if (old) SelectObject(dc, old);
  ReleaseDC(g->window, dc);
  // Row height and cell width are kept at 1 or more, because scrolling and resizing divide by
  // them.
  g->row_height = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
  g->label_width = label_width > 0 ? label_width : 0;
  g->cell_width = cell_width > 0 ? cell_width : 1;
  g->transposed = transposed != 0;
  SetScrollRange(g->window, SB_VERT, 0, 0, FALSE);
  SetScrollRange(g->window, SB_HORZ, 0, 0, FALSE);
  RECT client;
  GetClientRect(g->window, &client);
  g->record->client_width = client.right;
  g->record->client_height = client.bottom;
  g->visible_rows = client.bottom / g->row_height;
  g->lines.reserve(INITIAL_LINES);
  set_output_drawable(g->record);
}

}  // namespace

grid_output* grid_output_of(HWND window) {
  output_record* r = output_of_window(window);
  // The kind is checked before the tail is read as a grid, so a window of another output gives
  // null.
  return r && r->kind == OUTPUT_KIND_GRID ? static_cast<grid_output*>(output_tail(r)) : nullptr;
}

grid_output* create_grid_output(const char* title, HWND parent, RECT r, const font_desc* font, int label_width,
                                int cell_width, int transposed) {
  grid_output* g = new_grid(title, font);
  if (!g) return nullptr;
  const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE;
  // The record travels as the last argument and WM_CREATE stores it, so spread_proc finds the grid
  // while the window is still being created.
  g->window = utf8_create_window(0, "Trevik_spread", g->title.c_str(), style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, g->record);
  if (!g->window) {
    delete_grid(g);
    return nullptr;
  }
  finish_grid(g, font, label_width, cell_width, transposed);
  return g;
}

grid_output* create_hosted_grid_output(const char* title, const font_desc* font, int label_width, int cell_width,
                                       int transposed) {
  grid_output* g = new_grid(title, font);
  if (!g) return nullptr;
  g->window = create_output_window(g->record, u"Trevik_spread", g->title.c_str(), 0, 0, 0, 0, WS_VSCROLL | WS_HSCROLL);
  if (!g->window) {
    delete_grid(g);
    return nullptr;
  }
  finish_grid(g, font, label_width, cell_width, transposed);
  return g;
}

std::string grid_cell_text(const grid_line& line, const output_cell& cell, bool transposed) {
  std::string text;
  switch (cell.kind) {
    case GRID_CELL_NUMBER:
      text = format_text("%g", double(cell.number));
      if (decimal_comma_on()) swap_decimal_comma(text.data());
      return text;
    case GRID_CELL_STANDARD:
      return format_number_text(double(cell.number), 0, nullptr);
    case GRID_CELL_INLINE:
      text.assign(cell.inline_text, strnlen(cell.inline_text, sizeof cell.inline_text));
      break;
    case GRID_CELL_INTEGER:
      text = format_text("%d", cell.integer);
      break;
    case GRID_CELL_TEXT:
      // texts holds the strings one behind the other, each ended by a zero byte, so the offset
      // alone finds a cell's string. An offset past the end leaves the text empty.
      if (cell.text_offset < line.texts.size()) text = line.texts.c_str() + cell.text_offset;
      break;
    case GRID_CELL_PATTERN:
      return format_number_by_pattern(line.pattern.c_str(), 2, double(cell.number));
    default:
      break;
  }
  // Text, integer and inline cells get the decimal comma in the transposed layout only; plain
  // numbers had it above in both.
  if (transposed && decimal_comma_on()) swap_decimal_comma(text.data());
  return text;
}

std::vector<std::string> wrap_label_fields(HDC dc, const std::string& label, int width) {
  auto fits = [&](const std::string& text) {
    return text.empty() || (text_extent_packed(dc, text.c_str(), int(text.size())) & 0xFFFF) <= width;
  };
  auto next_char = [](const std::string& text, size_t at) {
    size_t n = at + 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return n;
  };
  std::vector<std::string> lines;
  // Each field starts a line of its own, and an empty one gives an empty line. Words are joined as
  // long as they fit: where 11 letters fit, "net export share" becomes "net export" and "share".
  for (const std::string& field : label_fields(label)) {
    std::string line;
    size_t at = 0;
    while (at <= field.size()) {
      if (at == field.size()) {
        lines.push_back(line);
        break;
      }
      // The next word with the blanks before it.
      size_t end = field.find_first_not_of(' ', at);
      end = end == std::string::npos ? field.size() : field.find(' ', end);
      if (end == std::string::npos) end = field.size();
      std::string word = field.substr(at, end - at);
      if (fits(line + word)) {
        line += word;
        at = end;
        continue;
      }
      // The full line is stored and the same word tried again on an empty one, without its leading
      // blanks.
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        at = field.find_first_not_of(' ', at);
        if (at == std::string::npos) break;  // only blanks were left
        continue;
      }
      // One word wider than the box: as many characters as fit, at least one.
      size_t cut = next_char(field, at);
      while (cut < end && fits(field.substr(at, next_char(field, cut) - at))) cut = next_char(field, cut);
      lines.push_back(field.substr(at, cut - at));
      at = cut;
      // When this piece ends the field, another round would add an empty line.
      if (at == end && end == field.size()) break;
    }
  }
  return lines;
}

// What the line holds depends on the arrays given: texts win over numbers, numbers may come with
// indices, and with no array at all the label itself may be split at its tabs. The result is the
// number of lines after adding, or 0 without a grid.
int grid_add_line(grid_output* g, const char* label, const char* const* texts, const float* numbers,
                  const int32_t* indices, int count, int standard_form, const char* pattern, int index_mode,
                  int colour) {
  if (!g) return 0;
  grid_line line;
  line.label = label ? label : "";
  line.colour = static_cast<uint8_t>(colour ? colour : grid_current_line_colour);
  if (count > GRID_MAX_CELLS) count = GRID_MAX_CELLS;
  if (count < 0) count = 0;
  // A pattern that is not empty goes before standard form, and that before the plain format.
  const uint16_t number_kind = pattern && *pattern ? GRID_CELL_PATTERN
                               : standard_form     ? GRID_CELL_STANDARD
                                                   : GRID_CELL_NUMBER;
  if (pattern) line.pattern = pattern;
  if (texts) {
    line.has_cells = true;
    bool cut = false;
    for (int i = 0; i < count; ++i) {
      const char* t = texts[i] ? texts[i] : "";
      // The terminator is counted and stored too: "ab" and "c" land at offsets 0 and 3.
      const size_t size = strlen(t) + 1;
      // A text that would pass the limit ends the line there. The cells stored so far stay, and
      // the cut is reported once after the loop.
      if (line.texts.size() + size > GRID_TEXT_LIMIT) {
        cut = true;
        break;
      }
      output_cell c{};
      c.kind = GRID_CELL_TEXT;
      c.text_offset = static_cast<uint32_t>(line.texts.size());
      line.texts.append(t, size);
      line.cells.push_back(c);
    }
    if (cut) report_message(LEVEL_RECOVER, "%s", TEXT_CELLS_CUT);
  } else if (numbers && !indices) {
    line.has_cells = true;
    for (int i = 0; i < count; ++i) line.cells.push_back(number_cell(number_kind, numbers[i]));
  } else if (numbers && indices) {
    line.has_cells = true;
    for (int i = 0; i < count; ++i) {
      // In mode 1 the indices pick from numbers, so one of 0 or above has to lie inside that
      // array, and one below 0 is a missing value. In other modes -1 shows numbers[i], and a
      // different index is itself the integer to show.
      if (index_mode == 1) {
        line.cells.push_back(indices[i] < 0 ? missing_cell() : number_cell(number_kind, numbers[indices[i]]));
      } else if (indices[i] == -1) {
        // NA shows as "--" here too, as on every other path.
        line.cells.push_back(number_cell(number_kind, numbers[i]));
      } else {
        output_cell c{};
        c.kind = GRID_CELL_INTEGER;
        c.integer = indices[i];
        line.cells.push_back(c);
      }
    }
  } else if (!numbers && !texts && !indices && grid_tab_split_mode && grid_tab_split_mode()) {
    // The label keeps the part before the first tab and the rest becomes text cells: "gdp", tab,
    // "1", tab, "2" leaves the label "gdp" and two cells. Without a tab the line stays a plain
    // label.
    size_t tab = line.label.find('\t');
    if (tab != std::string::npos) {
      line.has_cells = true;
      std::string rest = line.label.substr(tab + 1);
      line.label.resize(tab);
      size_t from = 0;
      for (;;) {
        size_t next = rest.find('\t', from);
        std::string f = rest.substr(from, next == std::string::npos ? std::string::npos : next - from);
        if (line.cells.size() >= size_t(GRID_MAX_CELLS) || line.texts.size() + f.size() + 1 > GRID_TEXT_LIMIT) break;
        output_cell c{};
        c.kind = GRID_CELL_TEXT;
        c.text_offset = static_cast<uint32_t>(line.texts.size());
        line.texts.append(f.c_str(), f.size() + 1);
        line.cells.push_back(c);
        if (next == std::string::npos) break;
        from = next + 1;
      }
    }
  }
  const int cells = static_cast<int>(line.cells.size());
  g->lines.push_back(std::move(line));
  // Follows the insertion, as it works from the new number of lines.
  follow_new_line(g);
  if (cells > g->widest) {
    g->widest = cells;
    set_horizontal_bar(g);
  }
  return static_cast<int>(g->lines.size());
}

// Marks the present end of the grid: later lines scroll into view as long as first_line is below
// the index its last line has now. Null turns following off for all grids.
void grid_set_follow_limit(const grid_output* g) { follow_limit = g ? static_cast<int>(g->lines.size()) - 1 : 0; }

grid_copy grid_copy_contents(const grid_output* g) {
  grid_copy out;
  if (!g || g->lines.empty()) return out;
  // One walk builds both forms, so text and worksheet agree in rows and columns up to the
  // worksheet's limits.
  biff_writer biff;
  const int n = static_cast<int>(g->lines.size());
  // One more than the widest line, for the label's column. Labels with several fields can need
  // more, which next_column allows for.
  if (!g->transposed)
    biff.start(n, g->widest + 1);
  else
    biff.start(g->widest + 1, n);
  std::string text;
  walk(
      g,
      [&](const field& f) {
        text += f.text;
        text += '\t';
        if (f.is_number) {
          // A missing number or an empty text writes no record, but its column is counted below
          // all the same, so later cells keep their place.
          if (!is_na(float(f.value))) biff.number(f.value);
        } else if (!f.text.empty()) {
          biff.label(f.text);
        }
        biff.next_column();
      },
      [&] {
        text += "\r\n";
        biff.end_row();
        if (biff.row > biff.rows) biff.rows = biff.row;
      });
  // Needed before the bytes are moved out, as it writes the sizes into them.
  biff.finish();
  out.text = plat_utf8_to_utf16(text);
  out.biff = std::move(biff.bytes);
  out.biff_cut = biff.cut;
  if (biff.cut) report_numbered(3, MSG_WORKSHEET_CUT, BIFF_MAX_ROWS, BIFF_MAX_COLUMNS);
  return out;
}

std::string grid_file_contents(const grid_output* g) {
  std::string text;
  if (!g) return text;
  walk(
      g,
      [&](const field& f) {
        text += f.text;
        text += '\t';
      },
      [&] { text += '\n'; });
  return text;
}

void grid_copy_to_clipboard(grid_output* g) {
  if (!g || g->lines.empty()) return;
  grid_copy copy = grid_copy_contents(g);
  // The clipboard wants movable memory, and the extra unit holds the terminating zero.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (copy.text.size() + 1) * sizeof(char16_t));
  if (!text) return;
  memcpy(GlobalLock(text), copy.text.c_str(), (copy.text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(text);
  HGLOBAL biff = nullptr;
  register_spreadsheet_clipboard_formats();
  const UINT biff_format = dde_format_biff;
  if (biff_format && !copy.biff.empty()) {
    biff = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, copy.biff.size());
    if (biff) {
      memcpy(GlobalLock(biff), copy.biff.data(), copy.biff.size());
      GlobalUnlock(biff);
    }
  }
  // The clipboard has not taken over the blocks yet, so both are freed here.
  if (!OpenClipboard(g->window)) {
    GlobalFree(text);
    if (biff) GlobalFree(biff);
    return;
  }
  EmptyClipboard();
  // A block the clipboard accepts belongs to the system from then on and must not be freed; one it
  // turns down is still ours to free.
  if (biff && !SetClipboardData(biff_format, biff)) GlobalFree(biff);
  if (!SetClipboardData(CF_UNICODETEXT, text)) GlobalFree(text);
  CloseClipboard();
}

int grid_save(const grid_output* g, const char* path) {
  if (!g || g->lines.empty()) return 0;
  // A null or empty path leaves file null and is reported like a file that will not open.
  FILE* file = path && *path ? text_file_open(path, "w") : nullptr;
  if (!file) {
    report_numbered(LEVEL_RECOVER, MSG_GRID_SAVE_FAILED, path ? path : "");
    return 0;
  }
  const std::string text = grid_file_contents(g);
  fwrite(text.data(), 1, text.size(), file);
  // Closing writes out what is still buffered, so a full disk may show only here.
  if (text_file_close(file) != 0) {
    report_numbered(LEVEL_RECOVER, MSG_GRID_SAVE_FAILED, path);
    return 0;
  }
  return 1;
}

void grid_free(grid_output* g) {
  if (!g) return;
  if (HWND window = g->window) {
    // Both links are cut before the window is destroyed. Otherwise its WM_DESTROY would find the
    // grid and go through close_grid, and the grid would be freed in the middle of this call.
    g->window = nullptr;
    g->record->window = nullptr;
    set_output_of_window(window, nullptr);
    if (IsWindow(window)) destroy_output_window(window);
  }
  delete_grid(g);
}

void grid_draw_callback(output_record* record) {
  gfx_context* c = record ? record->context : nullptr;
  if (!c || record->kind != OUTPUT_KIND_GRID) return;
  auto* g = static_cast<grid_output*>(output_tail(record));
  if (g->lines.empty()) return;
  gfx_set_font(c, &g->font, nullptr, 0, -1, 0, nullptr);
  // The grid's sizes are screen pixels and are scaled by the ratio of the two resolutions: a cell
  // of 80 at 96 dots per inch becomes 500 at 600.
  HDC screen = GetDC(nullptr);
  const int screen_x = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
  const int screen_y = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  const int dpi_x = std::max(1, GetDeviceCaps(c->ref_dc ? c->ref_dc : c->dc, LOGPIXELSX));
  const int dpi_y = std::max(1, GetDeviceCaps(c->ref_dc ? c->ref_dc : c->dc, LOGPIXELSY));
  const grid_metrics m{g->label_width * dpi_x / screen_x, std::max(1, g->cell_width * dpi_x / screen_x),
                       std::max(1, g->row_height * dpi_y / screen_y)};
  const int width = c->fixed_width > 0 ? c->fixed_width : record->client_width;
  const int height = c->fixed_height > 0 ? c->fixed_height : record->client_height;
  // Holds no more rows than the window shows and is no higher than the target. It also serves as
  // the update rectangle, so no row in it is skipped.
  RECT area{0, 0, width, std::min(std::max(1, g->visible_rows) * m.row_height, height)};
  paint_cells(c->dc, g, area, area, m);
}

int grid_print(grid_output* g) {
  if (!g || g->lines.empty()) return 0;
  output_record* r = g->record;
  char title[512] = "";
  if (g->window) utf8_get_window_text(g->window, title, sizeof title);
  if (!*title) snprintf(title, sizeof title, "%s", g->title.c_str());
  // Gives up when the lock is not obtained. From here on each way out has to go through done,
  // which takes back the flags and the lock.
  if (!lock_output(r, GRID_LOCK_MS, false)) return 0;
  g->printing = true;
  r->printing = 1;
  auto done = [&](int result) {
    g->printing = false;
    r->printing = 0;
    unlock_output(r);
    if (g->window) InvalidateRect(g->window, nullptr, TRUE);
    return result;
  };
  gfx_context* c = open_text_printer(nullptr, &g->font, r);
  if (!c) {
    report_numbered(LEVEL_RECOVER, MSG_GRID_NOT_PRINTED);
    return done(0);
  }
  if (!start_print_doc(c)) {
    gfx_close(c);
    return done(0);
  }
  HDC screen = GetDC(nullptr);
  const int screen_x = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  const int label_w = g->label_width * gfx_printer_dpi_x / screen_x;
  const int cell_w = std::max(1, g->cell_width * gfx_printer_dpi_x / screen_x);
  // Leaves one and a half inches of the page's width free, 900 pixels at 600 dots per inch.
  const int printable = GetDeviceCaps(c->dc, HORZRES) - 3 * gfx_printer_dpi_x / 2;
  gfx_new_print_page(c, "", 0, 0, true);
  gfx_new_print_page(c, title, int(strlen(title)), -1, true);
  gfx_new_print_page(c, "", 0, 0, true);
  auto put = [&](const std::string& text, int x) {
    if (!text.empty()) gfx_new_print_page(c, text.c_str(), int(text.size()), x, false);
  };
  auto end_line = [&] { gfx_new_print_page(c, "", 0, 0, true); };
  // The label's fields at the tab stops, measured on the printer.
  auto put_label = [&](const std::string& label) {
    for (const field_place& f : place_fields(c->ref_dc ? c->ref_dc : c->dc, label, 0, label_w, cell_w))
      put(label.substr(f.from, f.length), f.x);
  };
  auto separate = [&](int rows) {
    // A further band goes to a new page unless its rows and two more lines still fit; if they do,
    // an empty line parts it from the one before.
    if (c->lines_per_page - c->page_line < rows + 2)
      gfx_new_print_page(c, "\f", 1, 0, false);
    else
      end_line();
  };
  const int n = static_cast<int>(g->lines.size());
  // A grid too wide for the page is printed in bands, each with the labels again. A printable
  // width of 3900, labels of 900 and cells of 500 give 6 cells per band. The minimum of 1 keeps
  // the loops below moving.
  const int band = std::max(1, (printable - label_w) / cell_w);
  if (!g->transposed) {
    // At least 1, so a grid that has labels and no cells is still printed once.
    const int widest = std::max(1, g->widest);
    for (int first = 0; first < widest; first += band) {
      if (first > 0) separate(n);
      for (const grid_line& line : g->lines) {
        put_label(line.label);
        int x = label_w;
        for (size_t i = size_t(first); i < line.cells.size() && x + cell_w <= printable; ++i, x += cell_w)
          put(grid_cell_text(line, line.cells[i], false), x);
        end_line();
      }
    }
  } else {
    HDC measure = c->ref_dc ? c->ref_dc : c->dc;
    const int inset = std::max(1, 2 * gfx_printer_dpi_x / screen_x);
    for (int first = 0; first == 0 || first < n - 1; first += band) {
      // The columns of this band: line 0, then lines first + 1 ... A
      // label-only line's fields stand one under the other, wrapped in a box
      // of its column from the header row down.
      struct column {
        int index, x;
        std::vector<std::string> box;
      };
      std::vector<column> columns;
      for (int i = 0, x = 0; i < n; i = i == 0 ? first + 1 : i + 1) {
        const int width = i == 0 ? label_w : cell_w;
        if (i > 0 && x + cell_w > printable) break;
        const grid_line& line = g->lines[size_t(i)];
        columns.push_back({i, x, line.has_cells ? std::vector<std::string>{}
                                                : wrap_label_fields(measure, line.label, width - 2 * inset)});
        x += width;
      }
      int rows = g->widest;
      // A box begins in the header row, so one of its lines is not counted among the rows below.
      for (const column& col : columns) rows = std::max(rows, int(col.box.size()) - 1);
      if (first > 0) separate(rows);
      // Row -1 is the header, which is why a box is read at row + 1.
      for (int row = -1; row < rows; ++row) {
        for (const column& col : columns) {
          const grid_line& line = g->lines[size_t(col.index)];
          if (!line.has_cells) {
            if (size_t(row + 1) < col.box.size()) put(col.box[size_t(row + 1)], col.x + inset);
          } else if (row < 0) {
            put(label_fields(line.label)[0], col.x);
          } else if (size_t(row) < line.cells.size()) {
            put(grid_cell_text(line, line.cells[size_t(row)], true), col.x);
          }
        }
        end_line();
      }
      if (n <= 1) break;
    }
  }
  close_printer(c, true);
  return done(1);
}

LRESULT spread_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    set_output_of_window(hwnd, static_cast<output_record*>(create->lpCreateParams));
    return 0;
  }
  grid_output* g = grid_output_of(hwnd);
  // Messages that come after grid_free has cut the link also end here, WM_DESTROY among them.
  if (!g) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_DESTROY:
      // close_grid refuses a frozen grid, but here the window is already going away.
      g->frozen = false;
      close_grid(g);
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      label_press(g, hwnd, lparam);
      return 0;
    case WM_MOUSEMOVE:
      if (wparam & MK_LBUTTON) label_drag(g, hwnd, lparam);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      label_release(g, hwnd, lparam);
      return 0;
    case WM_PAINT:
      paint(g);
      return 0;
    case WM_SIZE:
      g->lines_bar_pending = false;
      g->record->client_width = LOWORD(lparam);
      g->record->client_height = HIWORD(lparam);
      // Sizes sent while the window is being created arrive before finish_grid has set row_height.
      // The grid has no lines then, so nothing is divided by it.
      if (!g->lines.empty()) {
        g->visible_rows = HIWORD(lparam) / g->row_height;
        const int n = static_cast<int>(g->lines.size());
        if (!g->transposed) {
          int f = set_scroll_bar(hwnd, SB_VERT, 0, n, g->visible_rows, g->first_line);
          g->first_line = f < 0 ? 0 : f;
        } else {
          int f = set_scroll_bar(hwnd, SB_HORZ, 0, n, columns_visible(g), g->first_line);
          g->first_line = f < 0 ? 0 : f;
        }
        set_horizontal_bar(g);
        InvalidateRect(hwnd, nullptr, TRUE);
        g->scrolled_since_paint = true;
      }
      return 0;
    case WM_KILLFOCUS:
      return 0;
    case GRID_SYNC_BARS:
      sync_lines_bar(g);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (!g->lines.empty()) scroll(g, message == WM_VSCROLL, wparam);
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        close_grid(g);
        return 0;
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case OUTPUT_CMD_FREEZE: g->frozen = true; return 0;
        case OUTPUT_CMD_UNFREEZE: g->frozen = false; return 0;
        case OUTPUT_CMD_TOGGLE_FROZEN:
          g->frozen = !g->frozen;
          InvalidateRect(hwnd, nullptr, TRUE);
          return 0;
        case OUTPUT_CMD_EXPORT:
        case OUTPUT_CMD_EXPORT_AS:
          if (!g->lines.empty()) {
            const uint32_t text_files = uint32_t{1} << GRID_FILE_TYPE;
            const char* path = grid_save_name ? grid_save_name(hwnd)
                                              : file_dialog(message_text(MSG_GRID_SAVE_TITLE), "", 3, text_files, 0,
                                                            text_files, 0, nullptr, "txt");
            if (path && *path) grid_save(g, path);
          }
          return 0;
        case OUTPUT_CMD_COPY: grid_copy_to_clipboard(g); return 0;
        case OUTPUT_CMD_PRINT: return grid_print(g);
        case OUTPUT_CMD_CLOSE: close_grid(g); return 0;
        default: break;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

#pragma once
// The grid output (class "Trevik_spread"): lines of a label (tabs divide it
// into fields, "\0\" to "\;\" at a field's start are colour escapes) and an
// optional list of cells, shown as rows or, transposed, as columns, with
// line 0 always in view. It is copied as tab-separated UTF-16 text and as a
// small worksheet stream under the clipboard format "Biff", saved as
// tab-separated text, printed in bands, and painted by `spread_proc`. Every
// grid is the tail of an output record of kind 44, kept in the window's
// first word as the graph windows keep theirs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "engine/windows/output_record.h"
#include "platform/win32/window.h"

constexpr uint16_t GRID_CELL_NUMBER = 0;    // "%g"
constexpr uint16_t GRID_CELL_STANDARD = 1;  // the engine's number text
constexpr uint16_t GRID_CELL_INLINE = 2;    // up to 4 bytes of text ("--")
constexpr uint16_t GRID_CELL_INTEGER = 3;   // "%d"
constexpr uint16_t GRID_CELL_TEXT = 4;      // a text of the line's text area
constexpr uint16_t GRID_CELL_PATTERN = 5;   // the line's display pattern

// A line holds at most this many cells (its count is 16-bit).
constexpr int GRID_MAX_CELLS = 65535;
// The text cells of one line hold at most this many bytes.
constexpr size_t GRID_TEXT_LIMIT = 64000;
// A worksheet stream stops at these (rows and columns of its cell records).
constexpr int BIFF_MAX_ROWS = 65536;
constexpr int BIFF_MAX_COLUMNS = 256;
// A LABEL record's text is at most 255 bytes.
constexpr size_t BIFF_MAX_LABEL = 255;

// Not "grid_cell": the platform's grid control has a type of that name, and
// two types of one name in one program share their template code (a vector
// of one indexed with the other's element size).
struct output_cell {
  uint16_t kind;
  union {
    float number;
    int32_t integer;
    uint32_t text_offset;
    char inline_text[4];
  };
};

struct grid_line {
  std::string label;
  bool has_cells = false;
  std::vector<output_cell> cells;
  std::string texts;    // text cells, each ended by a zero byte
  std::string pattern;  // of kind-5 cells
  uint8_t colour = 0;
};

struct grid_output {
  output_record* record = nullptr;  // the output record this grid is the tail of
  HWND window = nullptr;
  std::string title;
  font_desc font{};
  HFONT font_handle = nullptr;  // owned
  std::vector<grid_line> lines;
  int row_height = 1, label_width = 0, cell_width = 1;
  int first_cell = 0, first_line = 0;
  int widest = 0, visible_rows = 0;
  bool transposed = false, scrolled_since_paint = false;
  bool lines_bar_pending = false;  // lines were added since the lines' scroll bar was last set
  bool frozen = false, drawable = true, printing = false;
  // Label selection: the pressed line (-1 none), the selected bytes of its
  // label and the anchor (-1 once the drag left it).
  int pressed_line = -1;
  int32_t selection_start = 0, selection_end = 0, selection_anchor = -1;
  // What closing does after the window is gone; without it the grid frees
  // itself.
  void (*close_action)(grid_output* grid) = nullptr;
  void* owner = nullptr;
};

grid_output* create_grid_output(const char* title, HWND parent, RECT placement, const font_desc* font,
                                int label_width, int cell_width, int transposed);
// A grid where engine outputs open: inside the pending container, else
// filling the host window (whose outputs close first). Null, and no record
// left, without either.
grid_output* create_hosted_grid_output(const char* title, const font_desc* font, int label_width, int cell_width,
                                       int transposed);
// Adds a line; see the cell rules in grid_output.cpp. The new line count, 0
// without a grid.
int grid_add_line(grid_output* grid, const char* label, const char* const* texts, const float* numbers,
                  const int32_t* indices, int count, int standard_form, const char* pattern, int index_mode,
                  int colour);
// The line colour the tools set for the lines they add with colour 0
// (0: the font's colour; 1-12 the first twelve palette entries, larger
// values wrap).
extern int grid_current_line_colour;
// The follow limit: added lines scroll the view only while the first line
// is below it.
void grid_set_follow_limit(const grid_output* grid);
// Destroys the window (when there still is one), the grid and its record.
void grid_free(grid_output* grid);
grid_output* grid_output_of(HWND window);
// The draw callback: the grid into the record's current context, widths
// scaled from the screen's resolution to the context's.
void grid_draw_callback(output_record* record);
// Prints the grid in bands (command 488). 1 when the job was printed;
// nothing for a grid without lines.
int grid_print(grid_output* grid);

// A cell as shown.
std::string grid_cell_text(const grid_line& line, const output_cell& cell, bool transposed);
// The lines of a label-only line's box in the transposed layout: its fields
// one under the other (colour escapes dropped), each broken between words,
// or inside a word wider than the box, to fit `width` pixels on `dc`.
std::vector<std::string> wrap_label_fields(HDC dc, const std::string& label, int width);

// What a copy produces: the tab-separated text and the worksheet stream
// (empty when none could be made).
struct grid_copy {
  std::u16string text;
  std::vector<uint8_t> biff;
  bool biff_cut = false;  // the stream ended at its row or column limit
};
grid_copy grid_copy_contents(const grid_output* grid);
// The tab-separated file form ("field\t" ..., "\n" per row).
std::string grid_file_contents(const grid_output* grid);
// Copies to the clipboard (text and "Biff"); nothing for a grid without lines.
void grid_copy_to_clipboard(grid_output* grid);
// 1 written, 0 with message 1669 (level 8) when the file cannot be opened.
int grid_save(const grid_output* grid, const char* path);
// Where the save command writes (null: cancelled). Unset: nothing is saved.
extern const char* (*grid_save_name)(HWND owner);
// The document writer's tab-split mode: a label-only line given with tabs
// becomes a label and text cells. Unset: off.
extern bool (*grid_tab_split_mode)();

LRESULT spread_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

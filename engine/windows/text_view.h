#pragma once
// The content and view of a text output window (class "Trevik_text"): one
// growing UTF-8 buffer in which every line ends with a newline, the first
// visible line, the horizontal position, the selection of a model name and
// the lazy repaint. `text_proc` paints, scrolls, selects, copies, saves and
// closes it. Every view is the tail of an output record of kind 0, kept in
// the window's first word as the graph windows keep theirs; a record of the
// analysis tools that owns a view attaches through `text_view::owner` and
// the close action.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/output_commands.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/windows/output_record.h"
#include "platform/win32/window.h"


// A size hint from which the text is formatted into a block of hint + 10.
constexpr int TEXT_SIZE_HINT_LARGE = 502;
// Growth of the buffer beyond the line that needs room.
constexpr int32_t TEXT_GROWTH = 2002;

struct text_view {
  output_record* record = nullptr;  // the output record this view is the tail of
  HWND window = nullptr;
  std::string title;
  font_desc font{};
  bool has_font = false;        // else the system's font on screen, the text print font on paper
  HFONT font_handle = nullptr;  // owned
  int line_height = 1, average_width = 1, scroll_unit = 1, visible_lines = 0;

  std::string text;                 // every line ended by "\n"
  std::vector<int32_t> line_starts;  // byte offset of each line
  int32_t buffer_size = 0;           // bytes the buffer has grown to
  int32_t first_line = 0;            // first visible line
  int32_t horizontal = 0;            // in scroll units
  int32_t selection_start = 0, selection_end = 0, selection_anchor = -1;

  bool relayout = false, scroll_to_end = false, selecting = false, repaint_pending = false;
  bool frozen = false, drawable = true;

  // What closing does after the window is gone (the owner frees its record
  // and this view); without one the view frees itself.
  void (*close_action)(text_view* view) = nullptr;
  void* owner = nullptr;
};

// A text output window, a child of `parent` when given, else a top-level
// window; null when no window can be made.
text_view* open_text_view(const char* title, HWND parent, RECT placement, const font_desc* font);
// A text output window where engine outputs open: inside the pending
// container, else filling the host window (whose outputs close first). Null,
// and no record left, without either.
text_view* open_hosted_text_view(const char* title, const font_desc* font);
// Appends formatted text: each newline ends a line (a final newline adds no
// empty line). The text is formatted into a buffer measured first, whatever
// the format's length. The used length, 0 without a view.
int text_view_printf(int size_hint, text_view* view, int scroll_to_end, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int text_view_vprintf(int size_hint, text_view* view, int scroll_to_end, const char* format, va_list args);
// Appends `text` as it stands (split at newlines).
int text_view_append(text_view* view, const std::string& text, int scroll_to_end);
int32_t text_view_line_count(const text_view* view);

// The whole text, or the selection when there is one, with "\r\n" line ends.
std::u16string text_view_copy_text(const text_view* view);
// Writes the buffer to `path`: 1, or 0 with message 1742 (level 8) when the
// file cannot be opened.
int text_view_save(const text_view* view, const char* path);
// Where the save command writes (null: cancelled). Unset: the command does
// nothing.
extern const char* (*text_view_save_name)(HWND owner);

// The model name around byte `position` of `text` (within its field, which
// tabs, line ends or `limit` bound): a "#...#" token, a quoted name with its
// quotes, or a name with its bracketed subscripts.
void word_bounds_at(const char* text, int32_t position, int32_t limit, int32_t* start, int32_t* end);

// Prints the text (command 488): a heading of the title centred between
// empty lines, then the whole text, or the lines from the one holding the
// selection's start to its end. 1 when the job was printed.
int text_view_print(text_view* view);
// The draw callback: the lines from the first visible one into the
// record's current context, cut to its fixed width and height.
void draw_text_output(output_record* record);

// Destroys the window (when there still is one), the view and its record.
void free_text_view(text_view* view);
text_view* text_view_of(HWND window);

LRESULT text_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

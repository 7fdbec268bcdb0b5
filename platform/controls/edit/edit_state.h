#pragma once
// The "Edit" control's state and the routines its files share. The text is
// UTF-16; every position counts UTF-16 units and never falls inside a
// surrogate pair. The state lives behind window word 0 of the control.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"

namespace plat_edit {

// One shown line: `len` units from `start`, then `brk` units of line break
// (2 for CR LF, 1 for a lone LF, 0 for a wrapped line or the last line).
struct line {
  size_t start = 0;
  size_t len = 0;
  size_t brk = 0;
};

struct edit_state {
  HWND hwnd = nullptr;
  DWORD style = 0;  // the ES_* bits as created, kept up to date by EM_SETREADONLY and EM_SETPASSWORDCHAR
  std::u16string text;
  size_t anchor = 0;  // the fixed end of the selection
  size_t caret = 0;   // the moving end, where the caret is
  size_t limit = 30000;
  bool modified = false;

  // One level of undo: the text and selection before the last change.
  bool can_undo = false;
  std::u16string undo_text;
  size_t undo_anchor = 0;
  size_t undo_caret = 0;
  bool typing_run = false;  // consecutive typed characters undo together

  char16_t password_char = 0;   // non-zero: shown in place of every character
  char16_t pending_high = 0;    // the first half of a pair typed as two WM_CHARs

  HFONT font = nullptr;  // nullptr: the system font
  HDC measure_dc = nullptr;
  int line_height = 16;
  int ave_char_width = 7;
  int tab_stop_dlu = 32;  // tab stops every so many dialog units (a quarter of an average width)
  int left_margin = 0;
  int right_margin = 0;
  RECT rect{};          // the formatting rectangle (client coordinates)
  bool rect_set = false;  // set by EM_SETRECT; otherwise follows the client area

  std::vector<line> lines;
  size_t first_line = 0;  // first shown line (multiline)
  int x_offset = 0;       // pixels scrolled to the left
  int desired_x = -1;     // kept over Up/Down moves
  bool focused = false;
  bool tracking = false;  // the left button is down in the control
  bool syncing_bars = false;
};

// ---- Access and notification (edit_class.cpp) ----------------------------
edit_state* state_of(HWND hwnd);
// Sends WM_COMMAND(id, code) to the parent. False when the control went
// away meanwhile: the caller must stop touching its state.
bool notify(HWND hwnd, UINT code);
bool multiline(const edit_state* st);

// ---- Text (edit_text.cpp) -------------------------------------------------
bool is_high(char16_t c);
bool is_low(char16_t c);
bool is_blank(char16_t c);
// `pos` moved off the second half of a pair: down, or up when `up`.
size_t round_pos(const std::u16string& text, size_t pos, bool up);
// The longest prefix of `s` of at most `n` units that does not end in the
// first half of a pair.
size_t whole_prefix(std::u16string_view s, size_t n);
size_t next_pos(const std::u16string& text, size_t pos);
size_t prev_pos(const std::u16string& text, size_t pos);
size_t word_left(const std::u16string& text, size_t pos);
size_t word_right(const std::u16string& text, size_t pos);
// ES_UPPERCASE / ES_LOWERCASE applied to `s`.
std::u16string apply_case(const edit_state* st, std::u16string_view s);
size_t sel_lo(const edit_state* st);
size_t sel_hi(const edit_state* st);
// Sets the selection (clamped, pairs kept whole), ends a typing run, keeps
// the caret in view and redraws.
void set_selection(edit_state* st, size_t anchor, size_t caret);
enum class change_kind { typing, user, program };
// Replaces the selection with `s` within the limit (and, for typing and
// pastes in a single-line control without ES_AUTOHSCROLL, the width), and
// notifies EN_MAXTEXT, EN_UPDATE and EN_CHANGE as needed. False when the
// control went away during a notification.
bool replace_selection(HWND hwnd, std::u16string_view s, change_kind kind, bool undoable);
// Swaps the text with the undo copy; FALSE when there is nothing to undo.
LRESULT undo(HWND hwnd);

// ---- Layout (edit_layout.cpp) ---------------------------------------------
// Selects the font into the measuring context and takes its metrics.
void set_font(edit_state* st, HFONT font);
void use_font_margins(edit_state* st, bool left, bool right);
void reset_rect(edit_state* st);
void relayout(edit_state* st);
size_t line_of(const edit_state* st, size_t pos);
int visible_lines(const edit_state* st);
// x[i] = width of the shown form of text[from, from + i), for i in 0..n.
std::vector<int> line_extents(const edit_state* st, size_t from, size_t n);
// Width of the shown form of text[from, to) (password characters counted).
int text_width(const edit_state* st, size_t from, size_t to);
// Client position of the top-left of `pos` (drawn where the caret would be).
POINT pos_point(const edit_state* st, size_t pos);
// The position nearest to a client point.
size_t pos_from_point(const edit_state* st, POINT pt);
int line_left(const edit_state* st, size_t li);
int format_width(const edit_state* st);
// Whether a single line would outgrow the formatting rectangle.
bool too_wide(const edit_state* st, std::u16string_view candidate);

// ---- Scrolling (edit_scroll.cpp) -----------------------------------------
// Scrolls so the caret is shown; true when the view moved.
bool scroll_to_caret(edit_state* st);
// Moves the first shown line by `lines` (multiline only); the lines moved.
long scroll_lines(edit_state* st, long lines);
void scroll_pixels(edit_state* st, int dx);
// SB_LINEUP ... SB_BOTTOM on the lines; the lines moved.
long scroll_code(edit_state* st, WORD code);
// WM_VSCROLL / WM_HSCROLL, with EN_VSCROLL / EN_HSCROLL; false when the
// control went away.
bool vscroll(HWND hwnd, edit_state* st, WPARAM wparam);
bool hscroll(HWND hwnd, edit_state* st, WPARAM wparam);
// Puts the view into the window's own scroll bars, when it has them.
void sync_scroll_bars(edit_state* st);

// ---- Painting, input (edit_paint.cpp, edit_input.cpp) ---------------------
void paint(HWND hwnd);
LRESULT on_char(HWND hwnd, char16_t ch);
LRESULT on_keydown(HWND hwnd, UINT vk);
LRESULT on_mouse(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT copy_selection(HWND hwnd);
LRESULT cut_selection(HWND hwnd);
LRESULT paste(HWND hwnd);
LRESULT clear_selection(HWND hwnd);

// ---- The EM_* messages (edit_messages.cpp) --------------------------------
// True (and *result set) when `message` is one of the control's own.
bool edit_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

}  // namespace plat_edit

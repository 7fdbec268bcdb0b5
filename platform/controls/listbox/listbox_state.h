#pragma once
// The state of one "ListBox" window and the routines its message handlers
// share. The state lives behind the window's first extra slot, made at
// WM_NCCREATE and freed at WM_NCDESTROY. Each concern has its own file:
// entries (listbox_items.cpp), selection (listbox_selection.cpp), geometry
// and scrolling (listbox_layout.cpp), drawing (listbox_paint.cpp), the
// user's mouse and keys (listbox_input.cpp).
#include <vector>

#include "platform/controls/common/item_list.h"
#include "platform/win32/controls.h"

struct listbox_state {
  HWND hwnd = nullptr;
  HWND parent = nullptr;  // where notifications and owner-draw requests go
  int id = 0;
  DWORD style = 0;
  std::vector<plat_list_item> items;
  int caret = 0;   // the focus item (LB_GETCARETINDEX)
  int anchor = 0;  // where a Shift selection of an extended list starts
  int top = 0;     // first visible item
  int item_height = 16;
  HFONT font = nullptr;  // nullptr: the system font
  bool focused = false;
  bool redraw = true;
  int horizontal_extent = 0;
  int horizontal_offset = 0;
  int column_width = 0;
  std::vector<int> tab_stops;  // in dialog units; empty: every 32
  int wheel_rest = 0;          // wheel delta not yet scrolled (less than a notch)
  bool tracking = false;       // the left button is down in the list
  bool change_pending = false; // a drag changed the selection: notify at release
  int before_press = -1;       // single selection: the selection Esc restores during a drag
  int caret_before_press = 0;
  int drag_y = 0;              // where a drag outside the list last was, for the
  WPARAM drag_keys = 0;        // timer that keeps scrolling while it stays there
  bool adjusting = false;      // inside our own integral-height resize
  // The bars asked for at creation: hiding a bar clears its style bit, so
  // the style no longer says whether the list should show it again.
  bool vertical_bar = false;
  bool horizontal_bar = false;
};

// The state of a list box window (nullptr for any other window).
listbox_state* listbox_of(HWND hwnd);

// Styles.
inline bool lb_owner_draw(const listbox_state& s) {
  return (s.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
inline bool lb_variable(const listbox_state& s) { return (s.style & LBS_OWNERDRAWVARIABLE) != 0; }
// Whether entries are text (otherwise an owner-drawn list keeps only data).
inline bool lb_has_strings(const listbox_state& s) { return !lb_owner_draw(s) || (s.style & LBS_HASSTRINGS); }
inline bool lb_multiple(const listbox_state& s) { return (s.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
inline bool lb_extended(const listbox_state& s) { return (s.style & LBS_EXTENDEDSEL) != 0; }
inline int lb_count(const listbox_state& s) { return int(s.items.size()); }
inline bool lb_valid(const listbox_state& s, int i) { return i >= 0 && i < lb_count(s); }

// Sends WM_COMMAND with `code` to the parent (callers check LBS_NOTIFY).
// False when the list did not survive the parent's answer.
bool lb_notify(listbox_state& s, UINT code);
// Whether `s` still belongs to a live list box after a call out.
bool lb_alive(HWND hwnd, const listbox_state* s);

// ---- Entries (listbox_items.cpp) ----------------------------------------------
// Inserts at `index` (-1: the end, or the sorted place when `sorted`); the
// index used, or LB_ERR.
int lb_insert(listbox_state& s, int index, LPARAM text_or_data, bool sorted);
int lb_delete(listbox_state& s, int index);
void lb_reset(listbox_state& s);
bool lb_items_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

// ---- Selection (listbox_selection.cpp) ----------------------------------------
int lb_current(const listbox_state& s);  // single selection: the selected item or -1
// Each returns whether any item's selection changed; none sends anything.
bool lb_select_only(listbox_state& s, int index);  // -1 clears
bool lb_set_selected(listbox_state& s, int index, bool on);
bool lb_select_range(listbox_state& s, int first, int last, bool on);
void lb_set_caret(listbox_state& s, int index);
bool lb_selection_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

// ---- Geometry and scrolling (listbox_layout.cpp) --------------------------------
int lb_height_of(const listbox_state& s, int index);
RECT lb_item_rect(const listbox_state& s, int index);  // client coordinates
// The item at client y (clamped to the items); *outside when y is not on one.
int lb_item_at(const listbox_state& s, int y, bool* outside);
int lb_page(const listbox_state& s);  // whole items visible from the top (at least 1)
void lb_set_top(listbox_state& s, int top);
void lb_ensure_visible(listbox_state& s, int index);
void lb_update_scroll_bars(listbox_state& s);
void lb_fit_integral_height(listbox_state& s);
void lb_font_changed(listbox_state& s);
void lb_measure_item(listbox_state& s, int index);
void lb_vscroll(listbox_state& s, WORD code, WORD thumb);
void lb_hscroll(listbox_state& s, WORD code, WORD thumb);
bool lb_layout_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

// ---- Drawing (listbox_paint.cpp) ------------------------------------------------
void lb_paint(listbox_state& s);
// An item's look changed: repainted later, or at once (owner-drawn: with
// ODA_SELECT or ODA_FOCUS) when the list is visible.
void lb_redraw_item(listbox_state& s, int index, UINT action);
void lb_redraw_all(listbox_state& s);
HFONT lb_font(const listbox_state& s);

// ---- The user's input (listbox_input.cpp) ----------------------------------------
bool lb_input_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

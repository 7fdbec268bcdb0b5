#pragma once
// The state of one "ComboBox" window and the routines its files share. The
// combo box keeps its entries itself; its list ("ComboLBox") is a window of
// ours that only draws them and reports where the mouse is: a child below the
// field for CBS_SIMPLE, an owned pop-up shown while dropped for the other
// styles. Every routine that sends a message looks the combo box up again
// afterwards (`combo_of`), since the parent may destroy it meanwhile.
#include <string>
#include <vector>

#include "platform/controls/common/item_list.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"

namespace plat_combo {

inline constexpr const char16_t* list_class_name = u"ComboLBox";

struct combo_state {
  HWND self = nullptr;
  HWND parent = nullptr;  // receives the notifications
  HWND edit = nullptr;    // CBS_SIMPLE and CBS_DROPDOWN
  HWND list = nullptr;
  DWORD style = 0;
  int id = 0;

  std::vector<plat_list_item> items;
  int cursel = -1;
  int hot = -1;  // the highlighted entry of the shown list
  int top = 0;   // first entry shown in the list

  bool dropped = false;
  bool closing = false;      // inside close_list: ignore the capture loss it causes
  bool edit_by_combo = false;  // the edit's text is being set by the combo, not the user
  bool focused = false;      // the combo (or its edit) has the focus
  bool in_layout = false;        // layout() is resizing the combo: ignore the WM_SIZE it causes

  int dropped_height = 0;  // the height given at creation
  int dropped_width = 0;   // CB_SETDROPPEDWIDTH (0: the combo's width)
  int horizontal_extent = 0;
  int field_height = 0;    // the selection field's item height
  int item_height = 0;     // the list's item height
  bool field_height_set = false;  // by WM_MEASUREITEM or CB_SETITEMHEIGHT: fonts no longer change it
  bool item_height_set = false;
  HFONT font = nullptr;    // WM_SETFONT (null: the system font)

  std::u16string typed;    // type-ahead prefix
  DWORD typed_time = 0;

  WNDPROC edit_proc = nullptr;  // the edit's procedure before we sub-classed it

  DWORD type() const { return style & 3; }
  bool simple() const { return type() == CBS_SIMPLE; }
  bool drop_list() const { return type() == CBS_DROPDOWNLIST; }
  bool owner_draw() const { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  bool has_strings() const { return !owner_draw() || (style & CBS_HASSTRINGS); }
  bool variable() const { return (style & CBS_OWNERDRAWVARIABLE) != 0; }
  int count() const { return int(items.size()); }
};

// The state behind a combo-box handle (null for anything else, or once it
// is being destroyed).
combo_state* combo_of(HWND hwnd);

// Geometry, in the combo's client coordinates.
RECT field_rect(const combo_state& c);   // the selection field (rcItem)
RECT button_rect(const combo_state& c);  // empty for CBS_SIMPLE
RECT edit_rect(const combo_state& c);    // where the child edit sits
// Where the list goes: screen coordinates for a drop-down, client
// coordinates of the combo for CBS_SIMPLE.
RECT list_window_rect(const combo_state& c);
// Entries the list shows at once (whole ones, from the top index; at least 1).
int visible_rows(const combo_state& c);
// The height of entry `index` in the list: its own (measured as it was
// added) in a CBS_OWNERDRAWVARIABLE combo, the item height otherwise.
int entry_height(const combo_state& c, int index);
// The largest top index that still shows the last entry whole.
int last_top(const combo_state& c);
// The top index that brings entry `index` into view with the least scrolling.
int top_to_show(const combo_state& c, int index);
// Asks the parent for the height of a variable combo's entry (WM_MEASUREITEM
// with the entry's index and data); false when the combo did not survive.
bool measure_entry(HWND combo, int index);
// Puts the edit and the list where they belong, and sets the combo's own
// height for the drop-down styles.
void layout(combo_state& c);
// The font's heights, when neither WM_MEASUREITEM nor CB_SETITEMHEIGHT fixed them.
void measure_heights(combo_state& c);

// Notifications, as WM_COMMAND to the parent. False when the combo box did
// not survive.
bool notify(HWND combo, UINT code);

// Selection and text. set_selection changes the selection (and the edit's
// text) without notifying; returns whether it changed.
bool set_selection(combo_state& c, int index);
void set_edit_text(combo_state& c, std::u16string_view text);
std::u16string item_text(const combo_state& c, int index);

// The items (CB_ADDSTRING ... CB_DIR, CB_SETITEMDATA ...): CB_ERR and such
// for bad arguments; `handled` false for messages that are not theirs.
LRESULT item_message(combo_state& c, UINT message, WPARAM wparam, LPARAM lparam, bool* handled);

// The drop-down: open, close with or without a pick, and the user's pick in
// any style (which closes a dropped list). `pick` sends CBN_SELENDOK,
// CBN_CLOSEUP (when dropped), then CBN_SELCHANGE when the selection changed.
void drop(HWND combo);
void close_list(HWND combo, bool ok);
void pick(HWND combo, int index);
// Moves the list's highlight (and scrolls it into view).
void set_hot(combo_state& c, int index);
void set_top(combo_state& c, int index);
// The entry under a screen point of the shown list, -1 for none; `inside`
// says whether the point is over the list at all.
int entry_at(const combo_state& c, POINT screen, bool* inside);
// The screen point at the middle of entry `index` of the shown list: false
// when the list is hidden or the entry out of sight.
bool entry_centre(const combo_state& c, int index, POINT* screen);

// The list's scroll bar (shown when the entries do not fit): its rectangle
// in the list's client coordinates (empty when none), its drawing, and a
// press on it (false when the point is not on the bar).
bool list_has_bar(const combo_state& c);
RECT list_bar_rect(const combo_state& c);
void paint_list_bar(const combo_state& c, HDC dc);
bool list_bar_press(combo_state& c, POINT screen);

// Input.
LRESULT on_key(HWND combo, UINT message, WPARAM wparam, LPARAM lparam, bool* handled);
LRESULT on_char(HWND combo, WCHAR ch);
LRESULT on_mouse(HWND combo, UINT message, WPARAM wparam, LPARAM lparam);
void on_wheel(HWND combo, int delta);

// Painting.
void paint_combo(combo_state& c, HDC dc);
void paint_list(combo_state& c, HDC dc);
// Asks the parent for colours (WM_CTLCOLOREDIT or WM_CTLCOLORLISTBOX); the
// window colour when it gives none.
HBRUSH control_brush(const combo_state& c, HDC dc, UINT message, HWND from);
HFONT current_font(const combo_state& c);

// The window procedures.
LRESULT combo_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT list_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT edit_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace plat_combo

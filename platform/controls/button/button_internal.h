#pragma once
// The "Button" class inside: the per-window record, the kinds the style
// byte selects, and the routines the window procedure is split into
// (state changes and notifications, press tracking and clicks, painting).
// Every routine takes the handle and looks the record up again after any
// call out of the control, since a parent's handler may destroy the button.
#include <string>

#include "platform/win32/controls.h"
#include "platform/win32/window.h"

namespace plat_button {

// What the button keeps beside its style and text. The records sit in a
// table of the module keyed by window (made at WM_NCCREATE, dropped at
// WM_NCDESTROY), so that superclasses and subclasses may use every window
// word without reaching them.
struct data {
  UINT state = 0;              // BST_CHECKED / BST_INDETERMINATE, BST_PUSHED, BST_FOCUS
  bool mouse_tracking = false; // a left press is held (we have the capture)
  bool key_tracking = false;   // the space bar is held
  bool owner_default = false;  // an owner-drawn button made the default one
  HFONT font = nullptr;        // WM_SETFONT; none draws in the context's font
  UINT image_type = IMAGE_BITMAP;
  uintptr_t image = 0;         // BM_SETIMAGE handle (HBITMAP or HICON id)
};

enum class kind { push, check, radio, group, owner_draw };

inline UINT type_of(DWORD style) { return style & BS_TYPEMASK; }
kind kind_of(DWORD style);
// Highest BM_SETCHECK value the type keeps (0: it has no check state).
UINT max_check(DWORD style);

// The record of a live button (null for any other window); button_records.cpp.
data* get(HWND hwnd);
data* create_record(HWND hwnd);
void drop_record(HWND hwnd);
DWORD style_of(HWND hwnd);

// ---- State (button_state.cpp) ----------------------------------------------
// WM_COMMAND(MAKEWPARAM(id, code), hwnd) to the parent.
void notify(HWND hwnd, UINT code);
// BM_SETCHECK: clamps to the type's states; radio buttons take WS_TABSTOP
// when checked and lose it when unchecked. Sends nothing.
void set_check(HWND hwnd, WPARAM value);
// BM_SETSTATE: the pushed look. Sends nothing but the redraw.
void set_pushed(HWND hwnd, bool pushed);
void set_focus_state(HWND hwnd, bool focused);
// BM_SETSTYLE: the type bits only (the dialog manager switches DEF and
// plain push buttons); an owner-drawn button stays owner-drawn and keeps
// "default" as a state of its own.
void set_style(HWND hwnd, WPARAM style, bool redraw);
LRESULT set_image(HWND hwnd, WPARAM type, LPARAM image);
LRESULT get_image(HWND hwnd, WPARAM type);
LRESULT dialog_code(HWND hwnd);
// Repaints after a change: owner-drawn buttons draw at once with `action`
// (ODA_SELECT, ODA_FOCUS), the others through WM_PAINT.
void redraw(HWND hwnd, UINT action);

// ---- Input (button_click.cpp) --------------------------------------------------
void mouse_down(HWND hwnd);
void mouse_double_click(HWND hwnd);
void mouse_move(HWND hwnd, POINT client);
void mouse_up(HWND hwnd, POINT client);
void capture_lost(HWND hwnd, HWND new_capture);
void key_down(HWND hwnd, WPARAM vk, LPARAM flags);
void key_up(HWND hwnd, WPARAM vk);
void character(HWND hwnd, WPARAM ch);
// Ends a held press without clicking (focus lost, disabled).
void cancel_press(HWND hwnd);
// BM_CLICK: a press and a release inside.
void click_message(HWND hwnd);
// The release inside: auto types change state, then BN_CLICKED.
void click(HWND hwnd);
// Unchecks the automatic radio buttons of `hwnd`'s group (not `hwnd`).
void uncheck_group(HWND hwnd);

// ---- Painting (button_paint.cpp, button_label.cpp, button_owner_draw.cpp) --------
void paint(HWND hwnd, HDC dc);
// WM_DRAWITEM to the parent.
void draw_item(HWND hwnd, HDC dc, UINT action);
// The brush the parent answers to WM_CTLCOLORBTN / WM_CTLCOLORSTATIC (which
// also sets the context's text colour), or the default one.
HBRUSH control_brush(HWND hwnd, HDC dc, UINT message);
std::u16string text_of(HWND hwnd);

// The text or image of a button laid out in `area` after its alignment
// bits (`default_h` / `default_v`: DT_CENTER, DT_LEFT...; DT_VCENTER,
// DT_TOP). Draws embossed when disabled; returns the box it covers.
RECT draw_label(HWND hwnd, HDC dc, const RECT& area, UINT default_h, UINT default_v, bool disabled);

}  // namespace plat_button

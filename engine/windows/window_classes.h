#pragma once
// The engine's window classes, its system colours, brushes and pens, the
// screen's measurements, the multi-monitor functions bound at run time, fonts
// made from the engine's font records, the list of modeless dialogs, the
// divider control and the do-nothing window procedure.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "platform/win32/window.h"

// Platform flags from the system version.
extern int engine_is_nt;         // 1 on the NT family
extern int engine_version_mark;  // 0 below major 4; 1 for 4.x with minor < 10; else 2

// Colours, brushes and pens the engine keeps (load_system_colours).
struct engine_colours_t {
  COLORREF button_face, button_shadow, button_text, window, window_text, highlight, highlight_text;
  HBRUSH shadow_brush, face_brush, window_brush, highlight_brush;
  HBRUSH black_brush, white_brush, null_brush;
  HPEN shadow_pen, black_pen, white_pen, null_pen;
  HFONT device_default_font, system_font;
};
extern engine_colours_t engine_colours;

// Screen measurements (measure_screen).
struct engine_screen_t {
  int origin_x, origin_y;  // of the virtual screen; 0 without monitor functions
  int width, height;
  int dpi_x, dpi_y;
  HDC dc;  // a context that answers as the screen's, for measuring only
};
extern engine_screen_t engine_screen;

// The engine library's own icons: groups 1, 2, 3, 7 and 8 by number, and
// "AAAA_ICON" and "TOOLSET_ARROW_ICON" by name; null for any other. A new
// icon the caller destroys.
HICON engine_icon(int number);
HICON engine_icon_named(const char* name);
// A toolbar icon of the engine library (tool_icons.rc) at `size` pixels,
// shared (never destroyed); null when the library has none of that number.
HICON engine_tool_icon(int number, int size);

// 1, or the negative code of the first class that could not be registered.
int register_window_classes();
void unregister_window_classes();
void load_system_colours();
void measure_screen();
// 1 when all seven functions are bound, else 0 (the primary screen is used).
int bind_monitor_functions();
// The monitor functions are found by name ("GetSystemMetrics",
// "MonitorFromWindow", ...) through this lookup; null restores the platform's
// own table. Either way the functions are bound again on next use.
using monitor_lookup_fn = void* (*)(const char* name);
void set_monitor_function_lookup(monitor_lookup_fn lookup);
// The bound GetSystemMetrics, or null while the functions are not bound.
using system_metrics_fn = int (*)(int index);
system_metrics_fn bound_system_metrics();
// Releases the screen drawing context taken by measure_screen.
void release_screen_dc();

// A font from a font record; scale in percent (0 and 100 mean none).
HFONT create_font_from_spec(HDC dc, const font_desc* record, int scale);
BYTE font_charset(HDC dc, const char* face);
// The face table that font_charset searches first (kept sorted by face name);
// filled by the font enumeration of the font lists.
void font_face_table_add(const char* face, BYTE charset);
// The same with the face's kind bits (4 TrueType, 2 a printer's face, 0
// another); the kind of a listed face, -1 for one not listed; the faces in
// order.
void font_face_table_add_kind(const char* face, BYTE charset, BYTE kind);
int font_face_kind(const char* face);
std::vector<std::string> font_face_names();
// Rebuilds the face list from the system's font families (font_callback
// adds each, `data` non-zero while a printer's faces are listed).
void enumerate_font_faces();
int font_callback(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM data);
void font_face_table_clear();
// (top << 16) + left, relative to the parent's client area when given.
int32_t window_pos_packed(HWND hwnd, HWND parent);

// Modeless dialogs (their keys go through IsDialogMessage).
int modeless_add(HWND hwnd, int32_t value, int to_front);
int modeless_remove(HWND hwnd);
int modeless_count();
HWND modeless_window(int index);

LRESULT divider_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT null_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void no_op(void*);

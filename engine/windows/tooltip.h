#pragma once
// The shared tooltip popup of the engine's windows ("Trevik_tooltip") and the
// drawing of button faces (text, bitmaps, colour swatches, toolbar icons).
#include <cstdint>

#include "platform/win32/window.h"

// The tooltip query: WM_USER + 49 with wParam 0 and lParam the address of
// this record; a window with a tooltip returns nonzero and fills it.
constexpr UINT MSG_TOOLTIP_QUERY = 1073;
struct tooltip_reply {
  const char* text;      // UTF-8, or null
  void* drawing_record;  // drawn by the tooltip instead of a text
  int above;             // place above the anchor point
  int right_of_cursor;   // place right of the mouse cursor
  int wrap;              // a long text may wrap over several lines
  int owner_drawn;       // show the drawing record, not the text
  int anchored;          // place at the anchor point, not at the mouse cursor
  int anchor_x, anchor_y;  // in the target's client pixels
};

// Tooltip states.
constexpr int TOOLTIP_IDLE = 0;
constexpr int TOOLTIP_WAITING = 1;  // timer 1 runs (show delay)
constexpr int TOOLTIP_HIDDEN = 2;   // shown and hidden again for this item
constexpr int TOOLTIP_SHOWN = 3;    // shown for a hovered item; timer 2 runs, the target has the capture
constexpr int TOOLTIP_EXPLICIT = 4; // shown on request with an explicit text

void tooltip_track(HWND hwnd, int item, int key);
void tooltip_show(HWND tooltip, const char* text, HWND target, int item);
void tooltip_hide(int forget);
// Hides the tooltip when it shows `record` (its owner is going away).
void tooltip_forget_record(const void* record);
LRESULT ttooltip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
int tooltip_state();
HWND tooltip_window();
// Display time in seconds (0: until the mouse leaves); -1, the default,
// takes the engine settings' tooltip time.
extern int tooltip_display_seconds;
// Deletes the tooltip font (shutdown); the next tooltip makes it again.
void tooltip_release_font();
// Hides and destroys the tooltip window (shutdown).
void tooltip_destroy();

// A button face (filled by the windows that draw buttons).
struct button_face {
  uint32_t colour_or_source;  // colour (kind 6) or source position (kind 4): x low 16, y high 16
  HFONT font;
  const char* caption;  // kinds 1-3
  HBITMAP bitmap;       // kind 5
  HDC memory_dc;
  uint8_t margin_x, margin_y;
  uint8_t paint_mode;    // 0 nothing, 1 colours, 2 also fill, 3+ also a memory context
  uint8_t content_kind;  // 1 centred text, 2 left, 3 right, 4 memory bitmap, 5 own bitmap, 6 swatch
};
// state -1 no frame, 0 raised, above 0 pressed; type 1-10 a toolbar icon.
void draw_button_face(HDC dc, int x, int y, int width, int height, int state, button_face* face, int type);
int draw_tool_button_icon(HDC dc, int x, int y, int width, int height, int state, button_face* face, int type);

#pragma once
// Injected input, as a user's hardware would make it: the mouse at a screen
// point, buttons, the wheel, keys and text. Each event is routed when it is
// injected (capture, hit test, activation, WM_SETCURSOR) and arrives as
// posted input messages that the pump delivers; GetKeyState follows the
// keys as their messages are taken from the queue. While a button's press
// waits in a queue, what comes after it is held and routed once the press
// was taken, when its thread next looks for a message, one event at a time
// as the one before was taken: a whole gesture
// (press, moves, release, keys) may be injected at once, and goes where
// the press's handling (a capture, a new focus) sends it.
#include <string_view>
#include <vector>

#include "platform/win32/input.h"

enum class plat_mouse_button { left, right, middle };

void plat_inject_mouse_move(POINT screen);
void plat_inject_mouse_button(plat_mouse_button button, bool down, POINT screen);
// Press and release at one point.
void plat_inject_click(POINT screen, plat_mouse_button button = plat_mouse_button::left);
// One notch is WHEEL_DELTA (120); positive turns away from the user.
void plat_inject_wheel(int delta, POINT screen);
void plat_inject_key(UINT vk, bool down);
// Down and up.
void plat_inject_keypress(UINT vk);
// Characters as VK_PACKET key events, one per UTF-16 unit (a character
// outside the BMP gives two WM_CHARs, its surrogates in order).
void plat_inject_text(std::u16string_view text);
// The character TranslateMessage makes of a key (a US keyboard), or 0: a
// display whose keyboard makes another character injects it as text.
char16_t plat_key_char(UINT vk, bool shift, bool ctrl, bool caps);
// Takes a press of `vk` that waits in the calling thread's queue (work
// that does not pump, such as a running script, looks for the user's Esc):
// true when there was one.
bool plat_take_queued_key(UINT vk);
// Forgets the tracked key and button state (between tests).
void plat_reset_input_state();

// What was recorded instead of being shown or heard.
struct plat_input_record {
  std::vector<UINT> beeps;  // MessageBeep types
  HCURSOR cursor = nullptr;  // the last SetCursor
  int show_cursor = 0;
  RECT cursor_clip{};
  bool cursor_clipped = false;
};
plat_input_record plat_input_recorded();

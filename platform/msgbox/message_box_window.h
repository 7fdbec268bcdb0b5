#pragma once
// The message-box window: its class, and the state that its procedure paints
// and answers from (held by the caller of MessageBoxW for the box's life).
#include <string>
#include <vector>

#include "platform/msgbox/message_box_layout.h"

inline constexpr const char16_t* plat_message_box_class = u"PlatMessageBox";

struct plat_box_state {
  std::u16string text;
  UINT type = 0;
  HICON icon = nullptr;
  HFONT font = nullptr;
  plat_box_buttons buttons;
  plat_box_layout layout;
  std::vector<HWND> button_windows;  // null where a button could not be made
};

// The box's state (null for any other window).
plat_box_state* plat_box_state_of(HWND box);
// Ends the box's loop with `id` when `id` closes it (any button but Help).
void plat_box_close_with(HWND box, int id);
// The Help button and F1: WM_HELP (a HELPINFO) sent to the box's owner; the
// box stays up.
void plat_box_help(HWND box);
// The box as Ctrl+C copies it: rules of dashes around the caption, the text
// and the buttons' labels (each followed by three blanks), lines ending in
// CR LF.
std::u16string plat_box_copy_text(HWND box);
void plat_box_copy(HWND box);
// Draws the icon and the text (the buttons draw themselves).
void plat_box_paint(HWND box, HDC dc);

// A message box of any kind that the responder tells apart (the overwrite
// question of the save dialog is "overwrite prompt"); MessageBoxW is this
// with PLAT_UI_MESSAGE_BOX.
int plat_message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, const char* kind);

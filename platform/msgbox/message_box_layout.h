#pragma once
// What a message box shows and where: its buttons for the MB_ type, the
// default and the Escape answer, and the pixel layout around the text.
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/message_box.h"

struct plat_box_button {
  int id;
  const char16_t* label;
};

struct plat_box_buttons {
  std::vector<plat_box_button> buttons;  // in order, left to right
  size_t default_index = 0;              // MB_DEFBUTTONn; beyond the count, the first
  int escape_id = 0;                     // Esc, WM_CLOSE and Alt+F4; 0: they do nothing
};

// False when `type` has bits no box knows (MessageBoxW then fails with
// ERROR_INVALID_PARAMETER).
bool plat_box_type_valid(UINT type);
plat_box_buttons plat_box_buttons_for(UINT type);

// The stock icon of the MB_ICON* bits, or null.
HICON plat_box_icon(UINT type);

struct plat_box_layout {
  SIZE client{};        // the client area
  RECT icon{};          // empty without an icon
  RECT text{};          // where DrawTextW writes, with plat_box_text_format
  std::vector<RECT> buttons;
};

// DrawTextW's format for the box's text.
constexpr UINT plat_box_text_format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
// The widest a line of text may be before it wraps.
int plat_box_wrap_width();
// Lays the box out for `text` written in `font`.
plat_box_layout plat_box_layout_for(std::u16string_view text, HFONT font, bool has_icon, size_t button_count);

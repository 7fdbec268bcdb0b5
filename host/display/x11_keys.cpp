// The key-symbol table: X key symbols to virtual keys. Letters and digits
// are their capital and digit; punctuation keys are the US keyboard's OEM
// keys, which is what TranslateMessage turns back into characters. A key
// whose character differs on another layout gets its character as text.
#include "host/display/x11_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

// Turns an unshifted X key symbol into a virtual key, first by offset within contiguous runs of
// symbols, then by a scan of a fixed table. The presenter's key_event passes the symbol at shift
// level 0 and keeps the virtual key it injects, so that the release matches the press even if the
// layout changes in between.
UINT x11_virtual_key(xkb_keysym_t base) {
  // Both runs are in alphabetical order, so the offset carries over: XKB_KEY_c is 2 past XKB_KEY_a
  // and gives 'A' + 2, 'C'.
  if (base >= XKB_KEY_a && base <= XKB_KEY_z) return UINT('A' + (base - XKB_KEY_a));
  if (base >= XKB_KEY_A && base <= XKB_KEY_Z) return UINT('A' + (base - XKB_KEY_A));
  // A layout with other symbols on its unshifted number row, such as an ampersand, misses this
  // range and the table.
  if (base >= XKB_KEY_0 && base <= XKB_KEY_9) return UINT('0' + (base - XKB_KEY_0));
  if (base >= XKB_KEY_F1 && base <= XKB_KEY_F24) return UINT(VK_F1 + (base - XKB_KEY_F1));
  // Where Num Lock selects a higher level, level 0 holds XKB_KEY_KP_Home and the like, which the
  // table maps instead.
  if (base >= XKB_KEY_KP_0 && base <= XKB_KEY_KP_9) return UINT(VK_NUMPAD0 + (base - XKB_KEY_KP_0));
  // The ranges above are tested first, so a row for a symbol inside them would never be reached.
  static const struct {
    xkb_keysym_t sym;
    UINT vk;
  } table[] = {
      {XKB_KEY_BackSpace, VK_BACK},       {XKB_KEY_Tab, VK_TAB},
      {XKB_KEY_ISO_Left_Tab, VK_TAB},     {XKB_KEY_Return, VK_RETURN},
      {XKB_KEY_KP_Enter, VK_RETURN},      {XKB_KEY_Escape, VK_ESCAPE},
      {XKB_KEY_space, VK_SPACE},          {XKB_KEY_Delete, VK_DELETE},
      {XKB_KEY_KP_Delete, VK_DELETE},     {XKB_KEY_Insert, VK_INSERT},
      {XKB_KEY_KP_Insert, VK_INSERT},     {XKB_KEY_Home, VK_HOME},
      {XKB_KEY_KP_Home, VK_HOME},         {XKB_KEY_End, VK_END},
      {XKB_KEY_KP_End, VK_END},           {XKB_KEY_Page_Up, VK_PRIOR},
      {XKB_KEY_KP_Page_Up, VK_PRIOR},     {XKB_KEY_Page_Down, VK_NEXT},
      {XKB_KEY_KP_Page_Down, VK_NEXT},    {XKB_KEY_Left, VK_LEFT},
      {XKB_KEY_KP_Left, VK_LEFT},         {XKB_KEY_Right, VK_RIGHT},
      {XKB_KEY_KP_Right, VK_RIGHT},       {XKB_KEY_Up, VK_UP},
      {XKB_KEY_KP_Up, VK_UP},             {XKB_KEY_Down, VK_DOWN},
      {XKB_KEY_KP_Down, VK_DOWN},         {XKB_KEY_Shift_L, VK_SHIFT},
      {XKB_KEY_Shift_R, VK_SHIFT},        {XKB_KEY_Control_L, VK_CONTROL},
      {XKB_KEY_Control_R, VK_CONTROL},    {XKB_KEY_Alt_L, VK_MENU},
      {XKB_KEY_Alt_R, VK_MENU},           {XKB_KEY_Meta_L, VK_MENU},
      {XKB_KEY_Super_L, VK_LWIN},         {XKB_KEY_Super_R, VK_RWIN},
      {XKB_KEY_Caps_Lock, VK_CAPITAL},    {XKB_KEY_Num_Lock, VK_NUMLOCK},
      {XKB_KEY_Scroll_Lock, VK_SCROLL},   {XKB_KEY_Pause, VK_PAUSE},
      {XKB_KEY_Print, VK_SNAPSHOT},       {XKB_KEY_Menu, VK_APPS},
      {XKB_KEY_Help, VK_HELP},            {XKB_KEY_KP_Multiply, VK_MULTIPLY},
      {XKB_KEY_KP_Add, VK_ADD},           {XKB_KEY_KP_Subtract, VK_SUBTRACT},
      {XKB_KEY_KP_Decimal, VK_DECIMAL},   {XKB_KEY_KP_Divide, VK_DIVIDE},
      {XKB_KEY_KP_Separator, VK_SEPARATOR}, {XKB_KEY_semicolon, VK_OEM_1},
      {XKB_KEY_equal, VK_OEM_PLUS},       {XKB_KEY_comma, VK_OEM_COMMA},
      {XKB_KEY_minus, VK_OEM_MINUS},      {XKB_KEY_period, VK_OEM_PERIOD},
      {XKB_KEY_slash, VK_OEM_2},          {XKB_KEY_grave, VK_OEM_3},
      {XKB_KEY_bracketleft, VK_OEM_4},    {XKB_KEY_backslash, VK_OEM_5},
      {XKB_KEY_bracketright, VK_OEM_6},   {XKB_KEY_apostrophe, VK_OEM_7},
  };
  for (const auto& row : table)
    if (row.sym == base) return row.vk;
  // On 0, key_event types a printable character as text and otherwise drops the press; neither is
  // recorded, so the release is dropped too.
  return 0;
}

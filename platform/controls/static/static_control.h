#pragma once
// The "Static" control's state and drawing, shared by its procedure and its
// painter. The state lives in the window's extra bytes (no allocation): the
// font at offset 0, the image (icon or bitmap id) at offset 4.
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"

namespace plat_static {

constexpr int font_offset = 0;
constexpr int image_offset = 4;
constexpr int extra_bytes = 8;

// The style's type (low five bits); values above the known types draw as
// left-aligned text.
DWORD type_of(DWORD style);
// Paints the whole control into `dc` (its client area).
void paint(HWND hwnd, HDC dc);
// Width and height of an icon or bitmap handle (0, 0 when it is no image).
SIZE image_size(UINT type, uint32_t image);

}  // namespace plat_static

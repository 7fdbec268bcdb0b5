// The fixed tables behind GetSystemMetrics and GetSysColor: the classic
// Windows look at 96 dpi, one monitor at (0, 0) of a settable size.
#include <atomic>

#include "platform/gdi/stock.h"
#include "platform/gdi/sys_brush.h"
#include "platform/win32/metrics.h"

namespace {

std::atomic<int> screen_width{1280}, screen_height{1024};

constexpr int caption_height = 19;

// COLOR_SCROLLBAR .. COLOR_MENUBAR as 0x00bbggrr.
constexpr COLORREF sys_colours[] = {
    RGB(212, 208, 200),  // 0 scroll bar
    RGB(58, 110, 165),   // 1 desktop
    RGB(10, 36, 106),    // 2 active caption
    RGB(128, 128, 128),  // 3 inactive caption
    RGB(212, 208, 200),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(0, 0, 0),        // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(255, 255, 255),  // 9 caption text
    RGB(212, 208, 200),  // 10 active border
    RGB(212, 208, 200),  // 11 inactive border
    RGB(128, 128, 128),  // 12 application workspace
    RGB(10, 36, 106),    // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(212, 208, 200),  // 15 button face
    RGB(128, 128, 128),  // 16 button shadow
    RGB(128, 128, 128),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(212, 208, 200),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(64, 64, 64),     // 21 3-D dark shadow
    RGB(212, 208, 200),  // 22 3-D light
    RGB(0, 0, 0),        // 23 info text
    RGB(255, 255, 225),  // 24 info background
    RGB(181, 181, 181),  // 25 (unused)
    RGB(0, 0, 128),      // 26 hot light
    RGB(166, 202, 240),  // 27 gradient active caption
    RGB(192, 192, 192),  // 28 gradient inactive caption
    RGB(10, 36, 106),    // 29 menu highlight
    RGB(212, 208, 200),  // 30 menu bar
};
constexpr int sys_colour_count = int(sizeof sys_colours / sizeof sys_colours[0]);

}  // namespace

void plat_set_screen_size(int width, int height) {
  if (width > 0) screen_width = width;
  if (height > 0) screen_height = height;
}

int GetSystemMetrics(int index) {
  const int w = screen_width, h = screen_height;
  switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: case SM_CXFULLSCREEN: return w;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return h;
    case SM_CYFULLSCREEN: return h - caption_height;
    case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: case SM_CYMENU: return caption_height;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSIZE: case SM_CYSIZE: case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMAXIMIZED: return w + 8;
    case SM_CYMAXIMIZED: return h + 8;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

DWORD GetSysColor(int index) {
  if (index < 0 || index >= sys_colour_count) return 0;
  return sys_colours[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= sys_colour_count) return HBRUSH{};
  return make_handle<HBRUSH>(gdi::stock_solid_brush(sys_colours[index]));
}

namespace gdi {

uint32_t brush_id_of(HBRUSH b) {
  const uint32_t id = handle_id(b);
  if (id >= 1 && id <= uint32_t(sys_colour_count)) return handle_id(GetSysColorBrush(int(id - 1)));
  return id;
}

}  // namespace gdi

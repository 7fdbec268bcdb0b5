// The sketch's tool cursors, the toolbar icons, the built-in pictures and
// the arrowhead ratio. The toolbar icons are the engine library's own
// (tool_icons.rc); numbers it does not carry stay empty.
#include "engine/windows/sketch_resources.h"

#include <array>

#include "engine/foundation/settings.h"
#include "engine/foundation/settings_icons.h"
#include "engine/windows/window_classes.h"
#include "engine/windows/lang_bitmaps.h"

double sketch_head_ratio = 0;

namespace {

// Tool slot order; -1 the standard arrow.
constexpr std::array<int, SKETCH_TOOL_CURSORS> TOOL_CURSOR_NUMBERS = {
    142, 102, 103, 104, 106, 108, 110, 116, -1,  114, 118, 119, 120, 121, 122, 135,
    124, 111, 144, 112, 145, 141, 125, 126, 127, 134, 128, 129, 130, 131, 132, 133,
    113, 105, 146, 107, 136, 137, 138, 139, 140, -1,  123, 109, 143, 1149, 115, 147};
constexpr int PICTURE_CURSOR = 148;
constexpr int STANDARD_ARROW = 32512;

std::array<const engine_cursor*, SKETCH_TOOL_CURSORS> tool_cursors{};
const engine_cursor* picture_cursor = nullptr;
std::array<HBITMAP, SKETCH_BUILTIN_BITMAPS + 1> pictures{};  // slot 0 unused (the cursor's place)
std::array<HICON, LAST_TOOL_ICON - FIRST_TOOL_ICON + 1> tool_icons{};
std::array<bool, LAST_TOOL_ICON - FIRST_TOOL_ICON + 1> icon_looked_up{};
bool cursors_loaded = false;
// The size of the icons, fixed by the first one looked up.
int icons_size = 0;

// Pixels of a toolbar icon by the icon size setting.
int tool_icon_pixels() {
  const int code = engine_icon_settings.size_code;
  return code >= 0 && code <= 6 ? 16 + 8 * code : 32;
}

// The cursors and icons are looked up when something first asks for them,
// not when the engine starts: a run that draws nothing looks up none, and a
// sketch looks up only the icons of the buttons it draws.
void load_tool_cursors() {
  for (int slot = 0; slot < SKETCH_TOOL_CURSORS; ++slot) {
    int number = TOOL_CURSOR_NUMBERS[static_cast<size_t>(slot)];
    tool_cursors[static_cast<size_t>(slot)] = load_engine_cursor(number < 0 ? STANDARD_ARROW : number);
  }
  picture_cursor = load_engine_cursor(PICTURE_CURSOR);
  cursors_loaded = true;
}

}  // namespace

HICON sketch_tool_icon(int number) {
  if (number < FIRST_TOOL_ICON || number > LAST_TOOL_ICON) return nullptr;
  const auto at = static_cast<size_t>(number - FIRST_TOOL_ICON);
  if (!icon_looked_up[at]) {
    if (!icons_size) icons_size = tool_icon_pixels();
    tool_icons[at] = engine_tool_icon(number, icons_size);
    icon_looked_up[at] = true;
  }
  return tool_icons[at];
}

void load_sketch_bitmaps() {
  if (pictures[1]) return;
  double width = engine_settings.arrowhead_size[1] > 0 ? engine_settings.arrowhead_size[1] : DEFAULT_ARROWHEAD_WIDTH;
  double length = engine_settings.arrowhead_size[0] > 0 ? engine_settings.arrowhead_size[0] : DEFAULT_ARROWHEAD_LENGTH;
  sketch_head_ratio = width / length * 0.5;
  for (int n = 1; n <= SKETCH_BUILTIN_BITMAPS; ++n)
    if (!pictures[static_cast<size_t>(n)])
      pictures[static_cast<size_t>(n)] = lang_bitmap_load(SKETCH_FIRST_LANGUAGE_BITMAP + n - 1);
}

void free_sketch_resources() {
  for (HBITMAP& b : pictures) {
    if (b) DeleteObject(b);
    b = nullptr;
  }
  tool_cursors.fill(nullptr);
  picture_cursor = nullptr;
  // Shared icons belong to the library: they are forgotten, not destroyed.
  tool_icons.fill(nullptr);
  icon_looked_up.fill(false);
  icons_size = 0;
  cursors_loaded = false;
  sketch_head_ratio = 0;
}

HBITMAP sketch_builtin_bitmap(int32_t n) {
  return n >= 1 && n <= SKETCH_BUILTIN_BITMAPS ? pictures[static_cast<size_t>(n)] : nullptr;
}

bool sketch_builtin_size(int32_t n, int32_t* width, int32_t* height) {
  *width = *height = 32;
  HBITMAP b = sketch_builtin_bitmap(n);
  BITMAP info{};
  if (!b || !GetObjectW(b, sizeof info, &info)) return false;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return true;
}

const engine_cursor* sketch_tool_cursor(int slot) {
  if (slot < 0 || slot >= SKETCH_TOOL_CURSORS) return nullptr;
  if (!cursors_loaded) load_tool_cursors();
  return tool_cursors[static_cast<size_t>(slot)];
}

const engine_cursor* sketch_picture_cursor() {
  if (!cursors_loaded) load_tool_cursors();
  return picture_cursor;
}

void draw_builtin_sketch_bitmap(HDC dc, int32_t n, int cx, int cy, int width, int height, int32_t text_colour,
                                int32_t fill, bool colour, bool opaque) {
  HBITMAP b = sketch_builtin_bitmap(n);
  int32_t w = 0, h = 0;
  if (!b || !sketch_builtin_size(n, &w, &h) || width <= 0 || height <= 0) return;
  HDC source = CreateCompatibleDC(dc);
  if (!source) return;
  HGDIOBJ old = SelectObject(source, b);
  COLORREF old_text = GetTextColor(dc), old_back = GetBkColor(dc);
  int old_mode = GetBkMode(dc);
  if (colour) {
    SetTextColor(dc, static_cast<COLORREF>(text_colour));
    if (fill != -1) {
      SetBkColor(dc, static_cast<COLORREF>(fill));
      if (opaque) SetBkMode(dc, OPAQUE);
    }
  }
  StretchBlt(dc, cx - width / 2, cy - height / 2, width, height, source, 0, 0, w, h, SRCCOPY);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
  SetBkMode(dc, old_mode);
  SelectObject(source, old);
  DeleteDC(source);
}

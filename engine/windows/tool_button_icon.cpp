// Toolbar buttons in the new icon style: a rounded, coloured background for
// hot and pressed buttons, the tool's icon and an optional caption.
#include <algorithm>

#include "engine/foundation/settings_icons.h"
#include "engine/windows/button_face_setup.h"

namespace {

// Rounded backgrounds: hot or pressed, and the chosen (raised) look.
constexpr COLORREF HOT_FILL = 15918296;     // 216, 228, 242
constexpr COLORREF HOT_OUTLINE = 7953996;   // 76, 94, 121
constexpr COLORREF CHOSEN_FILL = 9036282;   // 250, 225, 137
constexpr COLORREF CHOSEN_OUTLINE = 1205642;  // 138, 101, 18
constexpr int CORNER = 3;

// Caption heights in pixels by icon size code.
constexpr int CAPTION_HEIGHTS[] = {10, 11, 12, 13, 15, 18, 20};

// The toolbar icon tables arrive with the sketch's tool resources; until
// then each icon type draws as a square glyph of its own colour, the icon
// index shading it, so that buttons stay told apart.
constexpr COLORREF TYPE_COLOURS[10] = {RGB(200, 40, 40),  RGB(40, 140, 40),  RGB(40, 70, 190), RGB(120, 120, 120),
                                       RGB(190, 120, 20), RGB(130, 40, 160), RGB(20, 150, 150), RGB(90, 60, 30),
                                       RGB(200, 60, 140), RGB(60, 60, 60)};

int icon_size() {
  int size = engine_icon_metrics.icon_size;
  if (size <= 0) compute_icon_metrics();
  size = engine_icon_metrics.icon_size;
  return size > 0 ? size : 16;
}

void draw_glyph(HDC dc, int left, int top, int size, int type) {
  HBRUSH fill = CreateSolidBrush(TYPE_COLOURS[(type - 1) % 10]);
  HPEN outline = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_brush = SelectObject(dc, fill);
  HGDIOBJ old_pen = SelectObject(dc, outline);
  Rectangle(dc, left, top, left + size, top + size);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(outline);
  DeleteObject(fill);
}

void draw_background(HDC dc, int x, int y, int w, int h, int state, int type) {
  if (state == -1 || (type == 4 && state == 0)) {
    RECT button{x, y, x + w, y + h};
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  bool hot = state != 0;
  HBRUSH fill = CreateSolidBrush(hot ? HOT_FILL : CHOSEN_FILL);
  HPEN outline = CreatePen(PS_SOLID, 1, hot ? HOT_OUTLINE : CHOSEN_OUTLINE);
  HGDIOBJ old_brush = SelectObject(dc, fill);
  HGDIOBJ old_pen = SelectObject(dc, outline);
  RoundRect(dc, x, y, x + w, y + h, CORNER, CORNER);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(outline);
  DeleteObject(fill);
}

void draw_caption(HDC dc, int x, int top, int w, int bottom, const char* caption) {
  int code = std::clamp(engine_icon_settings.size_code, 0, 6);
  HFONT font = CreateFontW(-CAPTION_HEIGHTS[code], 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Segoe UI");
  HGDIOBJ old_font = SelectObject(dc, font);
  int old_mode = SetBkMode(dc, TRANSPARENT);
  RECT box{x, top, x + w, bottom};
  DrawTextA(dc, caption, -1, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

}  // namespace

int draw_tool_button_icon(HDC dc, int x, int y, int width, int height, int state, button_face* face, int type) {
  if (engine_icon_settings.old_icons) return 0;
  if (!dc || type < 1 || type > 10) return 0;
  face_setup setup = begin_face(dc, x, y, width, height, face);
  draw_background(dc, x, y, width, height, state, type);

  bool captioned = (type == 2 || type == 3) && engine_icon_metrics.labels && face && face->caption;
  int size = icon_size();
  if (type >= 7) size = (width > height ? height : width) - 4;
  size = std::max(size, 1);
  int left = x + (width - size) / 2;
  int top = captioned ? y + 3 : y + (height - size) / 2;
  draw_glyph(dc, left, top, size, type);
  if (captioned) draw_caption(dc, x, top + size + 1, width, y + height, face->caption);

  end_face(dc, face, setup);
  return 1;
}

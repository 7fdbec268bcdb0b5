// Toolbar buttons in the new icon style: a rounded, coloured background for
// hot and pressed buttons, the tool's icon (a picture of the engine
// library's, tool_icons.rc) and an optional caption.
#include <algorithm>

#include "engine/foundation/settings_icons.h"
#include "engine/windows/button_face_setup.h"
#include "engine/windows/sketch_resources.h"
#include "platform/win32/icons.h"

namespace {

// Rounded backgrounds: hot or pressed, and the chosen (raised) look.
constexpr COLORREF HOT_FILL = 15918296;     // 216, 228, 242
constexpr COLORREF HOT_OUTLINE = 7953996;   // 76, 94, 121
constexpr COLORREF CHOSEN_FILL = 9036282;   // 250, 225, 137
constexpr COLORREF CHOSEN_OUTLINE = 1205642;  // 138, 101, 18
constexpr int CORNER = 3;

// Caption heights in pixels by icon size code.
constexpr int CAPTION_HEIGHTS[] = {10, 11, 12, 13, 15, 18, 20};

// The toolbar icon tables (one source of truth for which icon a button
// shows). Types 2 and 5 take the face's word as the icon's index in the
// tool table, type 1 its source position in a strip of TOOL_ICON_ROW-pixel
// cells, types 3 and 6 an index (low word) and a variant (high word) that
// steps along the table; type 4 takes the fixed table of four, and types 7
// to 10 one single icon each.
constexpr int TOOL_TABLE_FIRST = 6001;  // select, variable, box variable, arrow, rate, shadow, comment,
constexpr int TOOL_TABLE_SIZE = 16;     // delete, equations, input and output, causes tree, uses tree,
                                        // loops, document, graph, table
constexpr int TOOL_ICON_ROW = 16;
constexpr int SINGLE_ICONS[4] = {6240, 6241, 6242, 6243};  // zoom in, zoom out, run, stop

int icon_number(const button_face* face, int type) {
  const uint32_t word = face ? face->colour_or_source : 0;
  uint32_t index = 0;
  switch (type) {
    case 1: index = word / TOOL_ICON_ROW; break;
    case 2: case 5: index = word; break;
    case 3: case 6: index = (word & 0xFFFF) + (word >> 16); break;
    case 4: return SINGLE_ICONS[word % 4];
    default: return SINGLE_ICONS[(type - 7) & 3];
  }
  return index < TOOL_TABLE_SIZE ? TOOL_TABLE_FIRST + int(index) : 0;
}

int icon_size() {
  int size = engine_icon_metrics.icon_size;
  if (size <= 0) compute_icon_metrics();
  size = engine_icon_metrics.icon_size;
  return size > 0 ? size : 16;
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
  // A button whose icon the tables do not hold keeps the classic face.
  HICON icon = sketch_tool_icon(icon_number(face, type));
  if (!icon) return 0;
  face_setup setup = begin_face(dc, x, y, width, height, face);
  draw_background(dc, x, y, width, height, state, type);

  bool captioned = (type == 2 || type == 3) && engine_icon_metrics.labels && face && face->caption;
  int size = icon_size();
  if (type >= 7) size = (width > height ? height : width) - 4;
  size = std::max(size, 1);
  int left = x + (width - size) / 2;
  int top = captioned ? y + 3 : y + (height - size) / 2;
  DrawIconEx(dc, left, top, icon, size, size, 0, nullptr, DI_NORMAL);
  if (captioned) draw_caption(dc, x, top + size + 1, width, y + height, face->caption);

  end_face(dc, face, setup);
  return 1;
}

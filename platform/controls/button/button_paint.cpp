// Painting a button in the classic look: push buttons (with the default
// frame), check boxes and radio buttons (also push-like), group boxes. The
// parent is asked for its brush and text colour first.
#include "platform/controls/button/button_internal.h"

namespace plat_button {

namespace {

constexpr int check_size = 13;  // DrawFrameControl's check box
constexpr int radio_size = 12;  // and radio button
constexpr int mark_gap = 3;     // between the mark and its text

// The raised face, or the sunken one while pushed; a default button has a
// black frame around it, and pushed shows a flat shadow line inside that.
RECT push_face(HDC dc, const RECT& client, bool is_default, bool pushed, bool flat) {
  RECT r = client;
  if (is_default) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (is_default && pushed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (flat ? DFCS_FLAT : 0));
  }
  return r;
}

void paint_push(HWND hwnd, HDC dc, const RECT& client, bool pushed, bool is_default, bool focused,
                bool disabled) {
  // The parent hears WM_CTLCOLORBTN, but the face keeps the button colours.
  control_brush(hwnd, dc, WM_CTLCOLORBTN);
  if (!get(hwnd)) return;
  const RECT face = push_face(dc, client, is_default, pushed, (style_of(hwnd) & BS_FLAT) != 0);
  RECT area = face;
  InflateRect(&area, -3, -3);
  if (pushed) OffsetRect(&area, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  draw_label(hwnd, dc, area, DT_CENTER, DT_VCENTER, disabled);
  if (focused) {
    RECT focus = face;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

void paint_mark(HWND hwnd, HDC dc, const RECT& client, const data& d, bool disabled) {
  const DWORD style = style_of(hwnd);
  const bool radio = kind_of(style) == kind::radio;
  const int size = radio ? radio_size : check_size;
  const bool mark_right = (style & BS_LEFTTEXT) != 0;
  const int h = client.bottom - client.top;
  int top = client.top + (h - size) / 2;
  if ((style & BS_VCENTER) == BS_TOP) top = client.top;
  else if ((style & BS_VCENTER) == BS_BOTTOM) top = client.bottom - size;
  RECT mark{mark_right ? client.right - size : client.left, top, 0, top + size};
  mark.right = mark.left + size;
  UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | ((style & BS_FLAT) ? DFCS_FLAT : 0);
  if (d.state & (BST_CHECKED | BST_INDETERMINATE)) state |= DFCS_CHECKED;
  // The third state shows a grey mark.
  if (disabled || (d.state & BST_INDETERMINATE)) state |= DFCS_INACTIVE;
  if (d.state & BST_PUSHED) state |= DFCS_PUSHED;
  DrawFrameControl(dc, &mark, DFC_BUTTON, state);

  RECT area = client;
  if (mark_right) area.right -= size + mark_gap;
  else area.left += size + mark_gap;
  const bool focused = (d.state & BST_FOCUS) != 0;
  RECT box = draw_label(hwnd, dc, area, DT_LEFT, DT_VCENTER, disabled);
  if (focused && box.right > box.left) {
    InflateRect(&box, 1, 1);
    IntersectRect(&box, &box, &client);
    DrawFocusRect(dc, &box);
  }
}

void paint_check_or_radio(HWND hwnd, HDC dc, const RECT& client, bool disabled) {
  data* d = get(hwnd);
  if (!d) return;
  if (style_of(hwnd) & BS_PUSHLIKE) {  // a push button that stays in while checked
    const bool in = (d->state & (BST_PUSHED | BST_CHECKED | BST_INDETERMINATE)) != 0;
    paint_push(hwnd, dc, client, in, false, (d->state & BST_FOCUS) != 0, disabled);
    return;
  }
  HBRUSH brush = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
  d = get(hwnd);
  if (!d) return;
  FillRect(dc, &client, brush);
  SetBkMode(dc, TRANSPARENT);
  paint_mark(hwnd, dc, client, *d, disabled);
}

// The etched frame starts half a text line down; the caption sits on it
// over a strip of the parent's brush. The inside is left alone: the
// controls of the group show through.
void paint_group(HWND hwnd, HDC dc, const RECT& client, bool disabled) {
  HBRUSH brush = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (!get(hwnd)) return;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame = client;
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::u16string text = text_of(hwnd);
  if (text.empty()) return;
  RECT calc{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
  const int tw = calc.right - calc.left;
  const int margin = 8;
  int x = client.left + margin;
  const DWORD align = style_of(hwnd) & BS_CENTER;
  if (align == BS_CENTER) x = client.left + (client.right - client.left - tw) / 2;
  else if (align == BS_RIGHT) x = client.right - margin - tw;
  RECT strip{x - 2, client.top, x + tw + 2, client.top + tm.tmHeight};
  FillRect(dc, &strip, brush);
  SetBkMode(dc, TRANSPARENT);
  RECT caption{x, client.top, x + tw, client.top + tm.tmHeight};
  // The caption is one line whatever BS_MULTILINE says.
  if (disabled) {
    DrawStateW(dc, nullptr, nullptr, LPARAM(text.c_str()), WPARAM(text.size()), caption.left, caption.top, tw,
               tm.tmHeight, DST_PREFIXTEXT | DSS_DISABLED);
  } else {
    DrawTextW(dc, text.c_str(), int(text.size()), &caption, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
  }
}

}  // namespace

HBRUSH control_brush(HWND hwnd, HDC dc, UINT message) {
  HWND parent = GetParent(hwnd);
  LRESULT r = parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)) : 0;
  if (!r) r = DefWindowProcW(hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  return reinterpret_cast<HBRUSH>(r);
}

void paint(HWND hwnd, HDC dc) {
  data* d = get(hwnd);
  if (!d || !dc) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int saved = SaveDC(dc);
  if (d->font) SelectObject(dc, d->font);
  const DWORD style = style_of(hwnd);
  const bool disabled = !IsWindowEnabled(hwnd);
  switch (kind_of(style)) {
    case kind::push:
      paint_push(hwnd, dc, client, (d->state & BST_PUSHED) != 0, type_of(style) == BS_DEFPUSHBUTTON,
                 (d->state & BST_FOCUS) != 0, disabled);
      break;
    case kind::check:
    case kind::radio: paint_check_or_radio(hwnd, dc, client, disabled); break;
    case kind::group: paint_group(hwnd, dc, client, disabled); break;
    case kind::owner_draw: {
      HBRUSH brush = control_brush(hwnd, dc, WM_CTLCOLORBTN);
      if (!get(hwnd)) break;
      FillRect(dc, &client, brush);
      draw_item(hwnd, dc, ODA_DRAWENTIRE);
      break;
    }
  }
  RestoreDC(dc, saved);
}

}  // namespace plat_button

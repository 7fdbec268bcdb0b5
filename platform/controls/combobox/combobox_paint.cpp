// Drawing the combo box in the classic look: a sunken field; for the
// drop-down styles a raised button with a down arrow (pushed in while the
// list is dropped); the selection's text in a CBS_DROPDOWNLIST field,
// highlighted with a focus rectangle while the combo has the focus and the
// list is closed. Owner-drawn fields are drawn by the parent
// (WM_DRAWITEM with ODS_COMBOBOXEDIT). The child edit draws its own text.
#include "platform/controls/combobox/combobox_state.h"

namespace plat_combo {

namespace {

void draw_button(HDC dc, RECT r, bool pushed, bool enabled) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (pushed)
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  else
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  // A down arrow of four rows (7, 5, 3, 1 pixels), centred; pushed moves it.
  int shift = pushed ? 1 : 0;
  int cx = (r.left + r.right) / 2 + shift;
  int top = (r.top + r.bottom) / 2 - 2 + shift;
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (int row = 0; row < 4; ++row) {
    RECT line{cx - 3 + row, top + row, cx + 4 - row, top + row + 1};
    FillRect(dc, &line, ink);
  }
}

void draw_field(combo_state& c, HDC dc, RECT field, bool enabled) {
  bool lit = c.focused && !c.dropped && enabled;
  if (c.owner_draw()) {
    UINT state = ODS_COMBOBOXEDIT | (lit ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    ULONG_PTR data = c.cursel >= 0 ? c.items[size_t(c.cursel)].data : 0;
    DRAWITEMSTRUCT d{ODT_COMBOBOX, UINT(c.id), UINT(c.cursel), ODA_DRAWENTIRE, state, c.self, dc, field, data};
    SendMessageW(c.parent, WM_DRAWITEM, WPARAM(c.id), reinterpret_cast<LPARAM>(&d));
    return;
  }
  if (lit) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  std::u16string text = item_text(c, c.cursel);
  RECT t = field;
  t.left += 2;
  SelectObject(dc, current_font(c));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (lit) DrawFocusRect(dc, &field);
}

}  // namespace

HBRUSH control_brush(const combo_state& c, HDC dc, UINT message, HWND from) {
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(c.parent, message, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(from)));
  if (brush) return brush;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}

void paint_combo(combo_state& c, HDC dc) {
  HWND combo = c.self;
  bool enabled = IsWindowEnabled(combo);
  RECT cl{};
  GetClientRect(combo, &cl);
  RECT box = cl;
  if (c.simple()) {
    // The field's box; the list below paints itself.
    RECT l = list_window_rect(c);
    box.bottom = l.top;
    FillRect(dc, &cl, GetSysColorBrush(COLOR_BTNFACE));
  }
  HBRUSH back = control_brush(c, dc, WM_CTLCOLOREDIT, combo);
  if (combo_of(combo) != &c) return;
  if (!enabled && !c.edit) back = GetSysColorBrush(COLOR_BTNFACE);
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  RECT inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  FillRect(dc, &inner, back);
  if (!c.simple()) draw_button(dc, button_rect(c), c.dropped, enabled);
  if (c.drop_list()) draw_field(c, dc, field_rect(c), enabled);
}

}  // namespace plat_combo

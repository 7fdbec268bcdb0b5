// Tree geometry and painting. Each row is one visible item: its level's
// indent (one more with TVS_LINESATROOT), then the state icon (the check box
// with TVS_CHECKBOXES), the icon from the image list and the label; the
// expand button sits in the column before the item. Lines are dotted.
#include <algorithm>

#include "platform/controls/common/control_state.h"
#include "platform/controls/common/notify.h"
#include "platform/controls/treeview/tree_state.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/win32/tooltips.h"

namespace plat_tree {

// Lays out, draws and hit-tests the rows of the tree. visible_items gives the row order, s.top is
// the index of the first row shown, and parts_of turns an item into client rectangles. Painting,
// mouse hits and drag pictures take their positions from those same rectangles, so a change to the
// layout there moves all three together. update_scroll keeps s.top within the rows and passes the
// range to the scroll bar.
state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }
DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongW(hwnd, GWL_STYLE)); }

namespace {

HFONT font_of(const state& s) { return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Made from the current font on first use and then kept in s.bold, so a change of s.font shows in
// bold items only once s.bold is null again.
HFONT bold_of(state& s) {
  if (!s.bold) {
    LOGFONTW lf{};
    GetObjectW(font_of(s), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    s.bold = CreateFontIndirectW(&lf);
  }
  return s.bold;
}

SIZE image_size(HIMAGELIST list) {
  int cx = 0, cy = 0;
  if (list) ImageList_GetIconSize(list, &cx, &cy);
  return SIZE{cx, cy};
}

// A list set in s.state_images wins over the built-in check boxes. With null there is no state
// icon, and the label moves left to fill its place.
HIMAGELIST state_list(HWND hwnd, const state& s) {
  if (s.state_images) return s.state_images;
  return (style_of(hwnd) & TVS_CHECKBOXES) ? s.own_state_images : nullptr;
}

// TVS_LINESATROOT adds a column only when there are lines or buttons to put in it.
int root_columns(HWND hwnd) {
  const DWORD style = style_of(hwnd);
  return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
}

}  // namespace

// A set item_height wins. Otherwise the tallest of the text plus 3 and each icon plus 1 counts:
// text 13 high with 16-pixel icons gives max(16, 17) = 17.
int row_height(HWND hwnd, state& s) {
  if (s.item_height > 0) return s.item_height;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font_of(s));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  int h = tm.tmHeight + 3;
  h = std::max<int>(h, image_size(s.images).cy + 1);
  h = std::max<int>(h, image_size(state_list(hwnd, s)).cy + 1);
  return h;
}

// Counts whole rows only: a client height of 100 with rows of 17 gives 5, though paint also draws
// the partly shown sixth.
int visible_rows(HWND hwnd, state& s) {
  RECT c;
  GetClientRect(hwnd, &c);
  return std::max(0, c.bottom / std::max(1, row_height(hwnd, s)));
}

// Returns false and leaves out untouched when the item lies in a collapsed branch. Absent icons
// keep empty rectangles. Rows scrolled off the top still get a layout, with a negative y.
bool parts_of(HWND hwnd, state& s, HTREEITEM item, row_parts* out) {
  const std::vector<HTREEITEM> rows = visible_items(s);
  const auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end()) return false;
  const int h = row_height(hwnd, s);
  const int y = int(it - rows.begin() - s.top) * h;
  RECT c;
  GetClientRect(hwnd, &c);
  row_parts p{};
  p.row = RECT{0, y, c.right, y + h};
  // x is where the item's content starts, and the button column is the indent just left of it.
  // With an indent of 19, level 1 and a root column, x is 38 and the button spans 19 to 38. At
  // level 0 without a root column the button spans -19 to 0, outside the client area.
  int x = s.indent * (level_of(item) + root_columns(hwnd));
  p.button = RECT{x - s.indent, y, x, y + h};
  if (HIMAGELIST st = state_list(hwnd, s); st && (item->state & TVIS_STATEIMAGEMASK)) {
    const SIZE z = image_size(st);
    p.state_icon = RECT{x, y + (h - z.cy) / 2, x + z.cx, y + (h - z.cy) / 2 + z.cy};
    x += z.cx;
  }
  if (s.images) {
    const SIZE z = image_size(s.images);
    p.icon = RECT{x, y + (h - z.cy) / 2, x + z.cx, y + (h - z.cy) / 2 + z.cy};
    x += z.cx + 1;
  }
  HDC dc = GetDC(hwnd);
  // Bold text is wider, so the label is measured in the font that paint will use.
  HGDIOBJ old = SelectObject(dc, (item->state & TVIS_BOLD) ? bold_of(s) : font_of(s));
  const std::u16string text = text_of(hwnd, item);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // The 4 extra pixels leave room for the 2-pixel left margin that paint adds before the text.
  p.label = RECT{x, y, x + size.cx + 4, y + h};
  *out = p;
  return true;
}

// Finds the row from y alone, then the part from x alone. A point beside the label still returns
// the item, so callers must read flags to tell a hit on the label from one on the empty space.
HTREEITEM hit_test(HWND hwnd, state& s, POINT p, UINT* flags) {
  RECT c;
  GetClientRect(hwnd, &c);
  *flags = 0;
  if (p.y < 0) return *flags = TVHT_ABOVE, nullptr;
  if (p.y >= c.bottom) return *flags = TVHT_BELOW, nullptr;
  const int h = row_height(hwnd, s);
  const std::vector<HTREEITEM> rows = visible_items(s);
  // With top 2, rows of 17 and y 40, this is 2 + 40 / 17 = row 4.
  const int index = s.top + p.y / std::max(1, h);
  if (index < 0 || index >= int(rows.size())) return *flags = TVHT_NOWHERE, nullptr;
  HTREEITEM item = rows[size_t(index)];
  row_parts parts{};
  parts_of(hwnd, s, item, &parts);
  // The right edge is exclusive, so an absent icon's empty rectangle matches no point.
  auto in = [&](const RECT& r) { return p.x >= r.left && p.x < r.right; };
  if (in(parts.state_icon)) *flags = TVHT_ONITEMSTATEICON;
  else if (in(parts.icon)) *flags = TVHT_ONITEMICON;
  else if (in(parts.label)) *flags = TVHT_ONITEMLABEL;
  else if (in(parts.button) && has_button(item) && (style_of(hwnd) & TVS_HASBUTTONS)) *flags = TVHT_ONITEMBUTTON;
  else if (p.x < parts.button.right) *flags = TVHT_ONITEMINDENT;
  else *flags = TVHT_ONITEMRIGHT;
  return item;
}

void update_scroll(HWND hwnd, state& s) {
  const int total = int(visible_items(s).size());
  const int page = visible_rows(hwnd, s);
  // The last page stays full: 20 rows with 5 to a page limit top to 15. With fewer rows than a
  // page the limit is negative, and the outer max makes it 0.
  s.top = std::max(0, std::min(s.top, total - std::max(page, 1)));
  if (style_of(hwnd) & TVS_NOSCROLL) return;
  // The range ends at the last row's index, not the count. Windows stops the thumb at max - page +
  // 1, here 19 - 5 + 1 = 15, which agrees with the clamp above.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1), UINT(std::max(page, 0)), s.top, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

namespace {

// Lighting pixels by the parity of x + y puts horizontal and vertical lines on one checkerboard,
// so their dots meet evenly at corners and across rows.
void dotted_h(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0; x < x1; ++x)
    if (((x + y) & 1) == 0) SetPixel(dc, x, y, c);
}
void dotted_v(HDC dc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y)
    if (((x + y) & 1) == 0) SetPixel(dc, x, y, c);
}

bool last_sibling(HTREEITEM item) {
  const plat_tree_item* p = item->parent;
  return p && !p->children.empty() && p->children.back().get() == item;
}

}  // namespace

void paint(HWND hwnd, HDC dc) {
  state* s = state_of(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  if (!s) return;
  HBRUSH bg = s->background == CLR_NONE ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(s->background);
  FillRect(dc, &c, bg);
  // Only the brush created here is deleted; the one from GetSysColorBrush belongs to the system.
  if (s->background != CLR_NONE) DeleteObject(bg);
  const DWORD style = style_of(hwnd);
  const bool focused = GetFocus() == hwnd;
  const int h = row_height(hwnd, *s);
  const COLORREF line = GetSysColor(COLOR_GRAYTEXT);
  const std::vector<HTREEITEM> rows = visible_items(*s);
  SetBkMode(dc, TRANSPARENT);
  for (int i = s->top; i < int(rows.size()) && (i - s->top) * h < c.bottom; ++i) {
    HTREEITEM item = rows[size_t(i)];
    row_parts p{};
    if (!parts_of(hwnd, *s, item, &p)) continue;
    const int mid_y = (p.row.top + p.row.bottom) / 2;
    const int mid_x = (p.button.left + p.button.right) / 2;
    const bool draw_button_column = item->parent || root_columns(hwnd);
    if ((style & TVS_HASLINES) && draw_button_column) {
      // Across to the item, and up (and on down unless it is the last).
      dotted_h(dc, mid_x, p.button.right, mid_y, line);
      dotted_v(dc, mid_x, p.row.top, last_sibling(item) && item->parent ? mid_y : p.row.bottom, line);
      // The ancestors' columns carry on down where they have more siblings.
      int column = p.button.left - s->indent;
      // Each step up the parents moves one indent left. For a level 2 item with an indent of 19
      // and a root column, the button starts at 38, so its parent's column starts at 19. The root
      // has no parent and draws nothing.
      for (HTREEITEM a = item->parent; a && (a->parent || root_columns(hwnd)); a = a->parent, column -= s->indent)
        if (!last_sibling(a) && a->parent) dotted_v(dc, column + s->indent / 2, p.row.top, p.row.bottom, line);
    }
    if ((style & TVS_HASBUTTONS) && has_button(item) && draw_button_column) {
      // FillRect leaves out the right and bottom edges, so this box is 9 pixels square with mid_x,
      // mid_y at its exact centre, and the strokes below are 5 pixels long.
      RECT box{mid_x - 4, mid_y - 4, mid_x + 5, mid_y + 5};
      FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
      FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
      RECT minus{mid_x - 2, mid_y, mid_x + 3, mid_y + 1};
      FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
      // A collapsed item gets the upright stroke too, which turns the minus into a plus.
      if (!(item->state & TVIS_EXPANDED)) {
        RECT plus{mid_x, mid_y - 2, mid_x + 1, mid_y + 3};
        FillRect(dc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
      }
    }
    // The state image index sits in bits 12 to 15, so 0x2000 draws image 2. Index 0 means no state
    // image, and parts_of reserves no space for it.
    if (HIMAGELIST st = state_list(hwnd, *s); st && (item->state & TVIS_STATEIMAGEMASK))
      ImageList_Draw(st, int((item->state & TVIS_STATEIMAGEMASK) >> 12), dc, p.state_icon.left, p.state_icon.top,
                     ILD_TRANSPARENT);
    const bool selected = item == s->caret && (focused || (style & TVS_SHOWSELALWAYS));
    // A drop target is highlighted with or without the focus. The caret item is highlighted only
    // with it; without it, TVS_SHOWSELALWAYS gives the label a button-face background and the
    // normal text colour.
    const bool highlighted = (item->state & TVIS_DROPHILITED) || (selected && focused);
    if (s->images) {
      const int image = item == s->caret ? item->selected_image : item->image;
      ImageList_Draw(s->images, image, dc, p.icon.left, p.icon.top, ILD_TRANSPARENT | ((item->state & TVIS_CUT) ? ILD_BLEND50 : 0));
    }
    const std::u16string text = text_of(hwnd, item);
    if (highlighted || selected) FillRect(dc, &p.label, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    COLORREF ink = s->text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : s->text;
    if (highlighted) ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    SetTextColor(dc, ink);
    HGDIOBJ old = SelectObject(dc, (item->state & TVIS_BOLD) ? bold_of(*s) : font_of(*s));
    RECT tr = p.label;
    tr.left += 2;
    DrawTextW(dc, text.c_str(), int(text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    if (item == s->caret && focused) DrawFocusRect(dc, &p.label);
  }
}

// Returns null when the item is not in a visible branch or its picture would be empty or over 256
// pixels either way. Otherwise the caller owns the new image list.
HIMAGELIST drag_image(HWND hwnd, state& s, HTREEITEM item) {
  row_parts p{};
  if (!parts_of(hwnd, s, item, &p)) return nullptr;
  const int left = s.images ? p.icon.left : p.label.left;
  const int w = p.label.right - left, h = p.row.bottom - p.row.top;
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return nullptr;
  HDC screen = GetDC(hwnd);
  HBITMAP bm = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(hwnd, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  if (s.images) ImageList_Draw(s.images, item->image, dc, 0, p.icon.top - p.row.top, ILD_TRANSPARENT);
  const std::u16string text = text_of(hwnd, item);
  HGDIOBJ oldf = SelectObject(dc, font_of(s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT tr{p.label.left - left + 2, 0, w, h};
  DrawTextW(dc, text.c_str(), int(text.size()), &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldf);
  // The bitmap has to be out of the device context before ImageList_AddMasked can use it.
  SelectObject(dc, old);
  DeleteDC(dc);
  HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 0);
  // Pixels of the window colour become transparent, which removes the background filled in above.
  // The list keeps its own copy, so the bitmap can go.
  if (list) ImageList_AddMasked(list, bm, GetSysColor(COLOR_WINDOW));
  DeleteObject(bm);
  return list;
}

// The caller owns the returned list. Image 0 stays blank so that state image 1 is the clear box
// and 2 the ticked one, matching the index paint takes from the item's state.
HIMAGELIST make_checkbox_images() {
  constexpr int size = 16;
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 3, 0);
  HDC screen = GetDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(screen, 3 * size, size);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, 3 * size, size};
  // Magenta marks the pixels to make transparent; the check boxes do not use it, so they stay
  // whole.
  HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, key);
  DeleteObject(key);
  for (int i = 1; i < 3; ++i) {
    RECT box{i * size + 2, 2, i * size + 15, 15};
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (i == 2 ? DFCS_CHECKED : 0));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ImageList_AddMasked(list, bm, RGB(255, 0, 255));
  DeleteObject(bm);
  return list;
}

}  // namespace plat_tree

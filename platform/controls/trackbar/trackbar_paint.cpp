// Painting of the trackbar, told to the parent through NM_CUSTOMDRAW: the
// pre-paint stage for the whole control, then (when asked for) each part's
// item stages in the order channel, ticks, thumb, then the post-paint stage
// when asked for. The background is the parent's WM_CTLCOLORSTATIC brush.
#include "platform/controls/common/notify.h"
#include "platform/controls/trackbar/trackbar_state.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"

namespace plat_trackbar {

namespace {

// Draws the trackbar into a given device context and lets the parent take part in the drawing.
// paint sends its custom-draw stages through one helper, and the flags in the parent's answers
// decide whether default drawing is skipped and which later stages are sent. The parts are placed
// from one layout, worked out after the background is filled. Since a notification runs the
// parent's code, which can destroy the control, the state is looked up again between the parts.
HBRUSH background(HWND hwnd, HDC dc) {
  HWND parent = GetParent(hwnd);
  if (parent) {
    auto b = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(hwnd)));
    if (b) return b;
  }
  return GetSysColorBrush(COLOR_BTNFACE);
}

LRESULT stage(HWND hwnd, HDC dc, DWORD stage, const RECT& r, DWORD_PTR item, UINT item_state) {
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  cd.rc = r;
  cd.dwItemSpec = item;
  cd.uItemState = item_state;
  return plat_notify_parent(hwnd, &cd.hdr, NM_CUSTOMDRAW);
}

void draw_channel(HDC dc, const layout& l) {
  RECT r = l.channel;
  // BF_ADJUST shrinks r to the inside of the edge just drawn, so the fill below does not paint
  // over the border.
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

void draw_ticks(HWND hwnd, HDC dc, const layout& l, const state& s) {
  const DWORD style = style_of(hwnd);
  const bool vert = (style & TBS_VERT) != 0;
  const bool before = (style & (TBS_TOP | TBS_BOTH)) != 0;
  // With neither TBS_TOP nor TBS_BOTH, only this is true and the marks go below or right of the
  // thumb; TBS_TOP alone reverses that, and TBS_BOTH sets both flags.
  const bool after = !(style & TBS_TOP) || (style & TBS_BOTH);
  HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  for (int p : tick_pixels(hwnd, l, s)) {
    if (before) {
      // Marks are three pixels long and leave a one-pixel gap: with a thumb top of 10 a horizontal
      // trackbar's mark fills rows 6 to 8 and row 9 stays empty.
      const int edge = vert ? l.thumb.left : l.thumb.top;
      RECT t = vert ? RECT{edge - 4, p, edge - 1, p + 1} : RECT{p, edge - 4, p + 1, edge - 1};
      FillRect(dc, &t, ink);
    }
    if (after) {
      const int edge = vert ? l.thumb.right : l.thumb.bottom;
      RECT t = vert ? RECT{edge + 1, p, edge + 4, p + 1} : RECT{p, edge + 1, p + 1, edge + 4};
      FillRect(dc, &t, ink);
    }
  }
}

void draw_thumb(HDC dc, const layout& l, bool pressed, bool enabled) {
  RECT r = l.thumb;
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(pressed || !enabled ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
}

}  // namespace

void paint(HWND hwnd, HDC dc) {
  state* s = state_of(hwnd);
  if (!s) return;
  RECT client;
  GetClientRect(hwnd, &client);
  const bool focused = GetFocus() == hwnd;
  const bool enabled = IsWindowEnabled(hwnd) != 0;
  const UINT control_state = (focused ? CDIS_FOCUS : 0) | (enabled ? 0 : CDIS_DISABLED);

  const LRESULT asked = stage(hwnd, dc, CDDS_PREPAINT, client, 0, control_state);
  // A parent that skips the default here has taken over the whole control, so not even the
  // background or the post-paint stage follows.
  if (asked & CDRF_SKIPDEFAULT) return;
  if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return;
  FillRect(dc, &client, background(hwnd, dc));

  const layout l = layout_of(hwnd, *s);
  const bool items = (asked & CDRF_NOTIFYITEMDRAW) != 0;
  // One part: its item stages around its default drawing.
  auto part = [&](DWORD_PTR item, const RECT& r, UINT item_state, auto&& draw) {
    LRESULT answer = CDRF_DODEFAULT;
    // Without CDRF_NOTIFYITEMDRAW the answer stays CDRF_DODEFAULT, so the part is drawn and no
    // item stage is sent.
    if (items) answer = stage(hwnd, dc, CDDS_ITEMPREPAINT, r, item, item_state);
    if (!(answer & CDRF_SKIPDEFAULT)) draw();
    if (items && (answer & CDRF_NOTIFYPOSTPAINT)) stage(hwnd, dc, CDDS_ITEMPOSTPAINT, r, item, item_state);
  };
  part(TBCD_CHANNEL, l.channel, control_state, [&] { draw_channel(dc, l); });
  if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return;
  part(TBCD_TICS, client, control_state, [&] { draw_ticks(hwnd, dc, l, *s); });
  if (!IsWindow(hwnd) || !(s = state_of(hwnd))) return;
  if (!(style_of(hwnd) & TBS_NOTHUMB)) {
    const UINT thumb_state = control_state | (s->dragging ? CDIS_SELECTED : 0);
    part(TBCD_THUMB, l.thumb, thumb_state, [&] { draw_thumb(dc, l, s->dragging, enabled); });
  }
  if (focused) DrawFocusRect(dc, &client);
  if (asked & CDRF_NOTIFYPOSTPAINT) stage(hwnd, dc, CDDS_POSTPAINT, client, 0, control_state);
}

}  // namespace plat_trackbar

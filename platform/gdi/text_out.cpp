// TextOutW and ExtTextOutW.
#include <cmath>

#include "platform/gdi/recording.h"
#include "platform/gdi/text_render.h"
#include "platform/win32/gdi.h"

using namespace gdi;

namespace {

// Draws a string by laying out its advances, finding where the baseline starts from the alignment
// and the font's turn, and handing the run to the renderer. The opaque rectangle is painted first,
// then the text background, then the glyphs, as each covers the one before. When the context is
// recording, the call is also stored, and under TA_UPDATECP the current position moves on.
constexpr int max_text_units = 32767;

}  // namespace

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const int* dx) {
  dc* d = get_dc(h);
  if (!d || count > UINT(max_text_units) || (!text && count > 0)) return FALSE;
  font_instance f;
  if (!current_instance(*d, f)) return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  const dc_state& st = d->st;
  const bool update_cp = (st.text_align & TA_UPDATECP) != 0;
  const POINT ref = update_cp ? to_device(st, st.position.x, st.position.y) : to_device(st, x, y);
  RECT box{};
  if (rc) box = rect_to_device(st, *rc);
  if (rc && (options & ETO_OPAQUE)) t.fill_rect(box, t.bk_paint(), R2_COPYPEN);
  const text_run run = layout_run(f, st, text, int(count), dx);
  // Where the baseline starts, from the alignment.
  int ox = 0, oy = 0;
  // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared whole rather than bit by
  // bit.
  switch (st.text_align & (TA_CENTER | TA_RIGHT)) {
    case TA_CENTER: ox = -run.width / 2; break;
    case TA_RIGHT: ox = -run.width; break;
    default: break;
  }
  switch (st.text_align & TA_BASELINE) {
    case TA_BASELINE: oy = 0; break;
    case TA_BOTTOM: oy = -f.descent; break;
    default: oy = f.ascent; break;
  }
  const double angle = f.escapement / 10.0 * 3.14159265358979323846 / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // Turns the offset with the text. At an escapement of 900 an offset of (0, 12) becomes (12, 0).
  const int bx = ref.x + int(std::lround(ox * c + oy * s)), by = ref.y + int(std::lround(-ox * s + oy * c));
  const RECT* extra = rc && (options & ETO_CLIPPED) ? &box : nullptr;
  if (st.bk_mode == OPAQUE && f.escapement == 0 && !run.chars.empty()) {
    RECT cell{bx, by - f.ascent, bx + run.width, by + f.descent};
    if (extra) cell = RECT{std::max(cell.left, extra->left), std::max(cell.top, extra->top),
                           std::min(cell.right, extra->right), std::min(cell.bottom, extra->bottom)};
    t.fill_rect(cell, t.bk_paint(), R2_COPYPEN);
  }
  render_run(t, f, run, bx, by, st.text, extra);
  if (d->rec)
    record_text(*d, ref, options, rc ? &box : nullptr, text, count, dx,
                RECT{std::min(bx, bx + run.width), by - f.ascent, std::max(bx, bx + run.width), by + f.descent});
  if (update_cp) {
    // Moves from the reference point, not the baseline start, so the vertical alignment offset
    // does not build up over successive calls.
    const int move = (st.text_align & (TA_CENTER | TA_RIGHT)) == TA_RIGHT ? -run.width
                     : (st.text_align & (TA_CENTER | TA_RIGHT)) == TA_CENTER ? 0 : run.width;
    const POINT np = to_logical(st, ref.x + int(std::lround(move * c)), ref.y - int(std::lround(move * s)));
    d->st.position = np;
  }
  return TRUE;
}

BOOL TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
  // Stops a negative count before the cast turns it into a huge unsigned one.
  if (count < 0) return FALSE;
  return ExtTextOutW(h, x, y, 0, nullptr, text, UINT(count), nullptr);
}

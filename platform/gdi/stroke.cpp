/*
 * Turns a polyline into pixel masks and paints them with the context's pen. stroke bounds the work
 * by the clip box, then either unites wide segments into one mask or walks thin ones pixel by
 * pixel, sorting the pixels into dashes and gaps. The dash position is carried through all
 * segments, including stretches skipped for lying far outside the clip. Painting happens once at
 * the end, so a pixel shared by segments is combined with the raster operation a single time.
 */
#include "platform/gdi/stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/shapes.h"

namespace gdi {

// Entries at even positions are drawn and odd ones are gaps, so a pattern needs an even number of
// entries to keep that meaning when it wraps round.
const std::vector<int>& dash_table(UINT style) {
  static const std::vector<int> solid;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dash_dot{9, 6, 3, 6};
  static const std::vector<int> dash_dot_dot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dash_dot;
    case PS_DASHDOTDOT: return dash_dot_dot;
    default: return solid;
  }
}

// Subtracting the origin takes the clip box into the coordinates the points use: a box starting at
// 15 with origin 10 starts at 5.
RECT device_limit(target& t, int grow) {
  const RECT b = t.clip().box();
  const POINT o = t.context().origin;
  return RECT{b.left - o.x - grow, b.top - o.y - grow, b.right - o.x + grow, b.bottom - o.y + grow};
}

int pen_width(target& t) {
  const pen* p = get<pen>(t.context().st.pen);
  if (!p || p->width <= 1) return 1;
  // Wider than any device: a damaged width must not overflow the shapes'
  // arithmetic.
  constexpr int MAX_PEN_WIDTH = 1 << 20;
  return std::min(width_to_device(t.context().st, p->width), MAX_PEN_WIDTH);
}

namespace {

// Moves the dash position on as if `steps` pixels had been plotted. Whole periods change nothing
// and are dropped first. With {3, 3} at the start of a dash, 10 steps become 4: three use up the
// dash, one goes into the gap, leaving dash 1 with 2 left.
void skip_dashes(const std::vector<int>& dashes, size_t& dash, int& left, int64_t steps) {
  if (dashes.empty() || steps <= 0) return;
  int64_t period = 0;
  for (int d : dashes) period += d;
  steps %= period;
  while (steps > 0) {
    const int64_t n = std::min<int64_t>(steps, left);
    steps -= n;
    left -= int(n);
    if (left == 0) {
      dash = (dash + 1) % dashes.size();
      left = dashes[dash];
    }
  }
}

}  // namespace

void stroke(target& t, const std::vector<POINT>& in, bool closed) {
  const pen* p = get<pen>(t.context().st.pen);
  if (!p || p->style == PS_NULL || in.empty()) return;
  std::vector<POINT> pts = in;
  if (closed && pts.size() > 1) pts.push_back(pts.front());
  const int w = pen_width(t);
  const RECT limit = intersect(bounds_of(pts, w), device_limit(t, 0));
  if (limit.right <= limit.left || limit.bottom <= limit.top) return;
  mask on(limit);
  if (w > 1) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) wide_line(on, pts[i], pts[i + 1], w);
    // A lone point has no segment, so a wide pen leaves a dot; a thin pen draws nothing for it.
    if (pts.size() == 1) disc(on, pts[0].x, pts[0].y, w);
    t.fill_mask(on, t.pen_paint(), t.context().st.rop2);
    return;
  }
  const std::vector<int>& dashes = dash_table(p->style);
  // The gaps of a dashed line (no rows at all for a solid one).
  mask off(dashes.empty() ? RECT{limit.left, limit.top, limit.left, limit.top} : limit);
  size_t dash = 0;
  int left = dashes.empty() ? 0 : dashes[0];
  pixel_runs on_runs(on), off_runs(off);
  auto step = [&](int x, int y) {
    if (dashes.empty() || dash % 2 == 0) on_runs.add(x, y);
    else off_runs.add(x, y);
    if (!dashes.empty() && --left == 0) {
      dash = (dash + 1) % dashes.size();
      left = dashes[dash];
    }
  };
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const int64_t major = std::max(std::llabs(int64_t(pts[i + 1].x) - pts[i].x), std::llabs(int64_t(pts[i + 1].y) - pts[i].y));
    const POINT a = pts[i], b = pts[i + 1];
    if (dashes.empty() && major <= (1 << 16) && (a.y == b.y || a.x == b.x)) {
      // A solid level or upright line (boxes, most of a diagram): the
      // pixels the walk below would give, from a up to b left out, as runs.
      if (a.y == b.y) {
        // The start pixel is kept and the end left out in either direction: from 5 to 2 the pixels
        // are 5, 4 and 3, the span [3, 6).
        if (a.x != b.x) on.span(a.y, a.x < b.x ? a.x : b.x + 1, a.x < b.x ? b.x : a.x + 1);
      } else {
        const int step_y = a.y < b.y ? 1 : -1;
        for (int y = a.y; y != b.y; y += step_y) on.span(y, a.x, a.x + 1);
      }
      continue;
    }
    if (major <= (1 << 16)) {
      // Walked whole, as line_pixels_within does, without the indirect call.
      walk_line(pts[i], pts[i + 1], step);
      continue;
    }
    int64_t before = 0, after = 0;
    // Far-away parts are skipped; the dashes keep their phase.
    line_pixels_within(pts[i], pts[i + 1], limit, [&](int x, int y) {
      // line_pixels_within sets `before` ahead of its first plot, so the skipped start is
      // accounted for here, once, before any pixel is given to a dash.
      if (before > 0) {
        skip_dashes(dashes, dash, left, before);
        before = 0;
      }
      step(x, y);
    }, &before, &after);
    // If nothing was plotted, `before` still holds the whole length and is skipped here; otherwise
    // it is 0 and only the cut-off tail counts.
    skip_dashes(dashes, dash, left, before + after);
  }
  // The last run is still pending in each collector and must reach its mask before the fills; the
  // destructors would run too late.
  on_runs.flush();
  off_runs.flush();
  t.fill_mask(on, t.pen_paint(), t.context().st.rop2);
  if (!dashes.empty() && t.context().st.bk_mode == OPAQUE) t.fill_mask(off, t.bk_paint(), t.context().st.rop2);
}

void stroke_mask(target& t, const mask& m) { t.fill_mask(m, t.pen_paint(), t.context().st.rop2); }

}  // namespace gdi

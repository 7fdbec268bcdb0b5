// Which of two overlapping sibling windows shows where they meet. Every
// context of the other is cut there and the mouse finds the one that
// shows, so a window painted alone (what a display shows after a change)
// leaves what a full repaint does whatever the order of the paints.
#include "platform/window/window_state.h"

namespace plat_win {

namespace {

// Whether `inner` lies inside `outer` and is smaller.
bool held_within(const RECT& inner, const RECT& outer) {
  const bool inside = inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                      inner.bottom <= outer.bottom;
  const bool same = inner.left == outer.left && inner.top == outer.top && inner.right == outer.right &&
                    inner.bottom == outer.bottom;
  return inside && !same;
}

// Whether two overlapping rectangles share no more than a line of pixels:
// neighbours laid edge to edge whose sizes were rounded up.
bool edge_shared(const RECT& a, const RECT& b) {
  const RECT meet = rect_intersect(a, b);
  return meet.right - meet.left <= 1 || meet.bottom - meet.top <= 1;
}

// Whether `lower` shows where it meets `upper`, the sibling above it, were
// `upper` opaque.
bool lower_shows(const window& upper, const window& lower) {
  return !(lower.style & WS_CLIPSIBLINGS) && (held_within(lower.rect, upper.rect) || edge_shared(lower.rect, upper.rect));
}

}  // namespace

// The one above shows, unless the one below lies within it (an item held
// by a group box or a frame, a field laid over a list's line, a page on
// its tab strip) or they share only a line of pixels (a label and the
// field after it, each rounded up from dialog units): the one below then
// shows and is cut out of the other, as the later item of a dialog keeps
// its edge. A transparent window above (WS_EX_TRANSPARENT) covers
// nothing: what lies under it shows through, so it is drawn over it and
// paints after it (sibling_painted_over). A window with WS_CLIPSIBLINGS of its own never shows over
// a sibling above it (overlapped windows).
void children_changed_locked(window* parent) {
  if (!parent) return;
  uint32_t& counter = st().layout_counter;
  if (++counter == 0) ++counter;  // 0 is what a new window knows: nothing yet
  parent->children_layout = counter;
}

bool sibling_shows_over(const window& other, bool other_above, const window& a) {
  const window& upper = other_above ? other : a;
  const window& lower = other_above ? a : other;
  if (upper.ex_style & WS_EX_TRANSPARENT) return false;
  return other_above != lower_shows(upper, lower);
}

// Where an opaque `upper` would show, a transparent one shows too, drawn
// over the picture of `lower` (a text laid over a picture); where the one
// below would show (held within the transparent one, as items in a group
// box, or meeting it on a line of pixels) it still paints after it.
bool sibling_painted_over(const window& upper, const window& lower) {
  return (upper.ex_style & WS_EX_TRANSPARENT) && (upper.style & WS_VISIBLE) && (lower.style & WS_VISIBLE) &&
         !rect_empty(rect_intersect(upper.rect, lower.rect)) && !lower_shows(upper, lower);
}

}  // namespace plat_win

// Selection and the caret: one selected item in a plain list, any number in
// a multiple or extended list. Nothing here notifies the parent: only the
// user's actions do (listbox_input.cpp).
#include <algorithm>

#include "platform/controls/listbox/listbox_state.h"

// Reads and changes the selected flag of the items and the caret index, and answers the LB_
// messages for both. lb_selection_message unpacks a message and passes it to a handler that checks
// style and index before calling the shared routines. Selection changes here go through
// lb_set_selected, which also asks for the repaint. The caret moves separately, in lb_set_caret,
// so a list can have its caret on an unselected item.
int lb_current(const listbox_state& s) {
  for (int i = 0; i < lb_count(s); ++i)
    if (s.items[size_t(i)].selected) return i;
  return -1;
}

// False for an invalid index or a flag that already has this value, so callers can combine the
// results and unchanged items are not repainted.
bool lb_set_selected(listbox_state& s, int index, bool on) {
  if (!lb_valid(s, index) || s.items[size_t(index)].selected == on) return false;
  // Written before the redraw because an owner-drawn item may be drawn inside that call, with
  // ODS_SELECTED taken from this flag.
  s.items[size_t(index)].selected = on;
  lb_redraw_item(s, index, ODA_SELECT);
  return true;
}

bool lb_select_only(listbox_state& s, int index) {
  bool changed = false;
  for (int i = 0; i < lb_count(s); ++i)
    if (i != index) changed |= lb_set_selected(s, i, false);
  // Does nothing for -1, which is how lb_select_only(s, -1) clears the list.
  changed |= lb_set_selected(s, index, true);
  return changed;
}

bool lb_select_range(listbox_state& s, int first, int last, bool on) {
  if (first > last) std::swap(first, last);
  // With 10 items, the ends 12 and 3 are swapped and clamped to 3 and 9. In an empty list last
  // becomes -1 and the loop does not run.
  first = std::max(first, 0);
  last = std::min(last, lb_count(s) - 1);
  bool changed = false;
  for (int i = first; i <= last; ++i) changed |= lb_set_selected(s, i, on);
  return changed;
}

void lb_set_caret(listbox_state& s, int index) {
  if (!lb_valid(s, index) || index == s.caret) return;
  int old = s.caret;
  // Set before the redraws, which compare with s.caret: the old item must be drawn without
  // ODS_FOCUS and the new one with it.
  s.caret = index;
  if (s.focused) {
    lb_redraw_item(s, old, ODA_FOCUS);
    lb_redraw_item(s, index, ODA_FOCUS);
  }
}

namespace {

LRESULT set_cursel(listbox_state& s, int index) {
  if (lb_multiple(s) || (s.style & LBS_NOSEL)) return LB_ERR;
  if (index == -1) {
    lb_select_only(s, -1);
    return LB_ERR;  // as Windows: clearing answers LB_ERR
  }
  if (!lb_valid(s, index)) return LB_ERR;
  lb_select_only(s, index);
  lb_set_caret(s, index);
  lb_ensure_visible(s, index);
  return index;
}

LRESULT set_sel(listbox_state& s, bool on, int index) {
  if (!lb_multiple(s) || (s.style & LBS_NOSEL)) return LB_ERR;
  // Here -1 stands for the whole list. Unlike set_cursel, neither branch moves the caret or
  // scrolls.
  if (index == -1) {
    lb_select_range(s, 0, lb_count(s) - 1, on);
    return LB_OKAY;
  }
  if (!lb_valid(s, index)) return LB_ERR;
  lb_set_selected(s, index, on);
  return LB_OKAY;
}

LRESULT get_sel_items(const listbox_state& s, int room, int* out) {
  if (!lb_multiple(s)) return LB_ERR;
  if (room < 0 || (room > 0 && !out)) return LB_ERR;
  int n = 0;
  // Stops once the buffer is full: with items 2, 5 and 7 selected and room for 2, it writes 2 and
  // 5 and answers 2.
  for (int i = 0; i < lb_count(s) && n < room; ++i)
    if (s.items[size_t(i)].selected) out[n++] = i;
  return n;
}

}  // namespace

bool lb_selection_message(listbox_state& s, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // WPARAM(-1) arrives as -1 here. LB_SETSEL carries its index in lparam instead, and
  // LB_GETSELITEMS uses this value as the buffer's room.
  int index = int(INT_PTR(wparam));
  switch (message) {
    case LB_SETCURSEL:
      *result = set_cursel(s, index);
      return true;
    case LB_GETCURSEL:
      if (!lb_multiple(s)) {
        *result = lb_current(s);
      } else {
        // A multiple list answers its caret item.
        *result = lb_count(s) ? s.caret : LB_ERR;
      }
      return true;
    case LB_SETSEL:
      *result = set_sel(s, wparam != 0, int(INT_PTR(lparam)));
      return true;
    case LB_GETSEL:
      *result = lb_valid(s, index) ? LRESULT(s.items[size_t(index)].selected ? 1 : 0) : LB_ERR;
      return true;
    case LB_GETSELCOUNT:
      *result = lb_multiple(s) ? LRESULT(std::count_if(s.items.begin(), s.items.end(),
                                                       [](const plat_list_item& i) { return i.selected; }))
                               : LB_ERR;
      return true;
    case LB_GETSELITEMS:
      *result = get_sel_items(s, index, reinterpret_cast<int*>(lparam));
      return true;
    case LB_SELITEMRANGE:
      if (!lb_multiple(s) || (s.style & LBS_NOSEL)) {
        *result = LB_ERR;
      } else {
        lb_select_range(s, LOWORD(ULONG_PTR(lparam)), HIWORD(ULONG_PTR(lparam)), wparam != 0);
        *result = LB_OKAY;
      }
      return true;
    case LB_SETCARETINDEX:
      if (!lb_valid(s, index)) {
        *result = LB_ERR;
      } else {
        lb_set_caret(s, index);
        lb_ensure_visible(s, index);
        *result = LB_OKAY;
      }
      return true;
    case LB_GETCARETINDEX:
      *result = lb_count(s) ? s.caret : 0;
      return true;
    default:
      return false;
  }
}

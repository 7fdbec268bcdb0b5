// The mouse on a graph window: picking a model name shown in the graph
// (offered as the workbench variable) and dragging out a new axis range.
// One graph at a time holds a selection or a drag.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/windows/graph_window.h"
#include "engine/windows/local_loop.h"
#include "engine/windows/print_settings.h"
#include "platform/win32/input.h"

// Turns mouse messages on a graph window into one of two gestures: selecting part of a text drawn
// in the graph, or marking out a stretch of an axis. graph_mouse_message routes the press, later
// moves go to the gesture under way, and the release passes its result out through the hooks in
// graph_window_links. Both gestures keep their state in a file-wide variable and show it by
// inverting pixels, so the same drawing done twice disappears. What is on screen must therefore be
// inverted back with its old values before that state is changed or reset.
graph_window_services graph_window_links = {};

namespace {

constexpr int SPOT_TOLERANCE = 10;

struct selection_state {
  output_record* record = nullptr;
  int press_offset = -1;
  int from = -1, to = -1;  // the selected byte range
  bool moved = false;      // the first move replaced the initial selection
};
selection_state selection;

struct drag_state {
  output_record* record = nullptr;
  bool y_axis = false;
  int low = 0, high = 0;      // the axis' pixel range
  int edges[2] = {-1, -1};    // fixed edge, moving edge
};
drag_state drag;

const char* spot_text(output_record* record, const output_hot_spot* spot) {
  return spot && spot->text ? hblock_at(record->items, spot->text) : "";
}

// The context to measure a hot spot with: the output's, else a window
// context closed by the caller.
gfx_context* measuring_context(output_record* record, bool* temporary) {
  *temporary = !record->context;
  return record->context ? record->context : gfx_open_window(record->window, nullptr, nullptr);
}

void select_spot_font(output_record* record, gfx_context* c, const output_hot_spot* spot) {
  if (!record->font_table || spot->font < 0) return;
  uint32_t size = cblock_item_size(record->items, record->font_table);
  // The table has to reach past the entry, so font 2 needs three font_desc in the block. Otherwise
  // the context keeps the font it has.
  if (uint32_t(spot->font + 1) * sizeof(font_desc) > size) return;
  const auto* fonts = reinterpret_cast<const font_desc*>(hblock_at(record->items, record->font_table));
  gfx_set_font(c, &fonts[spot->font], nullptr, 0, -1, 0, nullptr);
}

int text_x(gfx_context* c, const char* text, int bytes) {
  // Holding bytes between 0 and the text's length makes an offset outside the text measure none or
  // all of it.
  std::string part(text, size_t(std::max(0, std::min<int>(bytes, int(std::strlen(text))))));
  return gfx_text_width(c, part.c_str());
}

// Default word bounds: the run of name characters around the offset.
void default_word_bounds(const char* text, int offset, int* start, int* end) {
  auto name_char = [](char ch) { return ch != ' ' && ch != '\t' && ch != ',' && ch != '(' && ch != ')' && ch != ':'; };
  int n = int(std::strlen(text));
  // Both ends start at the offset and grow outwards, so a press just behind a word still takes it:
  // in "rate (x)" offset 4 gives 0 to 4. Between two separators the ends stay equal, which
  // release_selection treats as nothing selected.
  int s = std::clamp(offset, 0, n), e = s;
  while (s > 0 && name_char(text[s - 1])) --s;
  while (e < n && name_char(text[e])) ++e;
  *start = s;
  *end = e;
}

void draw_guide(int position) {
  // An edge of -1 has not been set yet and draws nothing.
  if (drag.record && position >= 0) gfx_xor_guide_line(position, drag.record->window);
}

// Erases the lines by drawing them again. This has to come before the reset, because the window
// and the direction of the lines are read from drag.
void end_drag() {
  draw_guide(drag.edges[0]);
  draw_guide(drag.edges[1]);
  drag = drag_state{};
}

void start_drag(output_record* record, bool y_axis, int position) {
  const output_axis_range* range = output_axis_range_of(record);
  if (!range) return;
  int low = y_axis ? range->y_start : range->x_start, high = y_axis ? range->y_end : range->x_end;
  // This also keeps release_drag from dividing by zero, since it divides by high - low.
  if (low >= high) return;  // an empty range starts nothing
  drag = drag_state{};
  drag.record = record;
  drag.y_axis = y_axis;
  drag.low = low;
  drag.high = high;
  // The fixed edge is pulled onto the axis: with pixels 40 to 240, a press at 10 anchors at 40.
  // The moving edge stays -1 until move_drag sets it.
  drag.edges[0] = position < low ? low : std::min(high, position);
  draw_guide(drag.edges[0]);
}

void move_drag(int position) {
  int p = std::clamp(position, drag.low, drag.high);
  if (p == drag.edges[1]) return;
  // When the moving edge lands on the fixed one the two lines cancel out on screen; erasing the
  // moving one at the next move brings the fixed one back.
  draw_guide(drag.edges[1]);
  drag.edges[1] = p;
  draw_guide(p);
}

void release_drag() {
  output_record* record = drag.record;
  int a = drag.edges[0], b = drag.edges[1], low = drag.low, high = drag.high;
  bool y_axis = drag.y_axis;
  end_drag();
  const output_axis_range* range = output_axis_range_of(record);
  // A press without a move leaves b at -1, and two equal edges span no range; in both cases just
  // the guide lines are removed.
  if (!range || a < 0 || b < 0 || a == b) return;
  int first = std::min(a, b), second = std::max(a, b);
  // Linear map from pixel to axis value. For y with pixels 20 to 220 and values 0 to 10, edges 70
  // and 170 give 10 + 50/200 * (0 - 10) = 7.5 as the maximum and 2.5 as the minimum.
  auto at = [&](int p, float from, float to) { return from + float(p - low) / float(high - low) * (to - from); };
  if (y_axis) {
    // Pixels grow downwards: the upper edge gives the new maximum.
    float maximum = at(first, range->y_max, range->y_min), minimum = at(second, range->y_max, range->y_min);
    if (graph_window_links.request_y_range) graph_window_links.request_y_range(record, minimum, maximum);
  } else if (range->x_name > 0 && graph_window_links.apply_x_range) {
    graph_window_links.apply_x_range(hblock_at(record->items, uint32_t(range->x_name)),
                                     at(first, range->x_min, range->x_max), at(second, range->x_min, range->x_max));
  }
}

void press_selection(HWND window, output_record* record, LPARAM lparam) {
  int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  graph_forget_selection(window, record);
  int offset = 0;
  uint32_t hit = hit_text_spot(record, y, x, 0, &offset);
  // A press off the texts, or on a hatched graph, is passed to the notify window and starts no
  // selection.
  if (!hit || record->hatched) {
    if (record->notify_window)
      SendMessageW(record->notify_window, OUTPUT_NOTIFY_PRESS, reinterpret_cast<WPARAM>(window), lparam);
    return;
  }
  record->selected_hot_spot = hit;
  selection = selection_state{};
  selection.record = record;
  selection.press_offset = offset;
  const char* text = spot_text(record, output_hot_spot_at(record, hit));
  if (record->kind == OUTPUT_KIND_TREE) {
    selection.from = 0;
    selection.to = int(std::strlen(text));
  } else {
    (graph_window_links.word_bounds_at ? graph_window_links.word_bounds_at : default_word_bounds)(
        text, offset, &selection.from, &selection.to);
  }
  invert_text_spot_selection(record, window, hit, selection.from, selection.to);
}

void move_selection(HWND window, output_record* record, LPARAM lparam) {
  if (selection.record != record || !record->selected_hot_spot) return;
  int offset = 0;
  uint32_t spot = record->selected_hot_spot;
  // Moves that leave the spot by more than the tolerance are ignored and the selection stays as it
  // was.
  if (hit_text_spot(record, GET_Y_LPARAM(lparam), GET_X_LPARAM(lparam), spot, &offset) != spot) return;
  if (!selection.moved) {
    // Until the offset really changes, the word marked by the press stays. Then it is removed and
    // the selection restarts empty at the pressed offset.
    if (offset == selection.press_offset) return;
    invert_text_spot_selection(record, window, spot, selection.from, selection.to);
    selection.moved = true;
    selection.from = selection.to = selection.press_offset;
  }
  // With 3 to 7 selected, offset 10 inverts 7 to 10, offset 5 instead inverts 5 to 7 and so clears
  // it, and offset 1 inverts 1 to 7, clearing 3 to 7 and marking 1 to 3.
  if (offset == selection.to) return;
  // Only the part that changed is inverted again.
  invert_text_spot_selection(record, window, spot, std::min(selection.to, offset), std::max(selection.to, offset));
  selection.to = offset;
}

void release_selection(HWND window, output_record* record, LPARAM lparam) {
  if (record->notify_window)
    PostMessageW(record->notify_window, OUTPUT_NOTIFY_RELEASE, reinterpret_cast<WPARAM>(window), lparam);
  uint32_t spot = record->selected_hot_spot;
  if (selection.record == record && spot && selection.from != selection.to) {
    int offset = 0;
    if (hit_text_spot(record, GET_Y_LPARAM(lparam), GET_X_LPARAM(lparam), spot, &offset) == spot) {
      // Text and bounds are taken before graph_forget_selection resets them. After a drag to the
      // left from is the larger one, so the ends are put in order here.
      std::string text = spot_text(record, output_hot_spot_at(record, spot));
      int start = std::min(selection.from, selection.to), end = std::max(selection.from, selection.to);
      graph_forget_selection(window, record);
      if (graph_window_links.select_workbench_variable)
        graph_window_links.select_workbench_variable(text.c_str(), start, end);
    }
  }
  if (current_print_settings().hosted && GetParent(window)) PostMessageW(GetParent(window), WM_LBUTTONUP, 0, -1);
}

}  // namespace

uint32_t hit_text_spot(output_record* record, int y, int x, uint32_t spot, int* offset) {
  if (!record) return 0;
  uint32_t hit = 0;
  // A given spot is tested with the tolerance and both borders included. The search takes the
  // first match and leaves out the right and bottom borders, so of two touching spots just one
  // claims the shared pixel.
  if (spot) {
    const output_hot_spot* s = output_hot_spot_at(record, spot);
    if (s->text && x >= s->left - SPOT_TOLERANCE && x <= s->right + SPOT_TOLERANCE &&
        y >= s->top - SPOT_TOLERANCE && y <= s->bottom + SPOT_TOLERANCE)
      hit = spot;
  } else {
    for (uint32_t at = record->hot_spots; at && !hit; at = output_hot_spot_at(record, at)->next) {
      const output_hot_spot* s = output_hot_spot_at(record, at);
      if (s->text && x >= s->left && x < s->right && y >= s->top && y < s->bottom) hit = at;
    }
  }
  if (!hit) return 0;
  const output_hot_spot spot_copy = *output_hot_spot_at(record, hit);
  bool temporary = false;
  gfx_context* c = measuring_context(record, &temporary);
  if (c) {
    select_spot_font(record, c, &spot_copy);
    if (offset) *offset = gfx_text_offset_at_x(c, spot_text(record, &spot_copy), x - spot_copy.left);
    if (temporary) gfx_close(c);
  } else if (offset) {
    *offset = 0;
  }
  return hit;
}

int invert_text_spot_selection(output_record* record, HWND window, uint32_t spot, int from, int to) {
  if (!record || !spot || from == to) return to;
  const output_hot_spot s = *output_hot_spot_at(record, spot);
  bool temporary = false;
  gfx_context* c = measuring_context(record, &temporary);
  if (!c) return to;
  if (temporary) c->window = window;
  select_spot_font(record, c, &s);
  const char* text = spot_text(record, &s);
  int x1 = s.left + text_x(c, text, std::min(from, to)), x2 = s.left + text_x(c, text, std::max(from, to));
  PatBlt(c->dc, x1, s.top, x2 - x1, s.bottom - s.top, DSTINVERT);
  if (temporary) gfx_close(c);
  return to;
}

void gfx_xor_guide_line(int position, HWND window) {
  if (!window) return;
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  if (!dc) return;
  // R2_NOT inverts the pixels below the line, which is what lets draw_guide erase by repeating it.
  int old = SetROP2(dc, R2_NOT);
  if (drag.y_axis) {
    MoveToEx(dc, 0, position, nullptr);
    LineTo(dc, client.right, position);
  } else {
    MoveToEx(dc, position, 0, nullptr);
    LineTo(dc, position, client.bottom);
  }
  SetROP2(dc, old);
  ReleaseDC(window, dc);
}

void graph_forget_selection(HWND window, output_record* record) {
  if (selection.record == record && record->selected_hot_spot)
    invert_text_spot_selection(record, window, record->selected_hot_spot, selection.from, selection.to);
  if (selection.record == record) selection = selection_state{};
  if (record) record->selected_hot_spot = 0;
  if (drag.record == record) end_drag();
}

void graph_paint_selection(HWND window, output_record* record) {
  // A paint has just overwritten the old inversion, so inverting once shows it again. Called
  // without such a paint it would hide the selection instead.
  if (selection.record == record && record->selected_hot_spot)
    invert_text_spot_selection(record, window, record->selected_hot_spot, selection.from, selection.to);
}

bool graph_mouse_message(HWND window, output_record* record, UINT message, WPARAM wparam, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_LBUTTONDOWN:
      SetCapture(window);
      // Shift drags the x axis and Ctrl the y axis, with Shift winning when both are held. The
      // capture keeps moves and the release coming when the pointer leaves the window.
      if (wparam & MK_SHIFT)
        start_drag(record, false, x);
      else if (wparam & MK_CONTROL)
        start_drag(record, true, y);
      else
        press_selection(window, record, lparam);
      return true;
    case WM_RBUTTONDOWN:
      SetCapture(window);
      start_drag(record, true, y);
      return true;
    case WM_MOUSEMOVE:
      if (!(wparam & (MK_LBUTTON | MK_RBUTTON))) return false;
      if (drag.record == record)
        move_drag(drag.y_axis ? y : x);
      else
        move_selection(window, record, lparam);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      ReleaseCapture();
      end_local_loop(window, 0);
      if (drag.record == record)
        release_drag();
      else if (message == WM_LBUTTONUP)
        release_selection(window, record, lparam);
      return true;
    case WM_KEYDOWN:
      end_local_loop(window, int32_t(wparam));
      return false;
    case WM_KILLFOCUS:
      graph_forget_selection(window, record);
      return false;
    default: return false;
  }
}

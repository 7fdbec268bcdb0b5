// Mini behaviour graphs of sketch variables: the series of the displayed
// runs, the kept ranges and their flash, the labels, the timer redraw.
#include "engine/windows/sketch_behaviour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/declared_range.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/series_cache.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/sketch_flexitune.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/utf8_layer.h"

mini_graph_options mini_graph_settings;
sketch_behaviour_services sketch_behaviour_links{flexitune_slot_flag};

namespace {

constexpr UINT_PTR BEHAVIOUR_TIMER = 2;
constexpr UINT BEHAVIOUR_PERIOD_MS = 250;
constexpr int RUN_COLOURS = 12;

// ---- the series cache over the displayed runs ----

int displayed_run_count() {
  if (!current_model) return 0;
  return static_cast<int>(model_parts_of(current_model)->settings.loaded_runs.size());
}

int cached_series(int32_t slot, int run, const float** times, const float** values) {
  return cached_series_for_timebase(slot, times, values, run, nullptr);
}

// The displayed run Flexitune writes, by the name it writes under.
int flexitune_column() {
  const char* live = flexitune_run_name();
  if (flexitune_state != 2 || !live || !*live || !current_model) return -1;
  const std::vector<std::string>& runs = model_parts_of(current_model)->settings.loaded_runs;
  std::string written = std::string(live) + ".qdf";
  for (size_t i = 0; i < runs.size(); ++i)
    if (name_compare(runs[i].c_str(), live) == 0 || name_compare(runs[i].c_str(), written.c_str()) == 0)
      return static_cast<int>(i);
  return -1;
}

// ---- the kept ranges, one per value slot ----

struct kept_range {
  float low = 0, high = 0;
};
struct range_cache {
  model_db model = 0;
  uint32_t serial = 0;
  bool live = false;  // drawn last while Flexitune ran
  std::unordered_map<int32_t, kept_range> slots;
};
range_cache ranges;

// The slot's kept range, zero while it has none (nothing is kept until a
// drawing stores one).
kept_range range_of(int32_t slot) {
  // A new model, or a Flexitune run that starts, begins with new ranges.
  bool live = flexitune_state == 2;
  if (ranges.model != current_model || ranges.serial != current_model_serial || (live && !ranges.live)) {
    ranges.slots.clear();
    ranges.model = current_model;
    ranges.serial = current_model_serial;
  }
  ranges.live = live;
  auto found = ranges.slots.find(slot);
  return found == ranges.slots.end() ? kept_range{} : found->second;
}

struct run_series {
  const float* t = nullptr;
  const float* y = nullptr;
  int count = 0;
};

// The first point at or after `start` with a value; `count` when none.
int first_point(const run_series& s, double start) {
  int i = 0;
  while (i < s.count && (s.t[i] < start || is_na(s.y[i]))) ++i;
  return i;
}

// A run's line as one polyline. Many points fall into one pixel column of a
// small graph: a column keeps its first, lowest, highest and last point,
// which cover the same pixels as every segment within it.
struct column_path {
  std::vector<POINT> points;
  bool open = false;
  int x = 0, first = 0, low = 0, high = 0, last = 0;
  void add(int px, int py) {
    if (open && px == x) {
      low = std::min(low, py);
      high = std::max(high, py);
      last = py;
      return;
    }
    flush();
    open = true;
    x = px;
    first = low = high = last = py;
  }
  void push(int py) {
    if (points.empty() || points.back().x != x || points.back().y != py) points.push_back(POINT{x, py});
  }
  void flush() {
    if (!open) return;
    push(first);
    push(low);
    push(high);
    push(last);
    open = false;
  }
};

int text_width(HDC dc, const char* text) {
  return static_cast<int>(text_extent_packed(dc, text, static_cast<int>(std::char_traits<char>::length(text))) & 0xFFFF);
}

void text_out(HDC dc, int x, int y, const char* text) {
  utf8_text_out(dc, x, y, text, static_cast<int>(std::char_traits<char>::length(text)));
}

}  // namespace

behaviour_series_source behaviour_series_links{displayed_run_count, cached_series, flexitune_column};

void use_cached_behaviour_series() {
  behaviour_series_links = behaviour_series_source{displayed_run_count, cached_series, flexitune_column};
}

bool behaviour_graph_range(int32_t slot, float* minimum, float* maximum) {
  if (ranges.model != current_model || ranges.serial != current_model_serial) return false;
  auto found = ranges.slots.find(slot);
  if (found == ranges.slots.end()) return false;
  *minimum = found->second.low;
  *maximum = found->second.high;
  return true;
}

void reset_behaviour_graph_ranges() { ranges.slots.clear(); }

void draw_behaviour_graph_labels(gfx_context* c, int32_t slot, model_db model, int* left, int* top, int* right,
                                 int* bottom, double start, double end) {
  HDC dc = c->dc;
  int h = static_cast<int>(static_cast<uint32_t>(text_extent_packed(dc, "Ag", 2)) >> 16);
  const char* name = value_offset_name(model, slot);
  if (!name) name = "";
  text_out(dc, (*left + *right) / 2 - text_width(dc, name) / 2, *top + 1, name);
  *top += 1 + h;
  *bottom -= h + 1;
  float low = 0, high = 0;
  behaviour_graph_range(slot, &low, &high);
  std::string hi = format_number_text(high, 1, nullptr), lo = format_number_text(low, 1, nullptr);
  char first[32], last[32];
  std::snprintf(first, sizeof first, "%g", start);
  std::snprintf(last, sizeof last, "%g", end);
  int wh = text_width(dc, hi.c_str()) + 2, wl = text_width(dc, lo.c_str()) + 2;
  *left += std::max(wh, wl);
  text_out(dc, *left - wh, *top, hi.c_str());
  text_out(dc, *left - wl, *bottom - h, lo.c_str());
  text_out(dc, *left, *bottom + 1, first);
  *right -= 5;
  text_out(dc, *right - text_width(dc, last), *bottom, last);
}

void draw_mini_behaviour_graph(const behaviour_graph_block* block, model_db model, gfx_context* c, int32_t variable,
                               int32_t o, int left, int top, int right, int bottom, int labels, int32_t colour) {
  if (block) {
    model = block->model;
    variable = block->variable;
    o = block->slot;
  }
  // The series and kept ranges are those of the loaded model.
  if (!c || !model || model != current_model || o < 0 || !behaviour_series_links.series) return;
  int runs = behaviour_series_links.run_count ? behaviour_series_links.run_count() : 0;
  std::vector<run_series> series(static_cast<size_t>(std::max(runs, 0)));
  double start = DBL_MAX, end = -DBL_MAX;
  for (int r = 0; r < runs; ++r) {
    run_series& s = series[size_t(r)];
    s.count = behaviour_series_links.series(o, r, &s.t, &s.y);
    if (s.count < 2 || !s.t || !s.y) {
      s.count = 0;
      continue;
    }
    start = std::min(start, static_cast<double>(s.t[0]));
    end = std::max(end, static_cast<double>(s.t[s.count - 1]));
  }
  // The extremes within the time window.
  float lo = FLT_MAX, hi = -FLT_MAX;
  bool data = false;
  for (const run_series& s : series) {
    if (s.count < 2) continue;
    data = true;
    for (int i = first_point(s, start); i < s.count && s.t[i] <= end; ++i) {
      if (is_na(s.y[i])) continue;
      lo = std::min(lo, s.y[i]);
      hi = std::max(hi, s.y[i]);
    }
  }
  // Nothing to show. A run whose every value is missing leaves no range.
  if (!data || start >= end || lo > hi) return;
  const mini_graph_options& opt = mini_graph_settings;
  // The kept range.
  kept_range kept = range_of(o);
  if (opt.range_mode == 255) kept = kept_range{};
  // A flat series gets a band around its value.
  if (lo >= hi) {
    hi = hi > 0 ? hi * 1.1f : hi + 0.1f;
    lo = lo > 0 ? lo * 0.9f : lo - 0.1f;
  }
  // The range may take in zero.
  if (opt.include_zero) {
    if (lo > 0)
      lo = 0;
    else if (hi < 0)
      hi = 0;
  }
  // Whether the data left the kept range.
  bool escaped = lo < kept.low || hi > kept.high;
  // Declared bounds the data stays within are the range's ends.
  float declared_lo = na_value(), declared_hi = na_value();
  bool has_record = variable > 0 && model_valid_index(model, variable);
  if (has_record) declared_range(model, variable, &declared_lo, &declared_hi);
  bool used_hi = has_record && !is_na(declared_hi) && hi <= declared_hi;
  bool used_lo = has_record && !is_na(declared_lo) && lo >= declared_lo;
  if (used_hi) hi = declared_hi;
  if (used_lo) lo = declared_lo;
  // The margin.
  float q = opt.margin;
  if (q > 1) {
    if (opt.include_zero) {
      if (!used_hi) hi *= q;
      if (!used_lo) lo *= q;
    } else {
      float m = (hi - lo) * (q - 1) * 0.5f;
      if (!used_hi) hi += m;
      if (!used_lo) lo -= m;
    }
  }
  // Values near the float limits leave no range to keep or draw.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return;
  // A range the data left, or one far wider than the data, is replaced.
  HDC dc = c->dc;
  if (escaped || (has_record && kept.high - kept.low > q * (hi - lo))) {
    if (opt.range_mode != 0) {
      if (kept.high > kept.low) lo = kept.low, hi = kept.high;
    } else if (kept.high > kept.low && (opt.flash & 1)) {
      mini_graph_settings.flash |= MINI_GRAPH_FLASH_SHOWING;
      int32_t flash = colour == -1 ? (escaped ? 0x404000 : 0x004040) : colour ^ (escaped ? 0xFFC0C0 : 0xC0C0FF);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(flash));
      HGDIOBJ old = SelectObject(dc, brush);
      PatBlt(dc, left, top, right - left, bottom - top, PATINVERT);
      SelectObject(dc, old);
      DeleteObject(brush);
    }
    kept.low = lo;
    kept.high = hi;
  } else {
    if (used_lo)
      kept.low = lo;
    else
      lo = kept.low;
    if (used_hi)
      kept.high = hi;
    else
      hi = kept.high;
  }
  ranges.slots[o] = kept;
  // Labels take their room from the rectangle.
  if (labels) draw_behaviour_graph_labels(c, o, model, &left, &top, &right, &bottom, start, end);
  // Values near the float limits leave no finite scale.
  if (right <= left || bottom <= top || !(hi > lo) || !std::isfinite(hi - lo)) return;
  // Axes and the zero line.
  double sx = (right - left) / (end - start), sy = (bottom - top) / (static_cast<double>(hi) - lo);
  int32_t foreground = engine_settings.palette[13] < 0 ? 0 : engine_settings.palette[13];
  HPEN axis_pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(foreground));
  HGDIOBJ old_pen = SelectObject(dc, axis_pen);
  MoveToEx(dc, left, top, nullptr);
  LineTo(dc, left, bottom);
  LineTo(dc, right, bottom);
  if (lo < 0 && hi > 0) {
    int y0 = top + static_cast<int>(hi * sy);
    MoveToEx(dc, left, y0, nullptr);
    LineTo(dc, right, y0);
  }
  // A kept range may be narrower than the data.
  int saved = 0;
  if (opt.range_mode != 0) {
    saved = SaveDC(dc);
    IntersectClipRect(dc, left, top, right + 1, bottom + 1);
  }
  // The runs from the last to the first, the live run on top.
  int live = behaviour_series_links.live_run ? behaviour_series_links.live_run() : -1;
  std::vector<int> order;
  for (int r = runs - 1; r >= 0; --r)
    if (r != live) order.push_back(r);
  if (live >= 0 && live < runs) order.push_back(live);
  std::vector<HPEN> pens;
  bool outside = false;
  for (int r : order) {
    const run_series& s = series[size_t(r)];
    if (s.count < 2) continue;
    int i = first_point(s, start);
    if (i >= s.count || s.t[i] > end) continue;
    HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(engine_settings.palette[r % RUN_COLOURS]));
    pens.push_back(pen);
    SelectObject(dc, pen);
    // Offsets from the corner, in double until they are known to fit.
    auto px = [&](int k) { return std::trunc((s.t[k] - start) * sx); };
    auto py = [&](int k) { return std::trunc((hi - s.y[k]) * sy); };
    auto inside = [&](double dx, double dy) { return dx >= 0 && dx <= right - left && dy >= 0 && dy <= bottom - top; };
    column_path path;
    if (!inside(px(i), py(i))) break;
    path.add(left + static_cast<int>(px(i)), top + static_cast<int>(py(i)));
    for (++i; i < s.count && s.t[i] <= end; ++i) {
      if (is_na(s.y[i])) continue;
      double dx = px(i), dy = py(i);
      // Past the rectangle the graph ends.
      if (!inside(dx, dy)) {
        outside = true;
        break;
      }
      path.add(left + static_cast<int>(dx), top + static_cast<int>(dy));
    }
    path.flush();
    if (path.points.size() > 1) Polyline(dc, path.points.data(), static_cast<int>(path.points.size()));
    if (outside) break;
  }
  // The context as it was.
  SelectObject(dc, old_pen);
  DeleteObject(axis_pen);
  for (HPEN pen : pens) DeleteObject(pen);
  if (saved) RestoreDC(dc, saved);
}

bool sketch_shows_behaviour(const sketch_fields* sk) {
  return sk && sk->model && sk->model == current_model && (flexitune_state == 2 || sk->behaviour_on);
}

int variable_state_kind(const sketch_fields* sk, int32_t variable, int32_t* slot) {
  *slot = -1;
  if (!sk || !sk->model || !model_valid_index(sk->model, variable)) return 0;
  *slot = static_cast<int32_t>(var_record(sk->model, variable)[VR_SLOT]);
  // A subscripted variable shows, in each dimension, the first element
  // chosen in the model (else the dimension's first).
  subscript_descriptor d;
  uint32_t at = var_record(sk->model, variable)[VR_DESCRIPTOR];
  if (at != SCALAR_DESCRIPTOR && at != 0 && read_subscript_descriptor(sk->model, at, &d) && !d.is_mask()) {
    for (int i = 0; i < d.dimensions; ++i) {
      std::vector<int32_t> elements = range_elements(sk->model, d.families[i]);
      for (size_t p = 0; p < elements.size() && p < d.sizes[i]; ++p) {
        if (model_valid_index(sk->model, elements[p]) && (var_flags_of(sk->model, elements[p]) & VF_SELECTED)) {
          *slot += static_cast<int32_t>(p * d.strides[i]);
          break;
        }
      }
    }
  }
  return var_kind_of(sk->model, variable);
}

int32_t begin_node_behaviour(output_record* record, const uint8_t* node, const RECT& box, int32_t background,
                             int* state) {
  sketch_fields* sk = sketch_of(record);
  if (node[2] != SK_VARIABLE || !record->context || !sketch_shows_behaviour(sk)) return -1;
  int32_t slot = -1;
  int kind = variable_state_kind(sk, sk32(node, 4), &slot);
  if (kind == 0) return -1;
  if (sketch_behaviour_links.flexitune_slot_flag && kind <= 25 && sketch_behaviour_links.flexitune_slot_flag(slot) == 2) {
    *state = 4;
    kind = 17;
  }
  if (kind > 21) return -1;
  HDC dc = record->context->dc;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(background));
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, box.left, box.top, box.right - box.left + 3, box.bottom - box.top + 3, PATCOPY);
  SelectObject(dc, old);
  DeleteObject(brush);
  return slot;
}

void arm_behaviour_timer(output_record* record) {
  if (flexitune_state == 2 && (mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING) && record->window)
    SetTimer(record->window, BEHAVIOUR_TIMER, BEHAVIOUR_PERIOD_MS, nullptr);
}

int redraw_sketch_variables(output_record* record, bool follow_results) {
  sketch_fields* sk = sketch_of(record);
  if (record->window) KillTimer(record->window, BEHAVIOUR_TIMER);
  mini_graph_settings.flash &= static_cast<uint8_t>(~MINI_GRAPH_FLASH_SHOWING);
  if (!sk->surface || !sk->view || sk->building) return 0;
  uint8_t mode = mini_graph_settings.range_mode;
  if (follow_results && mode != 0 && mode % 2 == 0) mini_graph_settings.range_mode = 0;
  begin_output_draw(record, sk->surface, nullptr, nullptr);
  if (gfx_context* c = record->context) {
    gfx_set_brush(c, -1);
    SetBkMode(c->dc, TRANSPARENT);
    uint32_t count = sketch_count(sk->view);
    for (uint32_t k = 1; k < count; ++k) {
      uint8_t* r = sketch_object(sk->view, k);
      if (!r || r[2] != SK_VARIABLE) continue;
      int32_t v = sk32(r, 4);
      if (!sk->model || !model_valid_index(sk->model, v) || var_kind_of(sk->model, v) > 21) continue;
      draw_sketch_node(record, r, true, 1);
    }
  }
  end_output_draw(record);
  mini_graph_settings.range_mode = mode;
  if (flexitune_state == 2 && (mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING) && record->window)
    SetTimer(record->window, BEHAVIOUR_TIMER, BEHAVIOUR_PERIOD_MS, nullptr);
  return 1;
}

namespace {

void (*kept_rerun_done)() = nullptr;

// A Flexitune re-run has new results: the live outputs reload, then the
// shown sketch's variables redraw in place with them.
void sketch_rerun_done() {
  if (kept_rerun_done) kept_rerun_done();
  output_record* record = current_sketch_record;
  if (record && sketch_shows_behaviour(sketch_of(record))) redraw_sketch_variables(record, true);
}

}  // namespace

void chain_sketch_rerun_redraw() {
  if (sim_output_links.interactive_rerun_done == sketch_rerun_done) return;
  kept_rerun_done = sim_output_links.interactive_rerun_done;
  sim_output_links.interactive_rerun_done = sketch_rerun_done;
}

void unchain_sketch_rerun_redraw() {
  if (sim_output_links.interactive_rerun_done != sketch_rerun_done) return;
  sim_output_links.interactive_rerun_done = kept_rerun_done;
  kept_rerun_done = nullptr;
}

int mark_sketch_selected_variables(model_db model, int which, uint8_t* marked, size_t size) {
  output_record* record = current_sketch_record;
  if (!model || which == -1 || !record || record->kind != OUTPUT_KIND_SKETCH) return 0;
  sketch_fields* sk = sketch_of(record);
  uint32_t count = sketch_count(sk->view);
  if (sk->model != model || count <= 1) return 0;
  int n = 0;
  bool other = false;
  for (uint32_t k = 1; k < count; ++k) {
    const uint8_t* r = sketch_object(sk->view, k);
    if (!r || r[2] != SK_VARIABLE || (which != 0 && !(r[3] & 1))) continue;
    int32_t v = sk32(r, 4);
    if (!model_valid_index(model, v) || static_cast<size_t>(v) >= size) continue;
    marked[v] = 1;
    ++n;
    if (!(workbench.model == model && workbench.variable == v)) other = true;
  }
  return other ? n : 0;
}

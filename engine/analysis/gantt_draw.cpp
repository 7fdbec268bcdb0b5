// The Gantt chart output: its record, layout against the page and drawing.
#include <algorithm>
#include <cstdio>

#include "engine/analysis/gantt.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/output_record.h"

namespace {

// gantt_of compares a record's kind with this before it reads the tail as a chart pointer.
constexpr uint8_t OUTPUT_KIND_GANTT = 11;
constexpr double BAR_CM = 0.8, ROW_CM = 1.2, GAP_CM = 0.4, MIN_WIDTH_CM = 10;
constexpr int PLOT_FILL = 12, PLOT_FRAME = 13, GRID_COLOUR = 14;

// The record's tail holds a pointer to a chart on the heap. Setting it to null afterwards makes a
// second call harmless, which matters because free_gantt_output calls this directly while the
// record also carries it as its destroy hook.
void destroy_gantt(output_record* record) {
  auto** chart = static_cast<gantt_chart**>(output_tail(record));
  delete *chart;
  *chart = nullptr;
}

void paint_gantt(output_record* record) { gantt_draw(record); }

// Measures with the record's context, else a screen context of its own.
struct measuring_context {
  gfx_context* c = nullptr;
  bool own = false;
  explicit measuring_context(output_record* record) {
    c = record->context;
    if (!c) {
      c = gfx_open_window(HWND{}, nullptr, nullptr);
      // Marks the context for closing only when it was opened here; the record's own context is
      // left alone. If opening fails, c stays null and gantt_layout gives up.
      own = c != nullptr;
    }
  }
  ~measuring_context() {
    if (own) gfx_close(c);
  }
};

struct gantt_sizes {
  // All in the context's units; run_names is the width of the widest run name, not a count.
  int text_height, char_width, label_column, run_names;
};

// Also selects the chart's font in the context, which gantt_draw relies on for the texts it writes
// afterwards. Heights and widths are at least 1.
gantt_sizes measure(gfx_context* c, const gantt_chart& g) {
  gfx_set_font(c, &g.font, nullptr, 0, -1, 0, nullptr);
  gantt_sizes s{};
  s.text_height = std::max(1, int(c->line_height));
  s.char_width = std::max(1, int(c->ave_width));
  // The label column is never narrower than six characters plus a margin of two: at a character
  // width of 7 that is 42 + 14 = 56.
  int widest = 6 * s.char_width;
  for (const gantt_row& r : g.rows) widest = std::max(widest, gfx_text_width(c, r.label.c_str()));
  s.label_column = widest + 2 * s.char_width;
  for (const std::string& name : g.run_names) s.run_names = std::max(s.run_names, gfx_text_width(c, name.c_str()));
  return s;
}

std::string axis_text(double value) {
  // Larger values are printed as whole numbers, so 2000.4 shows as "2000"; smaller and negative
  // ones go through the general number format.
  if (value < 999.99) return format_number_text(value, 0, nullptr);
  char text[64];
  std::snprintf(text, sizeof text, "%4.0f", value);
  return text;
}

}  // namespace

// Takes over the chart by moving it to the heap; the record keeps just the pointer and its destroy
// hook deletes the chart. Returns null when no record can be made.
output_record* new_gantt_output(gantt_chart chart) {
  output_record* record = new_output_record(sizeof(gantt_chart*), OUTPUT_KIND_GANTT);
  if (!record) return nullptr;
  *static_cast<gantt_chart**>(output_tail(record)) = new gantt_chart(std::move(chart));
  record->prepare = gantt_open;
  record->draw = paint_gantt;
  record->destroy = destroy_gantt;
  return record;
}

gantt_chart* gantt_of(output_record* record) {
  if (!record || record->kind != OUTPUT_KIND_GANTT) return nullptr;
  return *static_cast<gantt_chart**>(output_tail(record));
}

// The chart has to go first, as the pointer to it lies in the record that is freed next. Expects a
// record made by new_gantt_output, since the kind is not tested here.
void free_gantt_output(output_record* record) {
  if (!record) return;
  destroy_gantt(record);
  free_output_record(record);
}

int gantt_layout(output_record* record, int* width, int* height) {
  gantt_chart* g = gantt_of(record);
  measuring_context m(record);
  if (!g || !m.c) return 0;
  gfx_context* c = m.c;
  const gantt_sizes s = measure(c, *g);
  const int runs = int(g->run_names.size()), elements = int(g->rows.size());
  const int min_width = std::max(gfx_cm_to_pixels(c, MIN_WIDTH_CM, 1), s.label_column + 3 * s.char_width + 10);
  const int min_height = s.text_height * (runs + elements + 6);
  // The part that does not stretch: a line per run for the legend and six more for title, axis and
  // margins.
  const int fixed_v = (runs + 6) * s.text_height;
  const int preferred_height =
      std::max(min_height, int(elements * gfx_cm_to_pixels(c, ROW_CM, 0) + fixed_v));
  int w = record->client_width > 0 ? record->client_width : min_width;
  int h = record->client_height > 0 ? record->client_height : preferred_height;
  gfx_page_size(c, &w, &h);
  const double extra_v = double(h - fixed_v), natural_v = double(preferred_height - fixed_v);
  // The rows stretch or shrink to the page; 0 leaves them at their size.
  g->scale_v = natural_v > 0 && extra_v > 1 ? extra_v / natural_v : 0;
  const int fixed_h = 3 * s.char_width + s.label_column;
  const double natural_h = double(gfx_cm_to_pixels(c, MIN_WIDTH_CM, 1) - fixed_h);
  g->scale_h = natural_h > 0 && w - fixed_h > 1 ? double(w - fixed_h) / natural_h : 0;
  if (width) *width = w;
  if (height) *height = h;
  // A page that is too short gives 0, but the sizes and scales are set all the same, and
  // gantt_draw uses them without looking at the result.
  return h >= min_height ? 1 : 0;
}

int gantt_open(output_record* record) {
  int w = 0, h = 0;
  // Nothing is opened when the layout finds no context or too little height.
  if (!gantt_layout(record, &w, &h)) return 0;
  return open_graph_target(record, record->context, -1, -1, w, h);
}

void gantt_draw(output_record* record) {
  gantt_chart* g = gantt_of(record);
  gfx_context* c = record->context;
  if (!g || !c) return;
  int W = 0, H = 0;
  // Run again at drawing time because the context may differ from the one measured on opening, and
  // the scale factors have to fit this one.
  gantt_layout(record, &W, &H);
  if (c->fixed_width > 0) W = c->fixed_width;
  if (c->fixed_height > 0) H = c->fixed_height;
  const gantt_sizes s = measure(c, *g);
  const int th = s.text_height, cw = s.char_width;
  // At least 1, since the bar thickness and slices below are divided by it.
  const int runs = std::max(1, int(g->run_names.size()));

  // Legend: a line per run, its name and a bar in its colour.
  int y = 0;
  for (size_t r = 0; r < g->run_names.size(); ++r, y += th) {
    gfx_text_at(c, 0, y, 'L', 'T', g->run_names[r].c_str(), nullptr);
    // Same rule as for the bars below, so legend and bars agree. A run without a number takes its
    // index as colour.
    const int colour = g->run_numbers.size() > r ? g->run_numbers[r] % 12 : int(r % 12);
    gfx_fill_rect(c, colour, s.run_names + 2 * cw, y + th / 4, W - 2 * cw, y + th - th / 4);
  }
  gfx_text_at(c, W / 2, y, 'C', 'T', g->title.c_str(), nullptr);
  y += th;

  // The plot area.
  const int left = s.label_column, right = W - 2 * cw;
  // Three text lines stay free below the plot for the axis numbers and the axis label.
  const int top = y + th / 2, bottom = H - 3 * th;
  // With no room for a plot the legend and title remain, and no axis range is recorded.
  if (right <= left || bottom <= top) return;
  gfx_fill_rect(c, PLOT_FILL, left, top, right, bottom);
  gfx_frame_rect(c, PLOT_FRAME, 1, left, top, right, bottom);
  const int divisions = std::max(1, g->divisions);
  const int32_t grid = engine_settings.palette[GRID_COLOUR];
  for (int d = 0; d <= divisions; ++d) {
    // The product is formed in 64 bits so that it cannot overflow. With left 60, right 460 and
    // four divisions the marks fall at 60, 160, 260, 360 and 460; the two outer ones get a number
    // but no grid line, as the frame is there.
    const int x = left + int((long long)(right - left) * d / divisions);
    if (d > 0 && d < divisions) gfx_line(c, grid, 1, x, top + 1, x, bottom - 1);
    const double value = g->axis_start + (double(g->axis_end) - g->axis_start) * d / divisions;
    gfx_text_at(c, x, bottom + 2, 'C', 'T', axis_text(value).c_str(), nullptr);
  }
  gfx_text_at(c, (left + right) / 2, bottom + 2 + th, 'C', 'T', g->axis_label.c_str(), nullptr);

  // Rows: the label right-aligned before the plot, each run's bars in its
  // slice of the band.
  const double row = gfx_cm_to_pixels(c, ROW_CM, 0) * (g->scale_v > 0 ? g->scale_v : 1);
  const double band = gfx_cm_to_pixels(c, BAR_CM, 0) * (g->scale_v > 0 ? g->scale_v : 1);
  const double gap = row - band;
  // Bars get thinner faster than their slices as runs are added, which leaves space between them.
  // One run fills the 0.8 cm band; three runs get 0.4 / 3, about 0.13 cm, in slices of about 0.27
  // cm. The floors of 0.1 cm and one pixel keep bars visible with many runs.
  const int thickness =
      std::max(1, int(gfx_cm_to_pixels(c, std::max(0.1, BAR_CM - 0.2 * (runs - 1)), 0) *
                      (g->scale_v > 0 ? g->scale_v : 1) / runs));
  for (size_t e = 0; e < g->rows.size(); ++e) {
    const int band_top = top + int(gap / 2 + e * row);
    // Rows run downwards, so once one starts below the plot the rest would too.
    if (band_top >= bottom) break;
    gfx_text_at(c, left - cw, band_top + int(band / 2), 'R', 'C', g->rows[e].label.c_str(), nullptr);
    for (size_t r = 0; r < g->rows[e].runs.size(); ++r) {
      const int slice_top = band_top + int(band * r / runs);
      const int colour = g->run_numbers.size() > r ? g->run_numbers[r] % 12 : int(r % 12);
      for (const gantt_period& p : g->rows[e].runs[r]) {
        // Maps 0 to 10000 onto the plot's width: a start of 2500 between 60 and 460 lands at 160.
        const int x1 = left + int((long long)(right - left) * p.start / GANTT_AXIS_UNITS);
        const int x2 = left + int((long long)(right - left) * p.end / GANTT_AXIS_UNITS);
        // Periods that shrink to no width are skipped, such as one lying wholly before the axis
        // start, where both ends are 0.
        if (x2 <= x1) continue;
        // Cut off just above the lower frame line, so a last row that fits only in part does not
        // cover it.
        gfx_fill_rect(c, colour, x1, slice_top, x2, std::min(bottom - 1, slice_top + thickness));
      }
    }
  }
  // Records where the plot's edges lie and which axis values they stand for, using the same left
  // and right as the bars.
  set_output_axis_range(record, int16_t(left), int16_t(right), g->axis_start, g->axis_end, 0, false);
}

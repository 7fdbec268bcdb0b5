// Bar graph outputs: sizing, opening, drawing in both orientations, and
// live bars.
#include "engine/analysis/bar_graph_output.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/analysis/axis_scale.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/flexitune.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/printing.h"

namespace {

// Page limits of bars shown on screen, in centimetres.
constexpr double PAGE_LONG_CM = 22.86, PAGE_SHORT_CM = 16.51;
// One group takes 1.2 cm of the group axis, bar and gap together, whatever the number of runs. Ten
// groups therefore ask for 12 cm before labels and margins are added.
constexpr double BAR_CM = 0.8, GAP_CM = 0.4, VALUE_AXIS_CM = 15;
constexpr int FRAME_COLOUR = 13, PLOT_COLOUR = 12;

// Frees the data but not the record, whose tail holds the pointer. Clearing the pointer makes a
// second call harmless, since deleting null does nothing.
void destroy_bar_graph(output_record* record) {
  bar_graph_output* b = bar_graph_of(record);
  delete b->data;
  b->data = nullptr;
}

int prepare_bar_graph(output_record* record) { return open_bar_graph(record); }
void draw_full(output_record* record) { draw_bar_graph(record, 1); }

// An output without a context counts as a screen output unless its printing flag is set. The
// result lifts the page limits in bar_graph_size and lets open_bar_graph go on with bars that do
// not fit.
bool printing_or_exporting(const output_record* r) {
  const gfx_context* c = r->context;
  return r->printing || (c && (c->device_kind != GFX_SCREEN || c->echo));
}

// The context sizes are measured in: the output's, else one of the screen
// for the time of the measuring.
struct measuring_context {
  // The context stays null when no window context can be opened, so users must test it before
  // measuring.
  explicit measuring_context(output_record* r) : context(r->context) {
    if (!context) context = own = gfx_open_window(nullptr, nullptr, nullptr);
  }
  // Closes only a context opened here; one borrowed from the record stays open for its owner.
  ~measuring_context() {
    if (own) gfx_close(own);
  }
  gfx_context* context;
  gfx_context* own = nullptr;
};

// Text of the k-th division line, counted from the lower end. With a range of 0 to 50 and 5
// divisions, k = 2 stands for 20.
std::string value_label(const bar_graph_output* b, int k) {
  const double span = b->value_max - b->value_min;
  const int divisions = std::max(1, b->value_divisions);
  return format_number_text(b->value_min + k * span / divisions, 0, nullptr);
}

int widest_value_label(gfx_context* c, const bar_graph_output* b) {
  int widest = 0;
  for (int k = 0; k <= std::max(1, b->value_divisions); ++k)
    widest = std::max(widest, gfx_text_width(c, value_label(b, k).c_str()));
  return widest;
}

// Stops at the group count because the label after the last group names the category and belongs
// to no bar.
int widest_bar_label(gfx_context* c, const bar_graph_output* b) {
  int widest = 0;
  for (int g = 0; g < b->group_count && size_t(g) < b->data->labels.size(); ++g)
    widest = std::max(widest, gfx_text_width(c, b->data->labels[size_t(g)].c_str()));
  return widest;
}

// Both the count and the stored bars are needed: a count alone would open a mirrored panel with
// nothing to draw in it.
bool has_second_set(const bar_graph_output* b) { return b->second_group_count > 0 && !b->data->second_scaled.empty(); }

// The pieces of the layout along the two axes of one drawing.
struct bar_layout {
  // Pixel measures of the font in use, so they must be read after the font is selected.
  int lh, cw, ascent, descent;
  int pitch8, pitch4;  // 0.8 cm and 0.4 cm along the group axis
};

void set_font(gfx_context* c, const bar_graph_output* b, int font) {
  gfx_set_font(c, &b->fonts[font ? 1 : 0], nullptr, 0, -1, 0, nullptr);
}

// Bars of one set along the group axis from `start` over `length`, the
// value axis from `base` (the axis) growing by `direction` over `extent`.
void draw_bars(gfx_context* c, const bar_graph_output* b, const std::vector<int16_t>& scaled, int groups,
               bool horizontal, int start, int length, int base, int direction, int extent, double f,
               const bar_layout& l, bool skip_zero, int zero) {
  const int runs = std::max(1, b->run_count);
  // Horizontal bars round the room up and columns round it down. The label positions in
  // draw_bar_graph repeat these formulas, so a change here must be made there too.
  const int room = horizontal ? int(l.pitch8 * f + 0.999) : int(l.pitch8 * f);
  // The gap is what is left of the whole group step after the room, so rounding the room never
  // changes the step.
  const int gap = int((l.pitch8 + l.pitch4) * f) - room;
  const int pitch = room / runs;
  // Takes two pixels off for each boundary between runs before dividing. With pitch8 = 32, two
  // runs and f = 1, each run has 16 pixels and its bar fills 15. The floor of one pixel keeps
  // crowded bars visible.
  const int thickness = std::max(1, int((l.pitch8 - 2 * (runs - 1)) * f / runs));
  for (int g = 0; g < groups; ++g) {
    // Each start is computed from the group number rather than by adding a rounded step, so
    // rounding errors do not pile up towards the last group.
    const int group_start = start + g * length / std::max(1, groups) + gap / 2;
    for (int r = 0; r < runs; ++r) {
      // Bars are stored with groups outside and runs inside: with 3 runs, run 1 of group 2 is at
      // index 7. A vector shorter than that simply leaves the bar out.
      const size_t at = size_t(g) * size_t(runs) + size_t(r);
      if (at >= scaled.size()) continue;
      const int16_t v = scaled[at];
      if (v == BAR_MISSING || (skip_zero && v == 0)) continue;
      // Turns the stored height into pixels from the base: 2500 of 10000 over an extent of 400
      // gives 100.
      const int end = int(int64_t(v) * extent / BAR_FULL);
      // A bar spans from the zero position to its end, on either side. With zero at 100, an end at
      // 60 fills 60 to 100 and an end at 250 fills 100 to 250.
      const int lo = std::min(zero, end), hi = std::max(zero, end);
      if (hi == lo) continue;
      const int a = group_start + r * pitch;
      // With direction -1 the far end has the smaller coordinate, so the fill calls below put the
      // two ends in order again.
      const int from = base + direction * lo, to = base + direction * hi;
      if (horizontal)
        gfx_fill_rect_color(c, r, std::min(from, to), a, std::max(from, to), a + thickness, nullptr);
      else
        gfx_fill_rect_color(c, r, a, std::min(from, to), a + thickness, std::max(from, to), nullptr);
    }
  }
}

// The value labels and grid of a plot along its value axis.
void draw_value_axis(gfx_context* c, const bar_graph_output* b, const RECT& plot, bool horizontal, bool mirrored,
                     bool labels) {
  const int divisions = std::max(1, b->value_divisions);
  const int32_t grid = engine_settings.palette[19];
  // Starts at 1 and stops before the last division, as the outermost lines would fall on the
  // frame.
  for (int k = 1; k < divisions; ++k) {
    if (horizontal) {
      const int x = plot.left + k * (plot.right - plot.left) / divisions;
      gfx_line(c, grid, 1, x, plot.top, x, plot.bottom);
    } else {
      const int y = plot.top + k * (plot.bottom - plot.top) / divisions;
      gfx_line(c, grid, 1, plot.left, y, plot.right, y);
    }
  }
  if (!labels) return;
  for (int k = 0; k <= divisions; ++k) {
    const std::string text = value_label(b, k);
    if (horizontal) {
      // The step is measured from the edge where the lower end of the range lies: the right edge
      // in a mirrored plot, otherwise the left.
      const int step = k * (plot.right - plot.left) / divisions;
      const int x = mirrored ? plot.right - step : plot.left + step;
      gfx_text_at(c, x, plot.bottom + c->line_height, 'C', 'L', text.c_str(), nullptr);
    } else {
      // Screen y grows downwards, so labels are counted up from the bottom to put the lowest value
      // there.
      const int y = plot.bottom - k * (plot.bottom - plot.top) / divisions;
      gfx_text_at(c, plot.left - c->ave_width, y, 'R', 'C', text.c_str(), nullptr);
    }
  }
}

// The subtitle above a plot (none when null or empty), its field, frame and
// value axis.
void draw_plot_frame(gfx_context* c, const bar_graph_output* b, const RECT& plot, bool horizontal,
                     const char* subtitle, int descent, bool value_labels) {
  if (subtitle && *subtitle) gfx_text_at(c, plot.left, plot.top - descent, 'L', 'L', subtitle, nullptr);
  // The field is filled before the frame and grid are drawn, since a later fill would cover them.
  gfx_fill_rect(c, PLOT_COLOUR, plot.left, plot.top, plot.right, plot.bottom);
  gfx_frame_rect(c, FRAME_COLOUR, 1, plot.left, plot.top, plot.right, plot.bottom);
  draw_value_axis(c, b, plot, horizontal, false, value_labels);
}

// The zero position along the value axis, when the range holds 0 inside.
int zero_position(const bar_graph_output* b, int extent) {
  // The strict test also rules out an empty or crossed range, so the division below never has a
  // zero divisor. A result of 0 makes bars start at the edge of the plot.
  if (!(b->value_min < 0 && 0 < b->value_max)) return 0;
  // With a range of -50 to 150 over 400 pixels, zero lies 50/200 of the way, at pixel 100.
  return int(-b->value_min / (b->value_max - b->value_min) * extent);
}

}  // namespace

// Casts the tail without checking the record's kind, so pass only records made as bar graphs.
bar_graph_output* bar_graph_of(output_record* record) { return static_cast<bar_graph_output*>(output_tail(record)); }

output_record* new_bar_graph_output() {
  output_record* r = new_output_record(sizeof(bar_graph_output), OUTPUT_KIND_BAR_GRAPH);
  if (!r) return nullptr;
  bar_graph_output* b = bar_graph_of(r);
  // The data is a separate object made with new because its strings and vectors need their
  // constructors run; destroy_bar_graph holds the matching delete.
  b->data = new (std::nothrow) bar_graph_data;
  if (!b->data) {
    // Only the record exists at this point, so it is freed directly, without the destroy callback,
    // which is not set yet.
    free_output_record(r);
    return nullptr;
  }
  // The unset range is stored with its ends crossed, which is how bar_value_range recognises it
  // and how the live code knows to fall back to 0..0.
  b->value_min = BAR_RANGE_UNSET;
  b->value_max = -BAR_RANGE_UNSET;
  b->frequency_min = b->frequency_max = na_value();
  b->value_divisions = engine_settings.graph_div[0] > 0 ? engine_settings.graph_div[0] : 5;
  b->bins = 10;
  b->fonts[0] = engine_settings.fonts[12];
  b->fonts[1] = engine_settings.fonts[9];
  r->prepare = prepare_bar_graph;
  r->draw = draw_full;
  r->destroy = destroy_bar_graph;
  r->refresh = reload_live_bar_graph;
  return r;
}

void free_bar_graph(output_record* record) {
  if (!record) return;
  // The data goes first, because its pointer lies in the record that the next call frees.
  destroy_bar_graph(record);
  free_output_record(record);
}

// Adds the space for the bars to the fixed space for labels and margins, limits the sum, and
// derives from the result how far the bars must shrink. It returns 1 only if the natural size is
// within the final size on both axes. Without a context it returns 0 and leaves width, height and
// the factors untouched.
int bar_graph_size(output_record* record, int font, int* width, int* height) {
  bar_graph_output* b = bar_graph_of(record);
  measuring_context m(record);
  gfx_context* c = m.context;
  if (!c) return 0;
  set_font(c, b, font);
  const int lh = c->line_height, cw = c->ave_width;
  const int groups = std::max<int>(1, b->group_count);
  const bool hide_labels = b->hide_parts & BAR_HIDE_BAR_LABELS;
  double natural_w = 0, natural_h = 0, fixed_w = 0, fixed_h = 0, bars_w = 0, bars_h = 0;
  if (!b->horizontal) {
    const int vw = widest_value_label(c, b) + 2 * cw;
    const int margin = hide_labels ? cw : 2 * cw;
    bars_w = double(gfx_cm_to_pixels(c, BAR_CM, 1) + gfx_cm_to_pixels(c, GAP_CM, 1)) * groups;
    fixed_w = margin + vw;
    // Labels may be staggered over three rows, so the width must hold the fullest row. Ten groups
    // put labels 0, 3, 6 and 9 in the first row, which is 10 / 3 + 1 = 4 label widths.
    natural_w = std::max(bars_w + fixed_w, double(groups / 3 + 1) * widest_bar_label(c, b) + fixed_w);
    natural_h = bars_h = gfx_cm_to_pixels(c, VALUE_AXIS_CM, 0);
  } else {
    // A second set widens the value axis by half, to 22.5 cm, for both panels together.
    natural_w = bars_w = gfx_cm_to_pixels(c, VALUE_AXIS_CM, 1) * (has_second_set(b) ? 1.5 : 1.0);
    // Legend, titles and value labels take height that does not shrink with the bars, so they are
    // kept apart from bars_h.
    if (!(b->hide_parts & BAR_HIDE_LEGEND)) fixed_h += double(lh) * b->run_count;
    if (!(b->hide_parts & BAR_HIDE_TITLES)) fixed_h += 1.5 * lh;
    if (!(b->hide_parts & BAR_HIDE_VALUE_LABELS)) fixed_h += 1.5 * lh;
    bars_h = double(gfx_cm_to_pixels(c, BAR_CM, 0) + gfx_cm_to_pixels(c, GAP_CM, 0)) * groups;
    natural_h = bars_h + fixed_h;
  }
  int w = int(natural_w), h = int(natural_h);
  if (!printing_or_exporting(record)) {
    const double long_cm = PAGE_LONG_CM, short_cm = PAGE_SHORT_CM;
    // The page is turned with the bars: columns get the long side as width, horizontal bars get it
    // as height.
    w = std::min(w, gfx_cm_to_pixels(c, b->horizontal ? short_cm : long_cm, 1));
    h = std::min(h, gfx_cm_to_pixels(c, b->horizontal ? long_cm : short_cm, 0));
  }
  gfx_page_size(c, &w, &h);
  // Uses w and h as gfx_page_size leaves them, so the factors belong to the final size and not to
  // the wished one.
  const double room_w = w - fixed_w, room_h = h - fixed_h;
  // A factor below 1 means the bars are squeezed: 400 pixels of room for 1000 pixels of bars gives
  // 0.4. It becomes 0 when the fixed parts leave no room. draw_bar_graph changes to the smaller
  // font below 0.5.
  c->layout_scale_h = room_w > 0 && bars_w > 0 ? room_w / bars_w : 0;
  c->layout_scale_v = room_h > 0 && bars_h > 0 ? room_h / bars_h : 0;
  if (width) *width = w;
  if (height) *height = h;
  return natural_w <= w && natural_h <= h ? 1 : 0;
}

int open_bar_graph(output_record* record) {
  bar_graph_output* b = bar_graph_of(record);
  if (!b->horizontal && record->context && record->context->device_kind == GFX_PRINTER)
    prepare_printer_context(record->context, "L");
  // The second font is measured only if the first does not fit, and then overwrites w and h. A
  // forced, printed or exported graph that fits in neither font thus opens with the size for font
  // 1.
  int w = 0, h = 0;
  if (!bar_graph_size(record, 0, &w, &h) && !bar_graph_size(record, 1, &w, &h) && !b->force &&
      !printing_or_exporting(record))
    return 0;
  return open_graph_target(record, record->context, -1, -1, w, h);
}

void paint_bar_graph(output_record* record) { draw_bar_graph(record, 1); }

// Works out the same layout in both modes. Without `full` the texts, plot field, frame and grid
// are left as they are, while the legend strips, zero lines and bars are drawn again.
void draw_bar_graph(output_record* record, int full) {
  gfx_context* c = record->context;
  bar_graph_output* b = bar_graph_of(record);
  if (!c || !b->data) return;
  const bar_graph_data& d = *b->data;
  int natural_w = 0, natural_h = 0, font = 0;
  // Measuring again is needed for its side effect too: it sets the shrink factors on this context,
  // which the same condition then reads.
  if (!bar_graph_size(record, 0, &natural_w, &natural_h) || c->layout_scale_h < 0.5 || c->layout_scale_v < 0.5) {
    font = 1;
    bar_graph_size(record, 1, &natural_w, &natural_h);
  }
  set_font(c, b, font);
  // A fixed size set on the context takes precedence over the client area of the window.
  const int W = c->fixed_width > 0 ? c->fixed_width : record->client_width;
  const int H = c->fixed_height > 0 ? c->fixed_height : record->client_height;
  bar_layout l{c->line_height, c->ave_width, c->ascent, c->descent, 0, 0};
  const bool horizontal = b->horizontal != 0;
  // Groups run down the page for horizontal bars and across it for columns, so the centimetres are
  // converted along that axis.
  l.pitch8 = gfx_cm_to_pixels(c, BAR_CM, horizontal ? 0 : 1);
  l.pitch4 = gfx_cm_to_pixels(c, GAP_CM, horizontal ? 0 : 1);
  const int runs = std::max(1, b->run_count);
  const int groups = b->group_count;
  const bool hide_labels = b->hide_parts & BAR_HIDE_BAR_LABELS;
  const bool hide_values = b->hide_parts & BAR_HIDE_VALUE_LABELS;
  const bool hide_titles = b->hide_parts & BAR_HIDE_TITLES;

  // The run legend: names, then a strip of each run's colour.
  int y = 0;
  if (!(b->hide_parts & BAR_HIDE_LEGEND)) {
    int widest = 0;
    // Measured even when only the bars are drawn, since the widest name decides where the colour
    // strips begin.
    for (const std::string& name : d.run_names) widest = std::max(widest, gfx_text_width(c, name.c_str()));
    for (int r = 0; r < b->run_count; ++r) {
      if (full && size_t(r) < d.run_names.size()) gfx_text_at(c, 0, y, 'L', 'T', d.run_names[size_t(r)].c_str(), nullptr);
      gfx_fill_rect_color(c, r, widest + 2 * l.cw, y + (l.lh - l.ascent) / 2, W - 2 * l.cw,
                          y + (l.lh - l.ascent) / 2 + l.ascent, nullptr);
      // Advances whether or not the name was drawn; otherwise the plot would move between a full
      // drawing and a bars-only one.
      y += l.lh;
    }
  }
  if (!hide_titles) {
    if (full) gfx_text_at(c, W / 2, y, 'C', 'T', d.title.c_str(), nullptr);
    y += l.lh;
    // Only reserves the line; the subtitle itself is placed relative to the plot by
    // draw_plot_frame.
    if (!d.subtitle.empty()) y += l.lh;
  }
  const int top = y + l.lh / 2;

  if (!horizontal) {
    // Four lines leave space for up to three staggered label rows, the lowest of which is placed
    // three lines below the plot.
    const int bottom = H - (hide_labels ? l.lh / 2 : 4 * l.lh);
    const int e = widest_value_label(c, b) + 2 * l.cw;
    RECT plot{e, top, W - (hide_labels ? l.cw : 2 * l.cw), bottom};
    if (plot.right <= plot.left || plot.bottom <= plot.top) return;
    if (full) draw_plot_frame(c, b, plot, false, hide_titles ? nullptr : d.subtitle.c_str(), l.descent, !hide_values);
    const int length = plot.right - plot.left, extent = plot.bottom - plot.top;
    // Stretch of the natural group size to the real plot: with pitches of 30 and 15 pixels, ten
    // groups want 450, so a plot 900 pixels long gives f = 2.
    const double f = groups > 0 ? double(length) / (double(l.pitch8 + l.pitch4) * groups) : 1;
    const int zero = zero_position(b, extent);
    if (zero > 0)
      gfx_line(c, engine_settings.palette[19], 1, plot.left, plot.bottom - zero, plot.right, plot.bottom - zero);
    draw_bars(c, b, d.scaled, groups, false, plot.left, length, plot.bottom, -1, extent, f, l, false, zero);
    if (full && !hide_labels) {
      const int room = int(l.pitch8 * f), gap = int((l.pitch8 + l.pitch4) * f) - room;
      // Labels alternate over as many rows as they need not to overlap,
      // three at most: labels that fit their group stay on one line.
      const int pitch = length / std::max(1, groups), needed = widest_bar_label(c, b) + l.cw;
      // With 50 pixels per group and 80 needed, neighbours would collide on one row but labels two
      // groups apart have 100, so two rows are used.
      const int rows = needed <= pitch ? 1 : needed <= 2 * pitch ? 2 : 3;
      for (int g = 0; g < groups && size_t(g) < d.labels.size(); ++g) {
        // The two halves of the gap cancel out, which leaves the middle of the group's room and
        // gap.
        const int x = plot.left + g * length / std::max(1, groups) + gap / 2 + (room + gap) / 2 - gap / 2;
        gfx_text_at(c, x, plot.bottom + l.lh * (1 + g % rows), 'C', 'L', d.labels[size_t(g)].c_str(), nullptr);
      }
    }
    return;
  }

  // Horizontal bars, with a mirrored second panel for a second set.
  const bool second = has_second_set(b);
  const int bottom = H - (hide_values ? l.lh / 2 : 3 * l.lh / 2);
  const int lw = hide_labels ? 0 : widest_bar_label(c, b);
  // With two panels the labels stand in a middle column. For W = 600, lw = 90 and cw = 10, the
  // right plot starts at 350 and the left one ends at 250, leaving 100 pixels centred on 300.
  const int x0 = second ? (lw + W + l.cw) / 2 : lw + 2 * l.cw;
  RECT plot{x0, top, W - (hide_labels ? l.cw : 2 * l.cw), bottom};
  if (plot.right <= plot.left || plot.bottom <= plot.top) return;
  if (full) draw_plot_frame(c, b, plot, true, hide_titles ? nullptr : d.subtitle.c_str(), l.descent, !hide_values);
  const int length = plot.bottom - plot.top, extent = plot.right - plot.left;
  const double f = groups > 0 ? double(length) / (double(l.pitch8 + l.pitch4) * groups) : 1;
  // With two panels the bars grow outwards from the inner edges, so no zero line is placed inside
  // them.
  const int zero = second ? 0 : zero_position(b, extent);
  if (zero > 0) gfx_line(c, engine_settings.palette[19], 1, plot.left + zero, plot.top, plot.left + zero, plot.bottom);
  draw_bars(c, b, d.scaled, groups, true, plot.top, length, plot.left, 1, extent, f, l, second, zero);
  if (full && !hide_labels) {
    // Rounded up as draw_bars does for horizontal bars, so that the label stays centred on its
    // group.
    const int room = int(l.pitch8 * f + 0.999), gap = int((l.pitch8 + l.pitch4) * f) - room;
    for (int g = 0; g < groups && size_t(g) < d.labels.size(); ++g) {
      const int yc = plot.top + g * length / std::max(1, groups) + gap / 2 + room / 2;
      if (second)
        gfx_text_at(c, W / 2, yc, 'C', 'C', d.labels[size_t(g)].c_str(), nullptr);
      else
        gfx_text_at(c, x0 - l.cw, yc, 'R', 'C', d.labels[size_t(g)].c_str(), nullptr);
    }
  }
  if (!second) return;
  RECT left_plot{hide_labels ? l.cw : 2 * l.cw, top, x0 - l.cw - lw, bottom};
  if (left_plot.right <= left_plot.left) return;
  if (full) {
    if (!hide_titles && !d.second_subtitle.empty())
      gfx_text_at(c, left_plot.right, left_plot.top - l.descent, 'R', 'L', d.second_subtitle.c_str(), nullptr);
    // Drawn here and not through draw_plot_frame, because this panel needs a mirrored axis and a
    // subtitle aligned to its right edge.
    gfx_fill_rect(c, PLOT_COLOUR, left_plot.left, left_plot.top, left_plot.right, left_plot.bottom);
    gfx_frame_rect(c, FRAME_COLOUR, 1, left_plot.left, left_plot.top, left_plot.right, left_plot.bottom);
    draw_value_axis(c, b, left_plot, true, true, !hide_values);
  }
  // The base is the right edge and the direction -1, so these bars grow leftwards, away from the
  // labels.
  draw_bars(c, b, d.second_scaled, std::min<int>(groups, b->second_group_count), true, left_plot.top, length,
            left_plot.right, -1, left_plot.right - left_plot.left, f, l, true, 0);
  (void)runs;
}

int update_live_bar_graph(output_record* record, int rebuild) {
  bar_graph_output* b = bar_graph_of(record);
  if (rebuild || !b->data) return 1;
  bar_graph_data& d = *b->data;
  if (d.live_slots.empty() && d.second_live_slots.empty()) return 1;
  // The simulation's values are there only while a run holds them: a redraw
  // asked after the run (or between Flexitune re-runs) keeps the bars its
  // last update left.
  if (run_phase < 4 || !sim_values) return 1;
  // The first pass reads the values in the present range. If they call for another range, it is
  // moved and the second pass reads them again; that pass draws without testing the range once
  // more.
  for (int pass = 0; pass < 2; ++pass) {
    double min = b->value_min, max = b->value_max;
    if (max < min) min = max = 0;
    double new_min = min, new_max = max;
    auto live = [&](std::vector<int16_t>& scaled, const std::vector<int32_t>& slots) {
      for (size_t i = 0; i < slots.size() && i < scaled.size(); ++i) {
        // Slots are stored one higher than their index so that 0 can mark a bar that is not live,
        // whose height is then kept.
        if (!slots[i]) continue;
        const int32_t slot = slots[i] - 1;
        const float v = sim_values && slot >= 0 && slot < sim_slot_count ? sim_values[slot] : na_value();
        if (is_na(v) || std::isnan(v)) {
          scaled[i] = 0;
        } else if (v < min) {
          scaled[i] = 0;
          new_min = std::min(new_min, double(v));
        } else if (v > max) {
          // The bar is cut off at the top for now, and the true value is remembered for choosing
          // the new range.
          scaled[i] = BAR_FULL;
          new_max = std::max(new_max, double(v));
        } else {
          // With a range of 0 to 50 a value of 20 is stored as 4000. The divisor 1 covers an empty
          // range, where min equals max.
          scaled[i] = int16_t(BAR_FULL * (v - min) / (max - min > 0 ? max - min : 1));
        }
      }
    };
    live(d.scaled, d.live_slots);
    live(d.second_scaled, d.second_live_slots);
    const bool lowered = new_min < min, raised = new_max > max && b->autoscale;
    if (pass == 1 || (!lowered && !raised)) {
      // If the lock is not obtained the drawing is skipped, but the new heights are already stored
      // and appear at the next draw.
      if (lock_output(record, 50, false)) {
        if (record->window && record->context) draw_bar_graph(record, 0);
        unlock_output(record);
      }
      return 1;
    }
    // The range moves: round it anew and carry every stored bar over from
    // the value it stood for, then compute the live bars in the new range.
    double lower = new_min, upper = std::max(new_max, max);
    nice_axis_range(lower, upper, &lower, &upper);
    // Bars that are not live have only their stored height, so they must be converted with the old
    // limits still held in min and max. The live ones are computed afresh in the second pass.
    rescale_stored_bars(d.scaled.data(), d.scaled.size(), min, max, lower, upper);
    rescale_stored_bars(d.second_scaled.data(), d.second_scaled.size(), min, max, lower, upper);
    // Must be stored before the second pass, which takes its limits from here.
    b->value_min = lower;
    b->value_max = upper;
    // The second pass draws only the bars, so the whole window is marked for repainting to renew
    // the value labels.
    if (record->window) InvalidateRect(record->window, nullptr, TRUE);
  }
  return 1;
}

// Unlike the live update this keeps the range as it is and cuts values off at its ends.
void reload_live_bar_graph(output_record* record) {
  bar_graph_output* b = bar_graph_of(record);
  if (!b || !b->data) return;
  bar_graph_data& d = *b->data;
  if (flexitune_state != 0 && !d.live_slots.empty()) {
    // Bars are stored with runs inside, so dividing a bar's index by the run count gives its
    // group.
    const int stride = std::max(1, int(b->run_count));
    double min = b->value_min, max = b->value_max;
    if (max < min) min = max = 0;
    for (size_t i = 0; i < d.live_slots.size() && i < d.scaled.size(); ++i) {
      if (!d.live_slots[i]) continue;
      const float* times = nullptr;
      const float* values = nullptr;
      const int n = flexitune_series_pointers(d.live_slots[i] - 1, &times, &values);
      float v = na_value();
      if (n == 1 && values) {
        v = values[0];
      } else if (n > 1 && times && values) {
        // The value at the group's time: back from the last point while the
        // point lies beyond that time by more than half a step.
        const size_t group = i / size_t(stride);
        // A group without a time of its own uses the first stored time, or the last point of the
        // series if no times are stored.
        const float t = group < d.times.size() ? d.times[group] : d.times.empty() ? times[n - 1] : d.times[0];
        // Half of the average step; n is at least 2 here, so the divisor is not zero.
        const double half = (times[n - 1] - times[0]) / (n - 1) / 2;
        int k = n - 1;
        while (k > 0 && times[k] - half > t) --k;
        // For times 0, 1, 2, 3 and t = 1.4, half is 0.5: point 3 (2.5) and point 2 (1.5) lie
        // beyond t, point 1 (0.5) does not, so its value is taken.
        v = values[k];
      }
      d.scaled[i] = is_na(v) || std::isnan(v) || v < min ? int16_t(0)
                    : v > max                            ? int16_t(BAR_FULL)
                                                         : int16_t(BAR_FULL * (v - min) / (max - min > 0 ? max - min : 1));
    }
  }
  if (record->window) InvalidateRect(record->window, nullptr, TRUE);
}

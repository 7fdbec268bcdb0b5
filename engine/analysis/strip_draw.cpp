// Drawing strip and sensitivity outputs: a legend of the runs, the strips
// one below the other with their labels and grid, the shared time axis,
// and the constants per run in two columns.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/strip_output.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"

namespace {

// Paints a strip output from top to bottom with one running y, which the legend, strips, time axis
// and constants each move down. draw_with builds a strip_painter for one pass; draw first fits the
// fonts, which also sets the scales and text metrics that the rest reads. Series arrive in plot
// units of 0 to 10000 and are packed into rows for the gfx drawers. The sensitivity flag selects
// the other font fit and adds bands, simulation lines and the mean. Hot spots and the x axis range
// are recorded only while the record's layout is not yet recorded.
constexpr int PALETTE_PLOT_BACKGROUND = 12;
constexpr int PALETTE_PLOT_FRAME = 13;
constexpr int PALETTE_GRID = 14;
constexpr size_t RUN_NAME_SHOWN = 50;

// Rows of plot units packed two to a word, as the series drawers read them.
struct packed_rows {
  // Offsets count words, not values: three values take two words, the last half zero, so the next
  // row starts two further on.
  std::vector<uint32_t> words;
  int32_t add(const int16_t* values, int count) {
    const int32_t at = int32_t(words.size());
    words.resize(words.size() + size_t(count + 1) / 2, 0);
    if (count > 0) std::memcpy(words.data() + at, values, size_t(count) * sizeof(int16_t));
    return at;
  }
  // The result points into words, so take it after the last add; a later add may move the storage.
  gfx_rows rows() const { return gfx_rows{words.data(), words.size()}; }
};

// The smallest divisor k of `divisions` whose k steps of `span` are at
// least `need`; 1 when one step is.
int label_step(int divisions, int span, int need) {
  // Only divisors are tried, so that the labels land on both ends of the axis. With 12 divisions
  // over 120 pixels and a need of 35, steps of 2 and 3 give 20 and 30, and 4 gives 40 and is
  // taken. If none fits, only the two ends are labelled.
  if (divisions <= 0 || span / divisions >= need) return 1;
  for (int k = 2; k < divisions; ++k)
    if (divisions % k == 0 && k * span / divisions >= need) return k;
  return divisions;
}

// A run name longer than 50 characters: its last 50, of which the first
// five become the name's first and third characters and three full stops.
std::string shown_run_name(const std::string& name) {
  if (name.size() <= RUN_NAME_SHOWN) return name;
  std::string tail = name.substr(name.size() - RUN_NAME_SHOWN);
  // The result is 50 characters again: five in front and 45 from the tail. The length test above
  // makes name[2] valid.
  return std::string(1, name[0]) + name[2] + "..." + tail.substr(5);
}

struct strip_painter {
  output_record* record;
  strip_output* s;
  gfx_context* c;
  bool sensitivity;

  // The text is drawn on each pass, but its string and hot spot are added only before the layout
  // is recorded, so that repainting doesn't pile up duplicates. An item of 0 gets no hot spot.
  void hot_text(int x, int y, char h, char v, const std::string& text) {
    RECT cell{};
    gfx_text_at(c, x, y, h, v, text.c_str(), &cell);
    if (record->layout_recorded || text.empty()) return;
    if (uint32_t item = cblock_add_string(record->items, text.c_str(), 0))
      output_add_hot_spot(record, cell, item, s->font_index);
  }
  int width_of(const std::string& t) { return gfx_text_width(c, t.c_str()); }
  int widest(const std::vector<std::string>& texts) {
    int w = 0;
    for (const auto& t : texts) w = std::max(w, width_of(t));
    return w;
  }
  // With the first display flag set, runs are told apart by widths 1, 2, 3 and 4, and later runs
  // stay at 4.
  int pen_width(int run) const { return c->display_flags[0] ? std::min(run + 1, 4) : 1; }

  std::string x_label(int i) {
    // Prepared labels win over computed ones, and an index past their end gives an empty label.
    // Otherwise label i lies i steps from x_min: from 0 to 100 in 4 divisions, label 1 is 25.
    if (!s->x_labels.empty()) return size_t(i) < s->x_labels.size() ? s->x_labels[size_t(i)] : std::string();
    const double d = (s->x_max - s->x_min) / std::max<int>(1, s->x_divisions);
    const double v = s->x_min + i * d;
    if (sensitivity) {
      // From 999.99 up, sensitivity labels are rounded to whole numbers.
      if (v < 999.99) return format_number_text(v, 0, nullptr);
      char text[64];
      std::snprintf(text, sizeof text, "%4.0f", v);
      return text;
    }
    return format_number_to_step(v, d);
  }

  void draw() {
    int fw = 0, fh = 0;
    // The fit comes first because it selects the font and stores layout_scale_h; widths and line
    // heights measured before it could belong to another font.
    const double vertical = sensitivity
                                ? fit_sensitivity_fonts(c, s, s->strip_count(), s->run_count(), &fw, &fh, 0)
                                : fit_strip_fonts(c, s, s->strip_count(), s->constant_count(), s->run_count(), &fw,
                                                  &fh, 0);
    const int nominal = strip_height_cache ? strip_height_cache : gfx_cm_to_pixels(c, s->strip_height / 10.0, 0);
    // Only the plot height shrinks with the vertical scale here; the text lines around it keep the
    // height of the fitted font.
    const int h = int(nominal * vertical);
    const int w = int(gfx_cm_to_pixels(c, s->strip_width / 10.0, 1) * c->layout_scale_h);
    const int lh = c->line_height, ascent = c->ascent, descent = c->descent, cw = c->ave_width;
    const int R = s->run_count(), N = s->strip_count();
    int y = 0;
    if (N > 0) {
      const int yd = std::max<int>(1, s->y_divisions), xd = std::max<int>(1, s->x_divisions);
      // The labels are thinned by this step while the grid lines keep every division.
      const int ky = label_step(yd, h, lh);
      std::vector<std::vector<std::string>> y_labels(static_cast<size_t>(N));
      std::vector<std::string> all;
      for (int strip = 0; strip < N; ++strip)
        for (int j = 0; j <= yd; ++j) {
          const double lo = s->y_min[size_t(strip)], hi = s->y_max[size_t(strip)];
          // Labels run downwards, from the maximum at j = 0 to the minimum at j = yd, as pixel y
          // does.
          y_labels[size_t(strip)].emplace_back(format_number_text(hi - j * (hi - lo) / yd, 0, nullptr));
          all.push_back(y_labels[size_t(strip)].back());
        }
      const int zero = width_of("0");
      // All strips share the widest label's margin, so their plots line up over the one time axis.
      // Five zeros is the least width, which keeps the margin steady for short labels.
      const int left = std::max(5 * zero, widest(all)) + cw;
      std::vector<std::string> x_labels;
      for (int i = 0; i <= xd; ++i) x_labels.push_back(x_label(i));
      const int lx = std::max(5 * zero, widest(x_labels)) + cw;
      // Half a label's width stays free on the right, since the last time label is centred on the
      // plot's edge.
      const int right = w - lx / 2;
      const int P = std::max(1, right - left);
      const int kx = label_step(xd, P, lx);

      // The runs' legend.
      for (int r = 0; r < R; ++r) {
        // Text is placed on its baseline: y goes down by the ascent before drawing and by the
        // descent after it.
        y += ascent;
        const std::string name = s->run_names[size_t(r)];
        hot_text(0, y, 'L', 'B', name);
        const int x1 = width_of(name) + cw;
        if (x1 < w - 2) {
          const int marker_spacing = !sensitivity && c->display_flags[1] ? R : 0;
          if (s->points_mode && !sensitivity)
            gfx_marker_dotted_line(c, nullptr, r % 12, pen_width(r), 0, x1, y - ascent / 2, w - 2, y - ascent / 2);
          else
            gfx_legend_line(c, nullptr, r % 12, pen_width(r), x1, y - ascent / 2, w - 2, y - ascent / 2,
                            marker_spacing);
        }
        y += descent;
      }
      if (sensitivity && s->band_count > 0) {
        y += ascent;
        const int i_width = width_of("i"), box = 2 * width_of("W");
        int x = 0;
        for (int k = 0; k < s->band_count; ++k) {
          char label[16];
          // Percentages are held in tenths and rounded: 950 gives (950 + 5) / 10, shown as 95%.
          std::snprintf(label, sizeof label, "%d%%", (s->percents[k] + 5) / 10);
          gfx_text_at(c, x, y, 'L', 'B', label, nullptr);
          const int box_left = x + width_of(label) + i_width;
          gfx_fill_rect_color(c, k, box_left, y - ascent, box_left + box, y + descent, s->band_colours);
          x = box_left + i_width + box;
        }
        y += descent;
      }

      const int32_t grid = engine_settings.palette[PALETTE_GRID];
      // The order within a strip is the stacking order: background, simulations or bands, frame
      // and grid, then the mean and the runs. Drawing the simulations later would cover the grid.
      for (int strip = 0; strip < N; ++strip) {
        y += ascent;
        hot_text(0, y, 'L', 'B', s->strips[size_t(strip)]);
        if (s->show_comments && size_t(strip) < s->strip_comments.size() && !s->strip_comments[size_t(strip)].empty())
          gfx_text_at(c, width_of(s->strips[size_t(strip)]) + 2, y, 'L', 'B', s->strip_comments[size_t(strip)].c_str(),
                      nullptr);
        y += lh;
        const RECT plot{left, y, right, y + h};
        gfx_fill_rect(c, PALETTE_PLOT_BACKGROUND, left, y, right, y + h);
        // The record's y axis range is taken from the first strip alone.
        if (strip == 0)
          set_output_axis_range(record, int16_t(y), int16_t(y + h), s->y_min[0], s->y_max[0], 0, true);
        if (sensitivity) draw_simulations(strip, plot);
        gfx_frame_rect(c, PALETTE_PLOT_FRAME, 1, left, y, right, y + h);
        for (int j = 1; j < yd; ++j) gfx_line(c, grid, 0, left, y + j * h / yd, right, y + j * h / yd);
        // These lines are stored as ten-thousandths of the height from the top, with 0 for none:
        // 2500 in a plot 200 pixels high lies 50 pixels down.
        for (const auto* line : {&s->zero_line, &s->one_line})
          if (!line->empty() && (*line)[size_t(strip)])
            gfx_line(c, grid, 0, left, y + (*line)[size_t(strip)] * h / 10000, right,
                     y + (*line)[size_t(strip)] * h / 10000);
        if (s->time_mark) gfx_line(c, grid, 0, left + s->time_mark * P / 10000, y, left + s->time_mark * P / 10000, y + h);
        // Half the ascent is added to the baseline to centre the label on its grid line.
        for (int j = 0; j <= yd; j += ky)
          gfx_text_at(c, left - cw, y + j * h / yd + ascent / 2, 'R', 'B', y_labels[size_t(strip)][size_t(j)].c_str(),
                      nullptr);
        for (int i = 1; i < xd; ++i) gfx_line(c, grid, 0, left + i * P / xd, y, left + i * P / xd, y + h);
        if (sensitivity && s->show_mean && size_t(strip) < s->extra_rows.size() && s->extra_rows[size_t(strip)])
          draw_sensitivity_rows(strip, plot, -1);
        draw_runs(strip, plot);
        // y stood at the plot's top. With the caption lines above, a strip uses about two text
        // lines plus h, which the fit counts as 2 * n lines.
        y += descent + h;
      }
      // The time axis.
      y += ascent;
      for (int i = 0; i <= xd; i += kx) gfx_text_at(c, left + i * P / xd, y, 'C', 'B', x_labels[size_t(i)].c_str(), nullptr);
      y += lh;
      gfx_text_at(c, (left + right) / 2, y, 'C', 'B', s->axis_caption.c_str(), nullptr);
      y += descent;
      // Recorded once, because each recording adds the caption to the record's items again.
      if (!record->layout_recorded) {
        const uint32_t name = cblock_add_string(record->items, s->x_caption.c_str(), 0);
        set_output_axis_range(record, int16_t(left), int16_t(right), float(s->x_min), float(s->x_max), int32_t(name),
                              false);
      }
    }
    if (s->constant_count() > 0) draw_constants(y, vertical, w);
  }

  void draw_runs(int strip, const RECT& plot) {
    const int R = s->run_count();
    // Runs are drawn last to first, so the first run ends up on top.
    for (int r = R - 1; r >= 0; --r) {
      // Series lie strip by strip with one entry per run: strip 2, run 1 of 3 runs is entry 7.
      const size_t at = size_t(strip) * size_t(R) + size_t(r);
      if (at >= s->series.size()) continue;
      const bool extra = sensitivity && size_t(strip) < s->extra_rows.size() && s->extra_rows[size_t(strip)] > 0;
      // The base run is hidden only where the strip has sensitivity rows; otherwise the strip
      // could be left empty.
      if (sensitivity && r == 0 && s->hide_base && extra) continue;
      const strip_series& line = s->series[at];
      // The count is cut to the shorter of x and y, so that packing can't read past either.
      const int n = std::min<int>(line.points, int(std::min(line.x.size(), line.y.size())));
      if (n <= 0) continue;
      packed_rows rows;
      gfx_series_desc desc{};
      desc.count = n;
      desc.x_row = rows.add(line.x.data(), n);
      desc.y_row = rows.add(line.y.data(), n);
      if (s->points_mode && !sensitivity) {
        gfx_marker(c, rows.rows(), nullptr, r % 12, pen_width(r), 0, plot, desc);
        continue;
      }
      gfx_series series;
      series.context = c;
      series.rows = rows.rows();
      series.series = r % 12;
      series.pen_width = pen_width(r);
      series.plot = plot;
      // The series only points at desc and at the words of rows, so both must live until
      // gfx_series_line has returned.
      series.desc = &desc;
      series.gap = s->gap;
      series.clip = sensitivity && r == 0;
      series.marker_spacing = !sensitivity && c->display_flags[1] ? s->run_count() : 0;
      gfx_series_line(series);
    }
  }

  // The rows of the sensitivity run: bands (rows 2 and up in pairs), the
  // simulation lines, or with `which` -1 the mean.
  void draw_sensitivity_rows(int strip, const RECT& plot, int which) {
    // One x row serves all y rows, which lie end to end: 24 y values over 8 points are 3 rows. No
    // points means an early return, which also keeps the division below valid.
    const std::vector<int16_t>& xs = s->sens_x[size_t(strip)];
    const std::vector<int16_t>& ys = s->sens_y[size_t(strip)];
    const int K = int(xs.size());
    if (K <= 0) return;
    const int rows_total = int(ys.size()) / K;
    packed_rows rows;
    gfx_series_desc desc{};
    desc.count = K;
    desc.x_row = rows.add(xs.data(), K);
    // This offset must be taken before the y rows are added, as it names the first of them. With
    // an odd K each row ends in a padding half word.
    desc.y_row = int32_t(rows.words.size());
    for (int r = 0; r < rows_total; ++r) rows.add(ys.data() + size_t(r) * size_t(K), K);
    if (which == -1)
      gfx_series_lines_xy(c, rows.rows(), plot, desc, -1, s->mean_colour);
    else if (s->band_count > 0)
      gfx_fill_stacked_areas(c, rows.rows(), plot, desc, s->band_count, s->band_colours);
    else
      gfx_series_lines_xy(c, rows.rows(), plot, desc, s->extra_rows[size_t(strip)], s->simulation_colour);
  }

  void draw_simulations(int strip, const RECT& plot) {
    if (size_t(strip) < s->extra_rows.size() && s->extra_rows[size_t(strip)] > 0) draw_sensitivity_rows(strip, plot, 0);
  }

  void draw_constants(int y, double vertical, int w) {
    const int lh = c->line_height, cw = c->ave_width, R = s->run_count();
    const double scale = vertical > 0 ? vertical : 1;
    // y is already in scaled pixels, so it is divided here for at() to multiply it back. At scale
    // 0.8 with y 400, line height 16 and ascent 12, line is 532 and the text lands at 425. The
    // spacing of the list thus shrinks with the strips, though its font does not.
    double line = (y + lh) / scale + c->ascent;
    auto at = [&](double unscaled) { return int(unscaled * scale); };
    for (int k = 0; k < s->constant_count(); ++k) {
      hot_text(0, at(line), 'L', 'B', s->constants[size_t(k)]);
      if (s->show_comments && size_t(k) < s->constant_comments.size() && !s->constant_comments[size_t(k)].empty())
        gfx_text_at(c, width_of(s->constants[size_t(k)]) + 2, at(line), 'L', 'B',
                    s->constant_comments[size_t(k)].c_str(), nullptr);
      line += lh + 4;
      for (int r = 0; r < R; ++r) {
        // Values lie constant by constant, with one per run.
        const float value = s->constant_values[size_t(k) * size_t(R) + size_t(r)];
        const std::string text = shown_run_name(s->run_names[size_t(r)]) + ": " +
                                 (is_na(value) ? std::string(":NA:") : format_number_text(value, 0, nullptr));
        const int x = r % 2 == 0 ? cw : w / 2 + cw;
        gfx_text_at(c, x, at(line), 'L', 'B', text.c_str(), nullptr);
        // Even runs go left and odd ones right; the line advances after a right entry or the last
        // run, so three runs take two lines.
        if (r % 2 == 1 || r == R - 1) line += lh + 4;
      }
    }
  }
};

void draw_with(output_record* record, bool sensitivity) {
  strip_output* s = strip_of(record);
  if (!s || !record->context) return;
  strip_painter painter{record, s, record->context, sensitivity};
  painter.draw();
}

}  // namespace

void draw_strip_output(output_record* record) { draw_with(record, false); }
void draw_sensitivity_output(output_record* record) { draw_with(record, true); }

// Drawing a graph output: the layout is made anew at every drawing from the
// size and the fonts' metrics (title on top, legend at the bottom, labels
// left of and under the plot); a partial drawing adds only the series.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/analysis/graph_output.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"

namespace {

constexpr int PALETTE_PLOT_BACKGROUND = 12;
constexpr int PALETTE_PLOT_FRAME = 13;
constexpr int PALETTE_GRID = 14;

// The state of one drawing. `full` tells a complete drawing from one that adds only the series. W
// and H get their final values after construction, once draw_graph has settled the page size.
struct graph_painter {
  output_record* record;
  graph_output* g;
  gfx_context* c;
  bool full;
  int W = 0, H = 0;

  void font(int which) { gfx_set_font(c, &g->fonts[which], nullptr, 0, -1, 0, nullptr); }
  // Line height and character width follow the font set last, so a value needed after another
  // font() call has to be saved first.
  int lh() const { return c->line_height; }
  int cw() const { return c->ave_width; }

  // A text the user can pick: registered once, while the layout is new.
  void hot_text(int x, int y, char h, char v, const std::string& text, int font_number) {
    RECT cell{};
    gfx_text_at(c, x, y, h, v, text.c_str(), &cell);
    // The text is drawn every time, but its spot is registered only once, so that repainting does
    // not pile up duplicates.
    if (record->layout_recorded || text.empty()) return;
    uint32_t item = cblock_add_string(record->items, text.c_str(), 0);
    if (item) output_add_hot_spot(record, cell, item, font_number);
  }

  // The rows handed to the drawers point into this storage, so pack_rows must not run again while
  // they are in use.
  std::vector<uint32_t> words;
  std::vector<gfx_series_desc> descs;
  // The polylines as rows of an item block for the series drawers.
  void pack_rows() {
    words.clear();
    descs.assign(g->polylines.size(), gfx_series_desc{});
    for (size_t s = 0; s < g->polylines.size(); ++s) {
      const series_polyline& p = g->polylines[s];
      const int n = std::clamp<int>(p.points, 0, int(std::min(p.x.size(), p.y.size())));
      // Two 16-bit values share a word, with odd counts rounded up. 5 points take 3 words, so the
      // first series has x at word 0 and y at word 3, and the next series starts at word 6.
      const size_t row_words = size_t(n + 1) / 2;
      gfx_series_desc& d = descs[s];
      d.count = n;
      d.x_row = int32_t(words.size());
      d.y_row = int32_t(words.size() + row_words);
      // A series with no points yet (a live graph before its first saved
      // step) has no rows to copy; its vectors may hold no storage at all.
      if (n == 0) continue;
      // The rows are noted as word offsets, not pointers, because this resize can move the buffer.
      words.resize(words.size() + 2 * row_words, 0);
      std::memcpy(words.data() + d.x_row, p.x.data(), size_t(n) * sizeof(int16_t));
      std::memcpy(words.data() + d.y_row, p.y.data(), size_t(n) * sizeof(int16_t));
    }
  }

  // A band's rows packed for the band drawers: x, then its y rows.
  std::vector<uint32_t> band_words;
  // Overwrites band_words, so the returned description holds only until the next band is packed.
  // With 5 points and 4 y rows each row takes 3 words: 15 in all, with the y rows at 3, 6, 9 and
  // 12.
  gfx_series_desc pack_band(const confidence_band& band) {
    gfx_series_desc d{};
    const int n = band.points;
    const size_t row_words = size_t(n + 1) / 2;
    band_words.assign(row_words * size_t(1 + band.rows()), 0);
    d.count = n;
    d.x_row = 0;
    d.y_row = int32_t(row_words);
    if (n <= 0) return d;
    std::memcpy(band_words.data(), band.x.data(), size_t(n) * sizeof(int16_t));
    // The source rows lie n values apart, as scale_band leaves them. A row that is not wholly
    // present in band.y is not copied and stays zero.
    for (int r = 0; r < band.rows() && size_t(r + 1) * size_t(n) <= band.y.size(); ++r)
      std::memcpy(band_words.data() + row_words * size_t(1 + r), band.y.data() + size_t(r) * size_t(n),
                  size_t(n) * sizeof(int16_t));
    return d;
  }

  // The bands behind the series, last series first.
  void draw_bands(const RECT& plot) {
    // Counting down paints the bands of lower-numbered series over the others.
    for (int s = std::min<int>(g->series_count, int(g->bands.size())) - 1; s >= 0; --s) {
      const confidence_band* band = band_of(g, s);
      if (!band || band->points <= 0) continue;
      const gfx_series_desc d = pack_band(*band);
      const gfx_rows rows{band_words.data(), band_words.size()};
      if (!band->levels.empty())
        gfx_fill_stacked_areas(c, rows, plot, d, int(band->levels.size()), band->level_colours.data());
      else if (band->lines > 0)
        gfx_series_lines_xy(c, rows, plot, d, band->lines, band->line_colour);
    }
  }

  // A band's series shows as the simulations' mean when the band asks for
  // an outline, and not at all otherwise.
  void draw_band_outline(const confidence_band& band, const RECT& plot) {
    if (!band.outline || band.points <= 0) return;
    const gfx_series_desc d = pack_band(band);
    // The mean is asked for with a negative line argument that carries the pen width, where
    // draw_bands passes the count of simulation lines.
    gfx_series_lines_xy(c, gfx_rows{band_words.data(), band_words.size()}, plot, d, -std::max<int>(1, band.outline_width),
                        band.outline_colour);
  }

  // Pens from the definition win. Without them display_flags[0] gives widths by series number,
  // from 1 for series 0 up to 4 from series 3 on; with the flag off every line is 1 wide.
  int series_width(int s) const {
    if (!g->series_pens.empty() && size_t(s) < g->series_pens.size()) return g->series_pens[size_t(s)];
    return c->display_flags[0] ? std::min(s + 1, 4) : 1;
  }

  void draw_series(const RECT& plot) {
    pack_rows();
    const gfx_rows rows{words.data(), words.size()};
    const int32_t* colours = g->series_colours.empty() ? nullptr : g->series_colours.data();
    const int count = std::min<int>(g->series_count, int(descs.size()));
    for (int s = count - 1; s >= 0; --s) {
      const gfx_series_desc& d = descs[size_t(s)];
      // A series with a band does not draw its own polyline, even when the band has no outline.
      if (const confidence_band* band = band_of(g, s)) {
        draw_band_outline(*band, plot);
        continue;
      }
      // With markers at -1, a stacked_count of 2 fills series 0 and 1 and leaves the rest to be
      // drawn as lines, while 0 fills them all.
      const bool stacked_area = g->markers == -1 && g->graph_type == GRAPH_STACKED &&
                                (g->stacked_count == 0 || s < g->stacked_count);
      if (stacked_area) {
        gfx_series area;
        area.context = c;
        area.rows = rows;
        area.colours = colours;
        area.series = s;
        area.pen_width = std::min(s + 1, 4);
        area.plot = plot;
        area.desc = &d;
        area.previous = s > 0 ? &descs[size_t(s - 1)] : nullptr;
        area.gap = s > 0 ? -1 : -2;
        area.clip = true;
        gfx_series_line(area);
      } else if (g->markers > 0) {
        int shape = 0, size = c->display_flags[0] ? std::min(s + 1, 4) : 1;
        // Shape and size come in pairs, so series s needs entry 2 * s + 1 to exist. Without pairs
        // the pen serves as the size, and failing that the default above stays.
        if (size_t(2 * s + 1) < g->series_markers.size()) {
          shape = g->series_markers[size_t(2 * s)];
          size = g->series_markers[size_t(2 * s + 1)];
        } else if (size_t(s) < g->series_pens.size()) {
          size = g->series_pens[size_t(s)];
        }
        gfx_marker(c, rows, colours, s, size, shape, plot, d);
      } else {
        gfx_series line;
        line.context = c;
        line.rows = rows;
        line.colours = colours;
        line.series = s;
        line.pen_width = series_width(s);
        line.plot = plot;
        line.desc = &d;
        line.gap = g->gap_interval;
        line.clip = true;
        line.marker_spacing = c->display_flags[1] ? 1 : 0;
        gfx_series_line(line);
      }
    }
  }

  // Measures in the font set at the moment, so font() has to come first. An empty list gives 0.
  int widest(const std::vector<std::string>& texts) {
    int w = 0;
    for (const auto& t : texts) w = std::max(w, gfx_text_width(c, t.c_str()));
    return w;
  }
};

}  // namespace

// Tries the legend fonts in turn, then settles rows and columns. The context is left with the font
// measured last, so the caller sets the one it needs afterwards.
graph_legend_layout graph_legend_for(output_record* record, int top, int bottom, int width) {
  graph_legend_layout out;
  graph_output* g = graph_of(record);
  gfx_context* c = record ? record->context : nullptr;
  if (!g || !c) return out;
  const int shown = g->series_count - g->hidden_series;
  const int panels = int(g->panels.size());
  int widest = 0;
  bool fits = false;
  for (int f = shown > 6 ? 1 : 0; f <= 1 && !fits; ++f) {
    gfx_set_font(c, &g->fonts[f], nullptr, 0, -1, 0, nullptr);
    widest = 0;
    bool narrow = true;
    for (int s = 0; s < g->series_count && size_t(s) < g->series_labels.size(); ++s) {
      int w = gfx_text_width(c, g->series_labels[size_t(s)].c_str());
      widest = std::max(widest, w);
      if (w > width / 2) narrow = false;
    }
    // The legend, with one spare row, may take at most a third of the height: 5 series at line
    // height 16 need 3 * 6 * 16 = 288. In addition no label may be wider than half the page.
    if (3 * (shown + 1) * c->line_height <= bottom - top && narrow) {
      fits = true;
      out.font = f;
    }
  }
  if (!fits) {
    out.font = 2;
    gfx_set_font(c, &g->fonts[2], nullptr, 0, -1, 0, nullptr);
    widest = 0;
    if (panels == 1)
      for (int s = 0; s < g->series_count && size_t(s) < g->series_labels.size(); ++s)
        widest = std::max(widest, gfx_text_width(c, g->series_labels[size_t(s)].c_str()));
  }
  // Two columns need a single panel, no bands and labels narrower than a quarter of the page. 7
  // series then take 4 rows.
  if (panels == 1 && g->bands.empty() && widest < width / 4 && shown > 1) {
    out.columns = 2;
    out.rows = (shown + 1) / 2;
  } else {
    out.rows = shown;
  }
  return out;
}

// Works inward from the page edges: title, x labels and legend take their heights, the widths of
// the labels fix left and right, and what remains is the plot. A partial drawing goes through the
// same measuring, so that its series land on the plot drawn before.
void draw_graph(output_record* record, int full) {
  graph_output* g = graph_of(record);
  if (!g || !record->drawable || !record->context) return;
  graph_painter p{record, g, record->context, full != 0, 0, 0, {}, {}, {}};
  gfx_context* c = p.c;
  p.W = g->width ? g->width : record->client_width;
  p.H = g->height ? g->height : record->client_height;
  gfx_page_size(c, &p.W, &p.H);
  const int W = p.W, H = p.H;
  const int panels = std::max<int>(1, int(g->panels.size()));

  // 1. Title.
  p.font(GRAPH_FONT_TITLE);
  int top;
  if (!(g->hide_parts & GRAPH_HIDE_TITLE)) {
    if (p.full) p.hot_text(W / 2, p.lh(), 'C', 'C', g->graph_title, 3);
    top = 2 * p.lh();
  } else {
    top = p.lh() / 2;
  }
  // 2. Axes font: room for the x labels and the x-axis label.
  p.font(GRAPH_FONT_AXES);
  int bottom = H - p.lh();
  if (!(g->hide_parts & GRAPH_HIDE_X_LABEL)) bottom -= p.lh();
  // 3. Legend.
  graph_legend_layout legend;
  const bool with_legend = !(g->hide_parts & GRAPH_HIDE_LEGEND);
  if (with_legend) {
    legend = graph_legend_for(record, top, bottom, W);
    p.font(legend.font);
    bottom -= (legend.rows + 1) * p.lh();
  } else {
    bottom -= p.lh() / 2;
  }
  // 4. Axes font again.
  p.font(GRAPH_FONT_AXES);
  int panel_width = 0;
  if (panels > 1) {
    for (const auto& panel : g->panels) panel_width = std::max(panel_width, gfx_text_width(c, panel.label.c_str()));
    panel_width += p.cw();
  }
  // Saved while the axes font is set, because everything up to the legend is laid out with these
  // two.
  const int lh = p.lh(), cw = p.cw();
  if (bottom > top) {
    // 5.1 X labels.
    const int n = std::max<int>(1, g->x_divisions);
    std::vector<std::string> x_labels;
    // Category graphs keep the category names in series_labels, behind the labels of the series
    // themselves.
    if (g->graph_type == GRAPH_CATEGORIES || g->graph_type == GRAPH_CATEGORY_POSITIONS) {
      for (size_t k = size_t(g->series_count); k < g->series_labels.size(); ++k) x_labels.push_back(g->series_labels[k]);
    } else if (!g->x_tick_labels.empty()) {
      x_labels = g->x_tick_labels;
    } else {
      const double step = (g->x_max - g->x_min) / n;
      for (int k = 0; k <= n; ++k) x_labels.emplace_back(format_number_to_step(g->x_min + k * step, step));
    }
    const int xw = p.widest(x_labels) + cw;
    // 5.2 Y label step.
    const int divisions = std::max<int>(1, g->y_divisions);
    int s = 1, spacing = lh;
    // The labels of all panels stand under each other at a division, so a step needs panels + 1
    // lines. With one panel, 4 divisions, height 150 and line height 20, a step of 30 is below the
    // 40 needed, while every second division gives 60, so s becomes 2.
    if (g->y_tick_labels.empty() && divisions > 1 && (bottom - top) / (divisions + 1) < (panels + 1) * lh) {
      s = 0;
      for (int d = 2; d < divisions && !s; ++d)
        if (divisions % d == 0 && d * (bottom - top) / (divisions + 1) >= (panels + 1) * lh) s = d;
      if (!s) {
        // No divisor gives enough room, so only the top and bottom values stay, and the spacing is
        // fitted to the height, with half a line as the least. Three panels, height 150 and line
        // height 20 give 50 * 150 / 80 = 93 and a spacing of 18.
        s = divisions;
        spacing = lh * std::max(50, 50 * (bottom - top) / ((panels + 1) * lh)) / 100;
      }
    }
    // 5.3 Y labels.
    std::vector<std::string> y_labels;
    if (!g->y_tick_labels.empty()) {
      y_labels = g->y_tick_labels;
    } else {
      // The order, panel by panel from the maximum down, has to match the drawing loop below,
      // which walks y_labels with a running index.
      for (const auto& panel : g->panels)
        for (int k = 0; k <= divisions; k += s)
          y_labels.emplace_back(
              format_number_text(panel.y_max - k * (panel.y_max - panel.y_min) / divisions, 0, nullptr));
    }
    const int yw = p.widest(y_labels);
    // 5.4 Edges.
    const int e = cw + yw + (panels == 1 ? lh : 0);
    const int left = cw + e + panel_width;
    // Labels on the division lines are centred there, so half of the last one sticks out past the
    // plot. Labels between the lines do not need that margin.
    int right = g->labels_between ? W : W - xw / 2;
    right -= cw;
    if (right > left) {
      const RECT plot{left, top, right, bottom};
      if (p.full) {
        gfx_fill_rect(c, PALETTE_PLOT_BACKGROUND, left, top, right, bottom);
        // Comes after the background and before the frame and grid, which the filled bands would
        // otherwise cover.
        p.draw_bands(plot);
        gfx_frame_rect(c, PALETTE_PLOT_FRAME, 2, left, top, right, bottom);
        const int32_t grid = engine_settings.palette[PALETTE_GRID];
        // Horizontal grid and y labels.
        if (!g->y_tick_labels.empty()) {
          for (size_t k = 0; k < g->y_tick_labels.size() && k < g->y_tick_positions.size(); ++k) {
            // Positions are ten-thousandths of the plot height, counted from the top: with top 50
            // and bottom 450, position 2500 is y 150.
            int y = top + g->y_tick_positions[k] * (bottom - top) / 10000;
            gfx_line(c, grid, 1, left, y, right, y);
            gfx_text_at(c, e, y - lh / 2, 'R', 'T', g->y_tick_labels[k].c_str(), nullptr);
          }
        } else {
          for (int k = 1; k < divisions; ++k) {
            int y = top + k * (bottom - top) / divisions;
            gfx_line(c, grid, 1, left, y, right, y);
          }
          size_t label = 0;
          for (int pn = 0; pn < int(g->panels.size()); ++pn)
            for (int k = 0; k <= divisions; k += s, ++label) {
              // With two panels, a spacing of 20 and a plot from 100 to 500, the first labels sit
              // at 100 and 120 and the last at 460 and 480, so the stack ends at the bottom edge.
              int y = top + (bottom - top - panels * spacing) * k / divisions + pn * spacing;
              if (panels == 1) y = top + (bottom - top) * k / divisions - lh / 2;
              gfx_text_at(c, e, y, 'R', 'T', y_labels[label].c_str(), nullptr);
              if (panels > 1) gfx_text_at(c, e + cw, y, 'L', 'T', g->panels[size_t(pn)].label.c_str(), nullptr);
            }
        }
        // Marker lines.
        if (g->zero_line) {
          int y = top + g->zero_line * (bottom - top) / 10000;
          gfx_line(c, grid, 1, left, y, right, y);
        }
        if (g->one_line) {
          int y = top + g->one_line * (bottom - top) / 10000;
          gfx_line(c, grid, 1, left, y, right, y);
        }
        if (g->time_line) {
          int x = left + (right - left) * g->time_line / 10000;
          gfx_line(c, grid, 1, x, top, x, bottom);
        }
        // Vertical grid.
        if (!g->x_tick_positions.empty()) {
          for (int k = 0; k < n && size_t(k) < g->x_tick_positions.size(); ++k) {
            int x = left + g->x_tick_positions[size_t(k)] * (right - left) / 10000;
            gfx_line(c, grid, 1, x, top, x, bottom);
            if (size_t(k) < x_labels.size()) gfx_text_at(c, x, bottom + c->descent, 'C', 'T', x_labels[size_t(k)].c_str(), nullptr);
          }
        } else {
          for (int k = 1; k < n; ++k) {
            int x = left + k * (right - left) / n;
            gfx_line(c, grid, 1, x, top, x, bottom);
          }
        }
      }
      if (!g->panels.empty())
        set_output_axis_range(record, int16_t(top), int16_t(bottom), float(g->panels[0].y_min),
                              float(g->panels[0].y_max), 0, true);
      p.draw_series(plot);
      p.font(GRAPH_FONT_AXES);
      if (p.full) {
        // X labels, thinned until they do not overlap.
        if (g->x_tick_positions.empty()) {
          // Finds the smallest step at which the labels fit: 10 divisions over 400 units with xw
          // at 90 give t = 3, which shows labels 0, 3, 6 and 9.
          int t = 1;
          while (t < n && t * (right - left) < n * xw) ++t;
          // b shifts the labels by half a division. With n at 4 over 400 units, label 0 lies 50
          // from the left edge between the lines and at the edge itself otherwise. Between the
          // lines there is one label fewer.
          const int b = g->labels_between ? 1 : 0, last = g->labels_between ? n : n + 1;
          for (int k = 0; k < last && size_t(k) < x_labels.size(); k += t)
            gfx_text_at(c, left + ((2 * k + b) * (right - left) / n) / 2, bottom + c->descent, 'C', 'T',
                        x_labels[size_t(k)].c_str(), nullptr);
        }
        if (!(g->hide_parts & GRAPH_HIDE_X_LABEL))
          p.hot_text((left + right) / 2, bottom + c->descent + lh, 'C', 'T', g->x_label, 4);
      }
      if (g->graph_type != GRAPH_CATEGORIES)
        set_output_axis_range(record, int16_t(left), int16_t(right), float(g->x_min), float(g->x_max), 0, false);
    }
  }
  if (p.full) {
    // 6.1 The single panel's label, vertically.
    if (panels == 1 && !g->panels.empty() && !g->panels[0].label.empty()) {
      // A copy, so that the turn does not stick to the output's own font.
      font_desc vertical = g->fonts[with_legend ? legend.font : GRAPH_FONT_AXES];
      vertical.style |= FONT_TURN_90;
      gfx_set_font(c, &vertical, nullptr, 0, -1, 0, nullptr);
      // Turned a quarter left, the text's cell runs up from its origin: its
      // length upward, its height to the right.
      const int length = gfx_text_width(c, g->panels[0].label.c_str()), height = c->line_height;
      gfx_text_at(c, 2 * lh / 3 - height / 2, (top + bottom) / 2 + length / 2, 'L', 'T', g->panels[0].label.c_str(),
                  nullptr);
    }
    // 6.2 Legend.
    if (with_legend) {
      p.font(legend.font);
      const int llh = p.lh(), lcw = p.cw();
      int y = H - llh * legend.rows, x = 0, in_column = 0;
      const int32_t* colours = g->series_colours.empty() ? nullptr : g->series_colours.data();
      for (int s = 0; s < g->series_count && size_t(s) < g->series_labels.size(); ++s) {
        const bool has = s < int(g->polylines.size()) && g->polylines[size_t(s)].points > 0;
        if (g->hide_empty && !has) continue;
        const std::string& label = g->series_labels[size_t(s)];
        p.hot_text(x + 2 * lcw, y, 'L', 'C', label, legend.font);
        const int label_end = x + 2 * lcw + gfx_text_width(c, label.c_str());
        // The sample runs from the label to the end of its column: with W at 800, two columns and
        // lcw at 8, the samples end at 376 and 776. A label too long for that gets no sample.
        const int from = label_end + 3 * lcw, to = W / legend.columns - 3 * lcw + x;
        const confidence_band* band = band_of(g, s);
        if (band && to > from) {
          // Each level's percentage and a swatch of its colour, then the
          // mean's line.
          const int swatch = 2 * gfx_text_width(c, "W");
          int at = from;
          for (size_t k = 0; k < band->levels.size(); ++k) {
            char percent[16];
            // Tenths of a percent back to whole percent, rounded: 950 shows as 95% and 975 as 98%.
            std::snprintf(percent, sizeof percent, "%d%%", (band->levels[k] + 5) / 10);
            gfx_text_at(c, at, y, 'L', 'C', percent, nullptr);
            at += gfx_text_width(c, percent) + lcw / 2;
            gfx_fill_rect_color(c, int(k), at, y - llh / 2, at + swatch, y + llh / 2, band->level_colours.data());
            at += swatch + lcw;
          }
          if (band->levels.empty() && to > at) {
            // Simulation lines: a sample of their colour.
            const int32_t lines[1] = {band->line_colour};
            gfx_legend_line(c, lines, 0, 1, at, y, std::min(to, at + 6 * lcw), y, 0);
            at += 7 * lcw;
          }
          if (band->outline && to > at) {
            const int32_t outline[1] = {band->outline_colour};
            gfx_legend_line(c, outline, 0, std::max<int>(1, band->outline_width), at, y, std::min(to, at + 6 * lcw), y, 0);
          }
        } else if (to > from) {
          if (g->markers > 0)
            gfx_marker_dotted_line(c, colours, s, 1, 1, from, y, to, y);
          else
            gfx_legend_line(c, colours, s, p.series_width(s), from, y, to, y, c->display_flags[1] ? 1 : 0);
        }
        y += llh;
        // When a column is full, the next label starts at the top of the right half.
        if (++in_column == legend.rows) {
          in_column = 0;
          y = H - llh * legend.rows;
          x = W / 2;
        }
      }
    }
    // 6.3 Printed pages only: footer and stamp.
    if (record->printing || c->device_kind == GFX_PRINTER) {
      if (!g->footer.empty()) {
        gfx_set_font(c, &engine_settings.fonts[0], nullptr, 0, -1, 0, nullptr);
        gfx_text_at(c, 0, H, 'L', 'B', g->footer.c_str(), nullptr);
      }
      if (!g->stamp.empty()) {
        p.font(GRAPH_FONT_STAMP);
        // A wide stamp is set against the right edge, as it could run off the page when centred at
        // two thirds.
        if (gfx_text_width(c, g->stamp.c_str()) > W / 2)
          gfx_text_at(c, W, 2 * H / 3, 'R', 'C', g->stamp.c_str(), nullptr);
        else
          gfx_text_at(c, 2 * W / 3, 2 * H / 3, 'C', 'C', g->stamp.c_str(), nullptr);
      }
    }
  }
  // The next drawing takes its size from its context again.
  g->width = 0;
}

void paint_graph(output_record* record) { draw_graph(record, 1); }

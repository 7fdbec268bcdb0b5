// The Tree Diagram's measuring, fitting, preparing and drawing.
#include <algorithm>
#include <string>

#include "engine/analysis/tree_diagram_tool.h"
#include "engine/foundation/lang_file.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/output_record.h"
#include "engine/windows/output_window.h"
#include "engine/windows/printing.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Sizes a tree diagram to its window or page and paints it. Fitting measures each subtree from the
// leaves up in the current font, then sets horizontal and vertical scales that map this layout to
// the available area. Preparing fits once to choose the target's size, and drawing fits again for
// the area it really has before the painter walks the nodes. The sizes, font and scales are kept
// in the tree itself, so measuring must come before painting.
constexpr int MSG_DRAW_SMALL = 1755;
// Fitting stops at the first font that needs no more shrinking than this in either direction.
constexpr double GOOD_SCALE = 0.9;
// Below this scale in either direction, the user is asked before a screen diagram is opened.
constexpr double SMALLEST_ASKED_SCALE = 0.5;
constexpr double TICK_CM = 0.15;
// Bounds the recursion of measuring and painting, so an extremely deep tree cannot exhaust the
// stack.
constexpr int DEEPEST_DRAW = 4096;

// Borrows the record's context, or opens a temporary one when it has none. `own` is set only in
// the second case, so the destructor never closes the record's context.
struct measuring_context {
  explicit measuring_context(output_record* r) : context(r->context) {
    if (!context) context = own = gfx_open_window(nullptr, nullptr, nullptr);
  }
  ~measuring_context() {
    if (own) gfx_close(own);
  }
  gfx_context* context;
  gfx_context* own = nullptr;
};

void use_font(gfx_context* c, const tree_diagram* d, int font) {
  gfx_set_font(c, &d->fonts[font], nullptr, 0, -1, 0, nullptr);
}

// Sizes a subtree after its children: heights add up, while widths take the widest child plus a
// gap of six average characters for the connectors. With a line height of 12 a leaf is 20 high and
// a parent of three leaves 60. Index 0 means no child or no further sibling.
void measure_node(tree_diagram* d, gfx_context* c, int32_t k, int depth) {
  tree_layout_node& n = d->nodes[size_t(k)];
  const int ave = c->ave_width;
  n.label_width = n.label.empty() ? 0 : gfx_text_width(c, n.label.c_str()) + ave;
  if (!n.child || depth > DEEPEST_DRAW) {
    n.subtree_height = 5 * c->line_height / 3;
    n.subtree_width = n.label_width;
    return;
  }
  int32_t height = 0, widest = 0;
  for (int32_t ch = n.child; ch; ch = d->nodes[size_t(ch)].next) {
    measure_node(d, c, ch, depth + 1);
    height += d->nodes[size_t(ch)].subtree_height;
    widest = std::max(widest, d->nodes[size_t(ch)].subtree_width);
  }
  tree_layout_node& again = d->nodes[size_t(k)];  // the table does not move, but stay plain
  again.subtree_height = height;
  again.subtree_width = again.label_width + 6 * ave + widest;
}

void measure(tree_diagram* d, gfx_context* c) {
  tree_layout_node& root = d->nodes[size_t(d->root)];
  if (d->direction != TREE_BOTH) {
    measure_node(d, c, d->root, 0);
    return;
  }
  // In this direction the root is only a holder: its first child heads the causes half, the next
  // one the uses half.
  const int32_t causes = root.child, uses = causes ? d->nodes[size_t(causes)].next : 0;
  if (!causes || !uses) return;
  measure_node(d, c, causes, 1);
  measure_node(d, c, uses, 1);
  const tree_layout_node& a = d->nodes[size_t(causes)];
  const tree_layout_node& b = d->nodes[size_t(uses)];
  root.label_width = 0;
  root.subtree_height = std::max(a.subtree_height, b.subtree_height);
  // The halves share one drawn label, so its width is counted once: 200 and 180 with a label of 48
  // give 332.
  root.subtree_width = a.subtree_width + b.subtree_width - a.label_width;
}

bool printing_or_exporting(const gfx_context* c) { return c && (c->device_kind != GFX_SCREEN || c->echo); }

// The client area outputs get in the host window now; false without one.
bool host_client(int* width, int* height) {
  HWND host = output_host_window();
  RECT r{};
  // On failure the sizes are left untouched, so the caller's zeros remain and fitting falls back
  // to the page size.
  if (!host || !GetClientRect(host, &r) || r.right <= 0 || r.bottom <= 0) return false;
  *width = r.right;
  *height = r.bottom;
  return true;
}

// Works in unscaled layout units and converts to pixels only when drawing. Scaling moves positions
// apart or together but does not resize the text, which is why fitting tries other fonts.
struct painter {
  output_record* record;
  tree_diagram* d;
  gfx_context* c;
  int ave, lh, ascent;
  int X(double x) const { return int(x * d->scale_h + 0.5); }
  int Y(double y) const { return int(y * d->scale_v + 0.5); }

  void label(const tree_layout_node& n, double x, double y, char anchor) {
    if (n.label.empty()) return;
    RECT cell{};
    gfx_text_at(c, X(x), Y(y) + ascent / 2, anchor, ' ', n.label.c_str(), &cell);
    // Hot spots are added only until the layout is recorded; otherwise each repaint would add the
    // same names again.
    if (record->layout_recorded) return;
    const uint32_t item = cblock_add_string(record->items, n.label.c_str(), 0);
    if (item) output_add_hot_spot(record, cell, item, d->font);
  }
  void connector(const tree_layout_node& child, double x1, double y1, double x2, double y2) {
    gfx_line(c, child.colour, child.width_code, X(x1), Y(y1), X(x2), Y(y2));
    const int mx = (X(x1) + X(x2)) / 2, my = (Y(y1) + Y(y2)) / 2;
    if (child.hoisted) {
      // Converting from centimetres keeps the tick the same physical size on devices of different
      // resolution.
      const int tick = gfx_cm_to_pixels(c, TICK_CM, 0);
      gfx_line(c, child.colour, 1, mx, my - tick, mx, my + tick);
    }
    if (child.polarity) {
      const char mark[2] = {char(child.polarity), 0};
      gfx_text_at(c, mx, my, 'C', 'C', mark, nullptr);
    }
  }
  // Node `k` with its label's edge at x (its end on a causes side, its
  // start on a uses side) in the band from `top` of its subtree's height.
  void node(int32_t k, double x, double top, bool uses, bool draw_label, int depth) {
    const tree_layout_node& n = d->nodes[size_t(k)];
    const double y = top + n.subtree_height / 2.0;
    if (draw_label) label(n, x, y, uses ? 'L' : 'R');
    if (depth > DEEPEST_DRAW) return;
    // The causes side mirrors the uses side. For uses with x 24, label width 48 and average width
    // 8, children start at 120 and connectors run from 68 to 116.
    const double child_x = uses ? x + n.label_width + 6 * ave : x - n.label_width - 6 * ave;
    const double from = uses ? x + n.label_width - ave / 2.0 : x - n.label_width + ave / 2.0;
    // Children take consecutive bands that together fill the parent's height, so subtrees do not
    // overlap: three leaves of 20 from top 0 lie at 10, 30 and 50, their parent at 30.
    double band = top;
    for (int32_t ch = n.child; ch; ch = d->nodes[size_t(ch)].next) {
      const tree_layout_node& child = d->nodes[size_t(ch)];
      const double child_y = band + child.subtree_height / 2.0;
      connector(child, from, y, uses ? child_x - ave / 2.0 : child_x + ave / 2.0, child_y);
      node(ch, child_x, band, uses, true, depth + 1);
      band += child.subtree_height;
    }
  }
};

}  // namespace

// Tries the fonts in order and keeps the first that fits well; if none does, the last one's font,
// sizes and scales stay. An available size of zero or less means the context's page size is used.
void fit_tree_diagram(output_record* record, gfx_context* c, int available_width, int available_height) {
  tree_diagram* d = tree_diagram_of(record);
  if (!d || !c || d->nodes.size() <= size_t(d->root)) return;
  for (int font = 0; font < TREE_FONT_COUNT; ++font) {
    use_font(c, d, font);
    measure(d, c);
    const tree_layout_node& root = d->nodes[size_t(d->root)];
    // Leaves a margin of three average characters at each side and half a line above and below,
    // matching the offsets used in drawing.
    const int needed_w = std::max(1, root.subtree_width + 6 * c->ave_width);
    const int needed_h = std::max(1, root.subtree_height + c->line_height);
    int w = available_width > 0 ? available_width : needed_w;
    int h = available_height > 0 ? available_height : needed_h;
    if (available_width <= 0 || available_height <= 0) gfx_page_size(c, &w, &h);
    d->font = font;
    d->needed_width = needed_w;
    d->needed_height = needed_h;
    d->scale_h = double(w) / needed_w;
    d->scale_v = double(h) / needed_h;
    if (d->scale_h >= GOOD_SCALE && d->scale_v >= GOOD_SCALE) return;
  }
}

int prepare_tree_diagram(output_record* record) {
  tree_diagram* d = tree_diagram_of(record);
  if (!d) return 0;
  measuring_context m(record);
  gfx_context* c = m.context;
  if (!c) return 0;
  const bool printer = c->device_kind == GFX_PRINTER;
  if (printer) prepare_printer_context(c, "L");
  int aw = 0, ah = 0;
  if (!printing_or_exporting(c)) host_client(&aw, &ah);
  fit_tree_diagram(record, c, aw, ah);
  // A tree taller than it is wide gets the other page setting and must be fitted again, as the
  // first scales belong to the previous page.
  if (printer && d->needed_width < d->needed_height) {
    prepare_printer_context(c, "P");
    fit_tree_diagram(record, c, 0, 0);
  }
  // A tree needing 1500 pixels in a window 600 wide has scale 0.4, so the question appears;
  // answering no returns 0 before any target is opened.
  if (!printing_or_exporting(c) && (d->scale_h < SMALLEST_ASKED_SCALE || d->scale_v < SMALLEST_ASKED_SCALE) &&
      !ask_yes_no("%s", message_text(MSG_DRAW_SMALL)))
    return 0;
  const int w = aw > 0 ? aw : d->needed_width, h = ah > 0 ? ah : d->needed_height;
  return open_graph_target(record, record->context, -1, -1, w, h);
}

void draw_tree_diagram(output_record* record) {
  tree_diagram* d = tree_diagram_of(record);
  gfx_context* c = record->context;
  if (!d || !c || d->nodes.size() <= size_t(d->root)) return;
  const bool window = !printing_or_exporting(c) && record->client_width > 0 && record->client_height > 0;
  // The client area may differ from the one used in preparing, so the scales are worked out anew;
  // zeros select the page size.
  fit_tree_diagram(record, c, window ? record->client_width : 0, window ? record->client_height : 0);
  use_font(c, d, d->font);
  painter p{record, d, c, c->ave_width, c->line_height, c->ascent};
  const tree_layout_node& root = d->nodes[size_t(d->root)];
  const double top = c->line_height / 2.0;
  const double total = root.subtree_height;
  if (d->direction == TREE_CAUSES) {
    p.node(d->root, d->needed_width - 3.0 * p.ave, top, false, true, 0);
  } else if (d->direction == TREE_USES) {
    p.node(d->root, 3.0 * p.ave, top, true, true, 0);
  } else {
    const int32_t causes = root.child, uses = causes ? d->nodes[size_t(causes)].next : 0;
    if (!causes || !uses) return;
    const tree_layout_node& a = d->nodes[size_t(causes)];
    const tree_layout_node& b = d->nodes[size_t(uses)];
    // Right end of the shared label, placed so that the causes half begins at the left margin.
    const double causes_end = 3.0 * p.ave + a.subtree_width;
    // The shorter half is centred within the height of the taller one, which puts both heads at
    // the same height.
    p.node(causes, causes_end, top + (total - a.subtree_height) / 2, false, true, 0);
    // The uses head is not drawn but must lie over the causes label. Label widths include one
    // average character of padding, taken off here: with an end of 224, width 48 and average 8 it
    // starts at 184, and for an equal label its connectors leave at 228, just right of the name.
    const double label_start = causes_end - (a.label_width - p.ave);
    p.node(uses, label_start, top + (total - b.subtree_height) / 2, true, false, 0);
  }
}

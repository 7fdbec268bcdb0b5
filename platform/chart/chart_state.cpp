// The chart's saved state. Little-endian throughout:
//   "DCHS", u32 version (2; 1 is read too);
//   the legend (i32 position, i32 style, u8 visible, i32 option), the
//   palette (u32 count, u32 colours), i32 points per page;
//   five titles (u8 visible, u32 count, texts); six axes (text title, u8
//   automatic minimum, u8 automatic maximum, f64 minimum, maximum,
//   increment, text label format, u8 visible, u32 count of custom labels,
//   each f64 position and text);
//   u32 series count, each: its typed members in a fixed order, u32 point
//   count and the points (f64 x, y, low, radius, end, text label, u32
//   colour), then its bag;
//   the chart's bag, then each axis' and each title's;
//   from version 2 on, each series' key (text, after its y order) and, last,
//   the edits of keyed series: u32 count, each its key (text), u32 fields,
//   title and low title (texts), i32 class, u32 colour and low colour, u8
//   active and low visible.
// A text is u32 UTF-16 units and the units. A bag is u32 entries (i32 id,
// i32 index, u8 type 0-4: none, bool, i32, f64, text; the value), u32
// sub-objects (i32 id, a bag), at most 16 deep. A bag holds the values of
// the numbers bound to typed members too (index -1), so every formatting
// block is saved without a place of its own; reading puts them back through
// the same numbers.
#include <cstring>

#include "platform/chart/chart_ctrl.h"
#include "platform/files/file_io.h"

namespace chart {

namespace {

constexpr char magic[4] = {'D', 'C', 'H', 'S'};
constexpr uint32_t version = 2;
constexpr int max_depth = 16;

struct writer {
  std::string out;
  void u8(uint32_t v) { out.push_back(char(v)); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(char(bits >> (8 * i)));
  }
  void text(const std::u16string& s) {
    u32(uint32_t(s.size()));
    for (char16_t ch : s) out.push_back(char(ch)), out.push_back(char(ch >> 8));
  }
  void pen(const chart_pen& p) { i32(p.style), i32(p.width), u8(p.visible); }
  void bag(const chart_object& o) {
    const auto values = o.all_values();
    u32(uint32_t(values.size()));
    for (const auto& [key, v] : values) {
      i32(key.first), i32(key.second);
      u8(uint32_t(v.index()));
      if (auto b = std::get_if<bool>(&v)) u8(*b);
      else if (auto i = std::get_if<int32_t>(&v)) i32(*i);
      else if (auto d = std::get_if<double>(&v)) f64(*d);
      else if (auto s = std::get_if<std::u16string>(&v)) text(*s);
    }
    u32(uint32_t(o.children().size()));
    for (const auto& [id, child] : o.children()) i32(id), bag(*child);
  }
};

struct reader {
  const std::string& in;
  size_t at = 0;
  bool need(size_t n) const {
    if (n > in.size() - at) throw chart_error("saved chart state ends early");
    return true;
  }
  uint32_t u8() { need(1); return uint8_t(in[at++]); }
  uint32_t u32() {
    need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    at += 4;
    return v;
  }
  int32_t i32() { return int32_t(u32()); }
  double f64() {
    need(8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    at += 8;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // A count of items of at least `each` bytes, checked against what is left.
  uint32_t count(size_t each) {
    const uint32_t n = u32();
    need(size_t(n) * each);
    return n;
  }
  std::u16string text() {
    const uint32_t n = count(2);
    std::u16string s(n, u'\0');
    for (uint32_t i = 0; i < n; ++i) s[i] = char16_t(uint8_t(in[at + 2 * i]) | uint8_t(in[at + 2 * i + 1]) << 8);
    at += size_t(n) * 2;
    return s;
  }
  bool flag() { return u8() != 0; }
  void pen(chart_pen& p) { p.style = i32(), p.width = i32(), p.visible = flag(); }
  void bag(chart_object& o, int depth) {
    if (depth > max_depth) throw chart_error("saved chart state nested too deeply");
    const uint32_t n = count(9);
    for (uint32_t i = 0; i < n; ++i) {
      const int32_t id = i32(), index = i32();
      chart_value v;
      switch (u8()) {
        case 0: break;
        case 1: v = flag(); break;
        case 2: v = i32(); break;
        case 3: v = f64(); break;
        case 4: v = text(); break;
        default: throw chart_error("unknown value type in saved chart state");
      }
      o.put(id, v, index);
    }
    const uint32_t children = count(12);
    for (uint32_t i = 0; i < children; ++i) {
      const int32_t id = i32();
      bag(o.object(id), depth + 1);
    }
  }
};

}  // namespace

struct state_io {
  static std::string save(const CChartCtrl& c) {
    writer w;
    w.out.append(magic, 4);
    w.u32(version);
    w.i32(c.legend_position), w.i32(c.legend_style), w.u8(c.legend_visible), w.i32(c.legend_property_14);
    w.u32(uint32_t(c.palette.size()));
    for (COLORREF col : c.palette) w.u32(col);
    w.i32(c.points_per_page);
    for (const auto& t : c.titles_) {
      w.u8(t->visible);
      w.u32(uint32_t(t->lines.size()));
      for (const auto& l : t->lines) w.text(l);
    }
    for (const auto& a : c.axes_) {
      w.text(a->title), w.u8(a->automatic_min), w.u8(a->automatic_max);
      w.f64(a->minimum), w.f64(a->maximum), w.f64(a->increment);
      w.text(a->label_format), w.u8(a->visible);
      w.u32(uint32_t(a->labels.size()));
      for (const auto& l : a->labels) w.f64(l.position), w.text(l.text);
    }
    w.u32(uint32_t(c.series_.size()));
    for (const auto& s : c.series_) {
      w.i32(s->cls), w.text(s->title), w.u32(s->colour), w.u8(s->colour_each);
      w.u8(s->marks_visible), w.i32(s->marks_style), w.i32(s->vertical_axis), w.u8(s->in_legend);
      w.pen(s->pen), w.pen(s->line_pen), w.pen(s->fast_pen), w.pen(s->high_pen), w.pen(s->low_pen);
      w.u8(s->line_property_73), w.u8(uint32_t(s->area_stacking)), w.u8(s->area_lines), w.i32(s->bar_width);
      w.u8(s->bar_property_28), w.u8(s->bar_border), w.i32(s->bar_stacking), w.u8(s->radar_circle);
      w.i32(s->gantt_height), w.i32(s->band_brush_high), w.i32(s->band_brush_low), w.i32(s->null_mode);
      w.i32(s->marker.style), w.i32(s->marker.width), w.i32(s->x_order), w.i32(s->y_order);
      w.text(s->key);
      w.u32(uint32_t(s->points.size()));
      for (const chart_point& p : s->points) {
        w.f64(p.x), w.f64(p.y), w.f64(p.low), w.f64(p.radius), w.f64(p.end);
        w.text(p.label), w.u32(p.colour);
      }
      w.bag(*s);
    }
    w.bag(c);
    for (const auto& a : c.axes_) w.bag(*a);
    for (const auto& t : c.titles_) w.bag(*t);
    w.u32(uint32_t(c.series_edits.size()));
    for (const auto& [key, e] : c.series_edits) {
      w.text(key), w.u32(e.fields), w.text(e.title), w.text(e.low_title), w.i32(e.cls);
      w.u32(e.colour), w.u32(e.low_colour), w.u8(e.active), w.u8(e.low_visible);
    }
    return w.out;
  }

  static void load(CChartCtrl& c, const std::string& bytes) {
    reader r{bytes};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), magic, 4) != 0) throw chart_error("not a saved chart state");
    r.at = 4;
    const uint32_t saved = r.u32();
    if (saved < 1 || saved > version) throw chart_error("saved chart state of another version");
    c.legend_position = r.i32(), c.legend_style = r.i32(), c.legend_visible = r.flag(), c.legend_property_14 = r.i32();
    c.palette.assign(r.count(4), 0);
    for (COLORREF& col : c.palette) col = r.u32();
    c.points_per_page = r.i32();
    for (auto& t : c.titles_) {
      t->visible = r.flag();
      t->lines.assign(r.count(4), u"");
      for (auto& l : t->lines) l = r.text();
    }
    for (auto& a : c.axes_) {
      a->title = r.text(), a->automatic_min = r.flag(), a->automatic_max = r.flag();
      a->minimum = r.f64(), a->maximum = r.f64(), a->increment = r.f64();
      a->label_format = r.text(), a->visible = r.flag();
      a->labels.assign(r.count(12), custom_label{});
      for (auto& l : a->labels) l.position = r.f64(), l.text = r.text();
    }
    const uint32_t n = r.count(100);
    for (uint32_t k = 0; k < n; ++k) {
      const int32_t cls = r.i32();
      if (!known_class(cls)) throw chart_error("unknown series class in saved chart state");
      c.series_.push_back(std::make_unique<CChartSeries>(cls));
      CChartSeries& s = *c.series_.back();
      s.title = r.text(), s.colour = r.u32(), s.colour_each = r.flag();
      s.marks_visible = r.flag(), s.marks_style = r.i32(), s.vertical_axis = r.i32(), s.in_legend = r.flag();
      r.pen(s.pen), r.pen(s.line_pen), r.pen(s.fast_pen), r.pen(s.high_pen), r.pen(s.low_pen);
      s.line_property_73 = r.flag(), s.area_stacking = int32_t(r.u8()), s.area_lines = r.flag(), s.bar_width = r.i32();
      s.bar_property_28 = r.flag(), s.bar_border = r.flag(), s.bar_stacking = r.i32(), s.radar_circle = r.flag();
      s.gantt_height = r.i32(), s.band_brush_high = r.i32(), s.band_brush_low = r.i32(), s.null_mode = r.i32();
      s.marker.style = r.i32(), s.marker.width = r.i32(), s.x_order = r.i32(), s.y_order = r.i32();
      if (saved >= 2) s.key = r.text();
      s.points.assign(r.count(48), chart_point{});
      for (chart_point& p : s.points) {
        p.x = r.f64(), p.y = r.f64(), p.low = r.f64(), p.radius = r.f64(), p.end = r.f64();
        p.label = r.text(), p.colour = r.u32();
      }
      r.bag(s, 0);
    }
    r.bag(c, 0);
    for (auto& a : c.axes_) r.bag(*a, 0);
    for (auto& t : c.titles_) r.bag(*t, 0);
    if (saved >= 2) {
      // Each edit takes at least 30 bytes (the counts of its empty texts too).
      const uint32_t edits = r.count(30);
      for (uint32_t k = 0; k < edits; ++k) {
        const std::u16string key = r.text();
        series_edit e;
        e.fields = r.u32(), e.title = r.text(), e.low_title = r.text(), e.cls = r.i32();
        e.colour = r.u32(), e.low_colour = r.u32(), e.active = r.flag(), e.low_visible = r.flag();
        c.series_edits[key] = e;
      }
    }
    if (r.at != bytes.size()) throw chart_error("saved chart state has bytes after its end");
  }
};

std::string CChartCtrl::SaveState() const {
  return foreign_state_.empty() ? state_io::save(*this) : foreign_state_;
}

void CChartCtrl::LoadState(const std::string& bytes) {
  reset();
  try {
    state_io::load(*this, bytes);
    foreign_state_.clear();
  } catch (const chart_error&) {
    // A state from another version (or a damaged one): the chart starts
    // empty and hands the bytes back unchanged until it is changed.
    reset();
    foreign_state_ = bytes;
  }
  invalidate();
}

BOOL CChartCtrl::SaveTemplate(const std::string& native_path) const {
  return plat_write_file_replacing(native_path, SaveState()) ? TRUE : FALSE;
}

void CChartCtrl::LoadTemplate(const std::string& native_path) {
  std::string bytes;
  if (!plat_read_file(native_path, bytes)) throw chart_error("cannot read chart template " + native_path);
  LoadState(bytes);
}

}  // namespace chart

// Playing enhanced-metafile records (see emf_records.h). The player keeps
// the picture's world transform and path itself: every coordinate goes
// through the transform before the context's own mapping sees it, shapes a
// turn or shear leaves no longer upright become polygons, and a path's
// figures are gathered until it is filled, stroked or made the clip.
#include <cmath>
#include <cstring>

#include "platform/imagekit/image_support.h"
#include "platform/metafile/emf_records.h"
#include "platform/metafile/wmf_player.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/gdi_rings.h"

namespace metafile {

namespace {

// Draws checked metafile records on a device context, one record at a time in file order.
// emf_player holds what the context doesn't: the object table, the world transform, the current
// position and the path; a save record pushes the transform and position alongside the context's
// own state. Shapes either go to the matching context call or, inside a path or under a turn,
// become point lists for the polygon calls or the path. Sizes and counts are not checked again in
// most places, so records must first pass emf_fixed_size and emf_record_fits, in that order.
// play_emf_records ends with finish, which unwinds the saves and frees the objects.
constexpr double PI = 3.14159265358979323846;
// A path holds at most as many points as one polygon may have.
constexpr size_t MAX_PATH_POINTS = size_t(1) << 20;
// About 67 million: far beyond real devices, yet sums and differences of two such values still fit
// 32 bits.
constexpr LONG LIMIT = 1 << 26;

LONG bounded(double v) {
  // Not-a-number is the one value unequal to itself; it becomes 0, since clamping and rounding
  // have no useful result for it. Clamping comes before rounding so that the result fits a LONG.
  if (!(v == v)) return 0;
  return LONG(std::lround(std::clamp(v, -double(LIMIT), double(LIMIT))));
}

// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct xform {
  // Starts as the identity, which is also what a reset of the transform assigns.
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  // Exact comparison is enough: it serves as a shortcut, and a transform that is merely close to
  // the identity goes through the full arithmetic.
  bool identity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
  // True for scaling, mirroring and shifting. A quarter turn counts as not upright, although it
  // leaves boxes parallel to the axes.
  bool upright() const { return m12 == 0 && m21 == 0; }
  POINT apply(double x, double y) const { return POINT{bounded(x * m11 + y * m21 + dx), bounded(x * m12 + y * m22 + dy)}; }
  // This transform, then `b`.
  xform then(const xform& b) const {
    // Order matters: doubling and then shifting by 10 takes x = 3 to 16, while shifting first and
    // then doubling gives dx = 20 and takes it to 26.
    return xform{m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22, m21 * b.m11 + m22 * b.m21,
                 m21 * b.m12 + m22 * b.m22, dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy};
  }
  // The length a horizontal unit gets, whatever the turn, so never negative: a 30 degree turn at
  // double size still gives 2. Used for lengths without a direction, such as font sizes and
  // advances.
  double scale_x() const { return std::sqrt(m11 * m11 + m12 * m12); }
  double scale_y() const { return std::sqrt(m21 * m21 + m22 * m22); }
};

// A transform read from six floats at `at`; none when a value is not a
// number or would throw coordinates beyond any device.
bool read_xform(const emf_record& r, size_t at, xform& out) {
  double v[6];
  for (int i = 0; i < 6; ++i) {
    const uint32_t bits = r.u32(at + size_t(i) * 4);
    float f;
    std::memcpy(&f, &bits, 4);
    // Scale and shear values may reach a million, shifts up to LIMIT. Infinite values and
    // not-a-number fail the first test.
    if (!std::isfinite(f) || std::fabs(f) > (i < 4 ? 1e6f : float(LIMIT))) return false;
    v[i] = f;
  }
  // Assigned after all six values have passed, so a refused transform leaves the caller's old one
  // in force.
  out = xform{v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

// `n` points (32-bit or 16-bit pairs) from byte `at` of the record.
std::vector<POINT> read_points(const emf_record& r, size_t at, uint32_t n, bool wide) {
  // Allocated for `n` at once, so `n` must already have been checked against the record's length.
  std::vector<POINT> pts(n);
  const size_t each = wide ? 8 : 4;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t p = at + i * each;
    pts[i] = wide ? POINT{r.c32(p), r.c32(p + 4)} : POINT{r.i16(p), r.i16(p + 2)};
  }
  return pts;
}

// Cubic Bezier segments (a start, then three points a segment) as a line.
std::vector<POINT> flatten_beziers(const std::vector<POINT>& pts) {
  std::vector<POINT> line;
  if (pts.empty()) return line;
  line.push_back(pts[0]);
  constexpr int STEPS = 16;
  // Each segment starts at the last point of the one before. Four points give one segment and 17
  // line points, seven give two and 33; one or two points left over at the end are ignored.
  for (size_t i = 1; i + 2 < pts.size(); i += 3) {
    const POINT p0 = pts[i - 1], p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
    for (int k = 1; k <= STEPS; ++k) {
      const double t = double(k) / STEPS, u = 1 - t;
      // The Bernstein weights of the four control points, which add up to 1 for every t.
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      line.push_back(POINT{LONG(a * p0.x + b * p1.x + c * p2.x + d * p3.x + 0.5),
                           LONG(a * p0.y + b * p1.y + c * p2.y + d * p3.y + 0.5)});
    }
  }
  return line;
}

// The rectangles of a region block (header of 32 bytes, then the rectangles)
// at `at`, `bytes` long; checked by emf_record_fits.
std::vector<RECT> region_rects(const emf_record& r, size_t at) {
  // The count sits 8 bytes into the block's header. The header's own size field is not consulted:
  // 32 bytes are assumed here and in region_fits.
  const uint32_t n = r.u32(at + 8);
  std::vector<RECT> out(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = r.rect(at + 32 + size_t(i) * 16);
  return out;
}

bool region_fits(const emf_record& r, size_t at, uint32_t bytes) {
  // The lower limit comes first because the subtraction below would wrap round for a smaller
  // block.
  if (bytes < 32 || !r.has(at, bytes)) return false;
  // A block of 80 bytes has room for (80 - 32) / 16 = 3 rectangles. Dividing the room avoids
  // multiplying an unchecked count.
  return r.u32(at + 8) <= (bytes - 32) / 16;
}

// Angle of a point on the ellipse around (cx, cy) with radii rx, ry,
// counted against the clock as the page shows it.
double angle_of(double cx, double cy, double rx, double ry, double x, double y) {
  // Dividing by the radii gives the ellipse's parameter rather than the plain angle, so
  // ellipse_points can use it directly. With centre (50, 50) and radii 50, the point (50, 0) gives
  // atan2(1, 0), a quarter turn, the top. The tiny minimum keeps a flat box from dividing by zero.
  return std::atan2((cy - y) / std::max(ry, 1e-9), (x - cx) / std::max(rx, 1e-9));
}

// One run of path points, already through the world transform. When `closed` is set the closing
// edge is implied; the first point is not repeated.
struct figure {
  std::vector<POINT> pts;
  bool closed = false;
};

// The part of a saved state that the context can't hold, because the player keeps it itself.
struct saved_state {
  xform xf;
  POINT at;
};

struct emf_player {
  HDC dc;
  // Objects by slot number, owned by the player. Slot 0 stays empty, since put refuses it.
  std::vector<HGDIOBJ> table;
  // One entry for each successful SaveDC not yet restored, so it stays in step with the context's
  // own stack.
  std::vector<saved_state> saves;
  xform xf;
  POINT at{0, 0};  // the current position, before the transform
  bool in_path = false;
  // Outlives the end-path record: the figures wait for the record that fills, strokes or clips
  // with them, or for one that drops them.
  std::vector<figure> path;
  // The sum of the figures' points, kept so that the limit needs no recount; every change to
  // `path` must adjust it.
  size_t path_points = 0;

  // The table's size comes from the picture's header but is capped, so an exaggerated count costs
  // little memory.
  explicit emf_player(HDC d, uint32_t handles) : dc(d), table(std::min(handles, EMF_MAX_OBJECTS)) {}

  // ---- objects -------------------------------------------------------------
  void put(uint32_t i, HGDIOBJ made) {
    // put takes over the object in every case: one that has no valid slot is deleted here, because
    // nobody else would free it.
    if (i == 0 || i >= table.size()) {
      if (made) DeleteObject(made);
      return;
    }
    // Reusing a slot frees its earlier object. If creation failed, `made` is null and the slot is
    // simply left empty.
    remove(i);
    table[i] = made;
  }
  HGDIOBJ object_at(uint32_t i) const {
    // Stock objects are marked by a flag in the number; they belong to the system and don't enter
    // the table.
    if (i & EMF_STOCK) return GetStockObject(int(i & ~EMF_STOCK));
    return i < table.size() ? table[i] : HGDIOBJ{};
  }
  void select(uint32_t i) {
    // An empty or unknown slot leaves the current object selected.
    if (HGDIOBJ o = object_at(i)) SelectObject(dc, o);
  }
  HBRUSH brush_at(uint32_t i) const {
    const HGDIOBJ o = object_at(i);
    // A slot may hold any kind of object, so the type is checked before the handle is treated as a
    // brush.
    return o && GetObjectType(o) == OBJ_BRUSH ? make_handle<HBRUSH>(handle_id(o)) : HBRUSH{};
  }
  void remove(uint32_t i) {
    if (i >= table.size() || !table[i]) return;
    const HGDIOBJ h = table[i];
    // An object can't be properly deleted while a context has it selected, so a stock object of
    // the same kind takes its place first.
    if (GetCurrentObject(dc, OBJ_PEN) == h) SelectObject(dc, GetStockObject(BLACK_PEN));
    if (GetCurrentObject(dc, OBJ_BRUSH) == h) SelectObject(dc, GetStockObject(WHITE_BRUSH));
    if (GetCurrentObject(dc, OBJ_FONT) == h) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(h);
    table[i] = HGDIOBJ{};
  }
  void finish() {
    while (!saves.empty()) RestoreDC(dc, -1), saves.pop_back();
    // Follows the unwinding above, since a restored state may select one of the table's objects
    // again; after this none is in use and all can be deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (uint32_t i = 0; i < table.size(); ++i) remove(i);
  }
  template <class H>
  static HGDIOBJ object(H h) {
    return make_handle<HGDIOBJ>(handle_id(h));
  }

  // ---- geometry ------------------------------------------------------------
  POINT t(POINT p) const { return xf.identity() ? p : xf.apply(p.x, p.y); }
  std::vector<POINT> t(const std::vector<POINT>& pts) const {
    std::vector<POINT> out(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) out[i] = t(pts[i]);
    return out;
  }
  // An upright box through the transform (its corners, keeping a mirror).
  RECT t_box(LONG l, LONG tp, LONG r, LONG b) const {
    // Two corners are enough for an upright transform alone; others go through t_bounds or become
    // polygons. A mirror leaves left greater than right.
    const POINT a = t(POINT{l, tp}), c = t(POINT{r, b});
    return RECT{a.x, a.y, c.x, c.y};
  }
  // The smallest upright box around a box's four transformed corners.
  RECT t_bounds(LONG l, LONG tp, LONG r, LONG b) const {
    // All four corners are needed under a turn: with x' = -y and y' = x, the box 0, 0, 10, 4
    // becomes -4, 0, 0, 10. The result is ordered even when the transform mirrors.
    const POINT c[4] = {t(POINT{l, tp}), t(POINT{r, tp}), t(POINT{r, b}), t(POINT{l, b})};
    RECT out{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const POINT& p : c) {
      out.left = std::min(out.left, p.x), out.top = std::min(out.top, p.y);
      out.right = std::max(out.right, p.x), out.bottom = std::max(out.bottom, p.y);
    }
    return out;
  }
  // Points along the ellipse in the box from angle a0 for `sweep` radians
  // (before the transform).
  static std::vector<POINT> ellipse_points(const RECT& box, double a0, double sweep, bool whole) {
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = std::fabs(box.right - box.left) / 2.0, ry = std::fabs(box.bottom - box.top) / 2.0;
    // One step for about two units of arc: a full circle of radius 50 gets 314 / 2 = 157 steps.
    // Small shapes keep at least 8 and large ones stop at 256.
    const int steps = std::clamp(int(std::fabs(sweep) * std::max(rx, ry) / 2), 8, 256);
    std::vector<POINT> out;
    // For a whole ellipse the last point would fall on the first, and the polygon closes itself,
    // so it is left out. An arc needs both of its ends.
    for (int k = 0; k <= (whole ? steps - 1 : steps); ++k) {
      const double a = a0 + sweep * k / steps;
      // The sine is subtracted because y grows downwards while the angle counts against the clock,
      // just as angle_of measures it.
      out.push_back(POINT{bounded(cx + rx * std::cos(a)), bounded(cy - ry * std::sin(a))});
    }
    return out;
  }
  static std::vector<POINT> rounded_box(const RECT& b, int w, int h) {
    // The arguments are full corner widths and heights, hence the halves. They are limited to half
    // the box so that opposite corners can't overlap.
    const double rx = std::min(std::abs(w) / 2.0, std::abs(b.right - b.left) / 2.0);
    const double ry = std::min(std::abs(h) / 2.0, std::abs(b.bottom - b.top) / 2.0);
    std::vector<POINT> out;
    // Centres in the order of the angle's quarters: top right, top left, bottom left, bottom
    // right. A different order would make the outline cross itself.
    const double cx[4] = {b.right - rx, b.left + rx, b.left + rx, b.right - rx};
    const double cy[4] = {b.top + ry, b.top + ry, b.bottom - ry, b.bottom - ry};
    for (int q = 0; q < 4; ++q)
      for (int k = 0; k <= 8; ++k) {
        // Nine points a corner, 36 in all; the straight sides come from joining one corner's last
        // point to the next one's first.
        const double a = PI / 2 * (q + k / 8.0);
        out.push_back(POINT{bounded(cx[q] + rx * std::cos(a)), bounded(cy[q] - ry * std::sin(a))});
      }
    return out;
  }
  // The arc of the box's ellipse from the ray through (x1, y1) to the ray
  // through (x2, y2), in the context's arc direction.
  std::vector<POINT> arc_points(const RECT& b, POINT p1, POINT p2) const {
    const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
    const double rx = std::fabs(b.right - b.left) / 2.0, ry = std::fabs(b.bottom - b.top) / 2.0;
    const double a1 = angle_of(cx, cy, rx, ry, p1.x, p1.y), a2 = angle_of(cx, cy, rx, ry, p2.x, p2.y);
    double sweep = a2 - a1;
    // The sweep is brought to the sign of the direction. From 0 to a quarter turn it is a quarter
    // against the clock and minus three quarters with it; equal rays give a full turn in either
    // direction, not an empty arc.
    if (GetArcDirection(dc) == AD_CLOCKWISE) {
      while (sweep >= 0) sweep -= 2 * PI;
    } else {
      while (sweep <= 0) sweep += 2 * PI;
    }
    return ellipse_points(b, a1, sweep, false);
  }

  // ---- paths ---------------------------------------------------------------
  void add_figure(std::vector<POINT> pts, bool closed) {
    // A figure that would pass the limit is left out whole, so the points kept remain complete
    // shapes.
    if (pts.empty() || path_points + pts.size() > MAX_PATH_POINTS) return;
    path_points += pts.size();
    path.push_back(figure{std::move(pts), closed});
  }
  // The open figure that line segments continue, started at the position.
  figure* open_figure() {
    if (path.empty() || path.back().closed) add_figure({t(at)}, false);
    return path.empty() ? nullptr : &path.back();
  }
  void extend(const std::vector<POINT>& pts) {
    figure* f = open_figure();
    // The same limit as in add_figure: a run that doesn't fit is dropped whole and the figure
    // stays as it was.
    if (!f || path_points + pts.size() > MAX_PATH_POINTS) return;
    f->pts.insert(f->pts.end(), pts.begin(), pts.end());
    path_points += pts.size();
  }
  // The path's figures that enclose something, as rings.
  bool rings(std::vector<POINT>& pts, std::vector<INT>& counts) const {
    // Figures of one or two points enclose nothing and are passed over. Open figures count as
    // well, because filling closes them. Points and counts are appended together so that they
    // match.
    for (const figure& f : path)
      if (f.pts.size() >= 3) {
        pts.insert(pts.end(), f.pts.begin(), f.pts.end());
        counts.push_back(INT(f.pts.size()));
      }
    return !counts.empty();
  }
  void fill_path() {
    std::vector<POINT> pts;
    std::vector<INT> counts;
    if (!rings(pts, counts)) return;
    // PolyPolygon would also draw outlines with the current pen. The empty pen prevents that, and
    // the picture's own is put back afterwards.
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
    // All rings go in one call, so the fill mode decides which inner ones are holes.
    PolyPolygon(dc, pts.data(), counts.data(), int(counts.size()));
    SelectObject(dc, pen);
  }
  void stroke_path() {
    for (const figure& f : path) {
      std::vector<POINT> line = f.pts;
      // A polyline doesn't close itself, so the first point is added again, on a copy because the
      // figure belongs to the path.
      if (f.closed && line.size() >= 2) line.push_back(line.front());
      if (line.size() >= 2) Polyline(dc, line.data(), int(line.size()));
    }
  }
  void clip_to_path(int mode) {
    std::vector<POINT> pts;
    std::vector<INT> counts;
    // Modes outside RGN_AND to RGN_COPY are ignored, which leaves the clip unchanged.
    if (!rings(pts, counts) || mode < RGN_AND || mode > RGN_COPY) return;
    // Clip regions are in device pixels while the path holds logical coordinates, so the context's
    // mapping has to be applied here.
    LPtoDP(dc, pts.data(), int(pts.size()));
    HRGN area = CreatePolyPolygonRgn(pts.data(), counts.data(), int(counts.size()), GetPolyFillMode(dc));
    if (!area) return;
    ExtSelectClipRgn(dc, area, mode);
    // The context keeps its own copy of the clip, so the region remains ours to delete.
    DeleteObject(area);
  }
  void end_path() {
    path.clear();
    path_points = 0;
    in_path = false;
  }

  // ---- drawing, or adding to the path --------------------------------------
  void lines(const std::vector<POINT>& world, bool closed) {
    if (world.size() < 2) return;
    std::vector<POINT> pts = t(world);
    // Inside a path nothing is drawn; the shape waits as a figure until the path is used.
    if (in_path) return add_figure(std::move(pts), closed);
    if (closed)
      Polygon(dc, pts.data(), int(pts.size()));
    else
      Polyline(dc, pts.data(), int(pts.size()));
  }
  // Points already through the transform.
  void lines_done(std::vector<POINT> pts, bool closed) {
    if (pts.size() < 2) return;
    if (in_path) return add_figure(std::move(pts), closed);
    if (closed)
      Polygon(dc, pts.data(), int(pts.size()));
    else
      Polyline(dc, pts.data(), int(pts.size()));
  }
  void rings_of(const std::vector<POINT>& world, const std::vector<INT>& counts, bool filled) {
    std::vector<POINT> pts = t(world);
    // Separate lines have no inside to share, and a path keeps its rings as single figures and
    // joins them when it is filled.
    if (in_path || !filled) {
      size_t k = 0;
      for (INT n : counts) {
        // The ranges stay within the points because emf_record_fits has checked that the counts
        // add up to the number of points.
        lines_done(std::vector<POINT>(pts.begin() + long(k), pts.begin() + long(k + size_t(n))), filled);
        k += size_t(n);
      }
      return;
    }
    // Filled as one shape, so that inner rings are holes.
    std::vector<INT> kept;
    std::vector<POINT> used;
    size_t k = 0;
    for (INT n : counts) {
      // Rings of fewer than two points are left out, so that one of them doesn't spoil the call
      // for the others.
      if (n >= 2) {
        used.insert(used.end(), pts.begin() + long(k), pts.begin() + long(k + size_t(n)));
        kept.push_back(n);
      }
      // Advances for skipped rings too, or the following rings would start at the wrong point.
      k += size_t(n);
    }
    if (!kept.empty()) PolyPolygon(dc, used.data(), kept.data(), int(kept.size()));
  }
  void box_shape(uint32_t type, const RECT& b, int cw = 0, int ch = 0) {
    // The context's own shapes can't be turned or gathered into a path, so they serve just upright
    // transforms outside one. Everything else becomes a ring of points.
    if (!in_path && xf.upright()) {
      const RECT d = t_box(b.left, b.top, b.right, b.bottom);
      if (type == EMR_RECTANGLE)
        Rectangle(dc, d.left, d.top, d.right, d.bottom);
      else if (type == EMR_ELLIPSE)
        Ellipse(dc, d.left, d.top, d.right, d.bottom);
      else
        RoundRect(dc, d.left, d.top, d.right, d.bottom, bounded(cw * std::fabs(xf.m11)),
                  bounded(ch * std::fabs(xf.m22)));
      return;
    }
    std::vector<POINT> ring;
    if (type == EMR_RECTANGLE)
      ring = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    else if (type == EMR_ELLIPSE)
      ring = ellipse_points(b, 0, 2 * PI, true);
    else
      ring = rounded_box(b, cw, ch);
    // The ring was built before the transform, which `lines` applies to its points; that is how a
    // turned rectangle or ellipse gets its true shape.
    lines(ring, true);
  }
  void arc_shape(uint32_t type, const RECT& b, POINT p1, POINT p2) {
    if (!in_path && xf.upright()) {
      const RECT d = t_box(b.left, b.top, b.right, b.bottom);
      const POINT q1 = t(p1), q2 = t(p2);
      if (type == EMR_ARC)
        Arc(dc, d.left, d.top, d.right, d.bottom, q1.x, q1.y, q2.x, q2.y);
      else if (type == EMR_CHORD)
        Chord(dc, d.left, d.top, d.right, d.bottom, q1.x, q1.y, q2.x, q2.y);
      else
        Pie(dc, d.left, d.top, d.right, d.bottom, q1.x, q1.y, q2.x, q2.y);
      return;
    }
    // Worked out on the untransformed box and rays; the transform is applied to the finished
    // points by `lines`.
    std::vector<POINT> pts = arc_points(b, p1, p2);
    // The centre goes in front, so closing the outline draws both straight edges of the slice.
    if (type == EMR_PIE) pts.insert(pts.begin(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    // Chords and pies are closed and filled; a plain arc stays an open line.
    lines(pts, type != EMR_ARC);
  }
  void move_to(POINT p) {
    // Kept before the transform, so a transform set later still applies to this position when the
    // next line starts.
    at = p;
    if (in_path) {
      // A figure holding just the point of an earlier move is replaced, so a series of moves
      // leaves no stray points and doesn't use up the limit.
      if (!path.empty() && !path.back().closed && path.back().pts.size() <= 1) {
        path_points -= path.back().pts.size();
        path.pop_back();
      }
      add_figure({t(p)}, false);
    }
  }
  // Segments from the position through `world` (a Bezier run when asked).
  void segments_to(const std::vector<POINT>& world, bool bezier) {
    if (world.empty()) return;
    // The position comes first: it starts the line and is the first control point when the run is
    // a Bezier.
    std::vector<POINT> pts = {t(at)};
    for (const POINT& p : world) pts.push_back(t(p));
    if (bezier) pts = flatten_beziers(pts);
    at = world.back();
    if (in_path) {
      // The first point is the starting position, where an open figure already ends, so it is not
      // added twice.
      extend(std::vector<POINT>(pts.begin() + 1, pts.end()));
      return;
    }
    if (pts.size() >= 2) Polyline(dc, pts.data(), int(pts.size()));
  }

  // ---- regions -------------------------------------------------------------
  // A region given in the picture's logical units, in device pixels.
  HRGN device_region(const std::vector<RECT>& rects) const {
    // An empty region to collect the pieces in. The caller owns the result and must delete it.
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
      // Each rectangle is replaced by its upright bounds, so under a turn the region covers
      // somewhat more than the turned rectangles.
      const RECT b = t_bounds(r.left, r.top, r.right, r.bottom);
      POINT c[2] = {{b.left, b.top}, {b.right, b.bottom}};
      LPtoDP(dc, c, 2);
      HRGN piece = CreateRectRgn(c[0].x, c[0].y, c[1].x, c[1].y);
      CombineRgn(area, area, piece, RGN_OR);
      DeleteObject(piece);
    }
    return area;
  }
  // A region given in device pixels (a clip).
  static HRGN pixel_region(const std::vector<RECT>& rects) {
    // Neither the world transform nor the mapping is applied here, unlike in device_region. The
    // caller deletes the result.
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
      HRGN piece = CreateRectRgnIndirect(&r);
      CombineRgn(area, area, piece, RGN_OR);
      DeleteObject(piece);
    }
    return area;
  }
  void paint_region(const emf_record& r) {
    // Region painting adds no figures, so inside a path it is skipped.
    if (in_path) return;
    // The region block follows each type's own fields: 28 bytes for inverting and painting, 4 more
    // for a brush number, and 8 more again for the frame's width and height.
    const size_t data = r.type == EMR_FILLRGN ? 32 : r.type == EMR_FRAMERGN ? 40 : 28;
    HRGN area = device_region(region_rects(r, data));
    if (r.type == EMR_INVERTRGN) {
      InvertRgn(dc, area);
    } else if (r.type == EMR_PAINTRGN) {
      PaintRgn(dc, area);
    } else if (HBRUSH brush = brush_at(r.u32(28))) {
      if (r.type == EMR_FILLRGN) {
        FillRgn(dc, area, brush);
      } else {
        // The frame's thickness is mapped as the distance between two points, so the mapping's
        // origin cancels out; at least one pixel remains in each direction.
        POINT c[2] = {{0, 0}, {bounded(r.c32(32) * xf.scale_x()), bounded(r.c32(36) * xf.scale_y())}};
        LPtoDP(dc, c, 2);
        FrameRgn(dc, area, brush, std::max<int>(1, std::abs(c[1].x - c[0].x)),
                 std::max<int>(1, std::abs(c[1].y - c[0].y)));
      }
    }
    // Reached on every branch, including when the brush's slot held no brush.
    DeleteObject(area);
  }
  void select_clip_region(const emf_record& r) {
    const int mode = r.i32(12);
    if (mode < RGN_AND || mode > RGN_COPY) return;
    // An empty region block with RGN_COPY removes the clip. With other modes there is nothing to
    // combine, so the clip stays.
    if (r.u32(8) == 0) {
      if (mode == RGN_COPY) SelectClipRgn(dc, HRGN{});
      return;
    }
    // The record gives this region in device pixels, so it must not pass through the transform.
    HRGN area = pixel_region(region_rects(r, 16));
    ExtSelectClipRgn(dc, area, mode);
    DeleteObject(area);
  }

  // ---- bitmaps and text ----------------------------------------------------
  // A checked DIB at the record's offsets drawn into the destination.
  void dib(const emf_record& r, uint32_t bmi_at, uint32_t bmi_bytes, uint32_t bits_at, uint32_t bits_bytes, int x,
           int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
    // The 40 bytes are the smallest header accepted, and they cover the height field read further
    // down.
    if (in_path || !r.has(bmi_at, bmi_bytes) || !r.has(bits_at, bits_bytes) || bmi_bytes < 40) return;
    // The packed form the image kit reads: the header and table, then the bits.
    std::vector<uint8_t> packed(r.p + bmi_at, r.p + bmi_at + bmi_bytes);
    packed.insert(packed.end(), r.p + bits_at, r.p + bits_at + bits_bytes);
    imagekit::image img;
    // A bitmap the decoder can't read is left out, and the rest of the picture still plays.
    if (!imagekit::decode_packed_dib(packed.data(), packed.size(), false, img)) return;
    // A positive height marks a bottom-up bitmap. With 100 rows, a source of 20 rows starting at
    // 10 from the bottom begins at row 100 - 10 - 20 = 70 from the top.
    if (r.i32(bmi_at + 8) > 0) sy = img.height - sy - sh;  // rows of a bottom-up DIB count from the bottom
    const RECT d = dest(x, y, w, h);
    // Width and height are differences of transformed edges, so a mirroring transform passes them
    // on as negative values.
    metafile::stretch_decoded_image(dc, img, d.left, d.top, d.right - d.left, d.bottom - d.top, sx, sy, sw, sh, rop);
  }
  // A destination box through the transform (x, y, right, bottom).
  RECT dest(int x, int y, int w, int h) const {
    if (xf.upright()) return t_box(x, y, x + w, y + h);
    return t_bounds(x, y, x + w, y + h);
  }
  void pattern(int x, int y, int w, int h, DWORD rop) {
    // A pattern transfer paints at once and has no outline to add, so it is ignored inside a path.
    if (in_path) return;
    const RECT d = dest(x, y, w, h);
    PatBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, rop);
  }
  void text(const emf_record& r) {
    if (in_path) return;
    const uint32_t n = r.u32(44), text_at = r.u32(48), options = r.u32(52), dx_at = r.u32(72);
    std::u16string chars(n, u'\0');
    // The offset and the count were checked by emf_record_fits. Units are copied one at a time, so
    // the text needs no particular alignment in the record.
    for (uint32_t i = 0; i < n; ++i) chars[i] = char16_t(uint16_t(r.i16(text_at + size_t(i) * 2)));
    std::vector<int> dx;
    if (dx_at && n) {
      dx.resize(n);
      // Advances are lengths along the line, so they take the horizontal scale without the shift;
      // otherwise the spacing would not match the scaled letters.
      for (uint32_t i = 0; i < n; ++i) dx[i] = bounded(r.c32(dx_at + size_t(i) * 4) * xf.scale_x());
    }
    const RECT box = r.rect(56);
    // The box is passed when an option needs it, even if it is empty, or when it has some width;
    // otherwise the call gets none.
    const bool with_box = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0 || box.right > box.left;
    const RECT tb = dest(box.left, box.top, box.right - box.left, box.bottom - box.top);
    const POINT ref = t(POINT{r.c32(36), r.c32(40)});
    // A scaling transform scales the letters too.
    HFONT scaled{};
    HGDIOBJ before{};
    if (!xf.identity()) {
      LOGFONTW lf{};
      // The full structure comes back just for a font, so this also confirms that the selected
      // object is one.
      if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf) == int(sizeof lf)) {
        // The scale is not negative, so the height keeps its sign, which tells character height
        // from cell height.
        lf.lfHeight = bounded(lf.lfHeight * xf.scale_y());
        lf.lfWidth = bounded(lf.lfWidth * xf.scale_x());
        // GDI takes a zero height as a request for its default size, so text scaled down to
        // nothing would suddenly grow.
        if (lf.lfHeight == 0) lf.lfHeight = -1;
        scaled = CreateFontIndirectW(&lf);
        if (scaled) before = SelectObject(dc, scaled);
      }
    }
    ExtTextOutW(dc, ref.x, ref.y, options, with_box ? &tb : nullptr, reinterpret_cast<LPCWSTR>(chars.c_str()), n,
                dx.empty() ? nullptr : dx.data());
    if (scaled) {
      // The picture's font goes back first, both for the next text and because the scaled one
      // can't be deleted while selected.
      SelectObject(dc, before);
      DeleteObject(scaled);
    }
  }

  // Multiplies the current window or viewport extent by two fractions: an extent of 1000 with 3
  // over 2 becomes 1500.
  void scale_extent(const emf_record& r, bool viewport) {
    const int xn = r.c32(8), xd = r.c32(12), yn = r.c32(16), yd = r.c32(20);
    // A zero denominator makes the record meaningless, so the extent is left as it was.
    if (xd == 0 || yd == 0) return;
    SIZE e{};
    if (viewport ? !GetViewportExtEx(dc, &e) : !GetWindowExtEx(dc, &e)) return;
    // Multiplied as doubles because the product of two coordinates may not fit 32 bits.
    const LONG cx = bounded(double(e.cx) * xn / xd), cy = bounded(double(e.cy) * yn / yd);
    // A zero extent would leave the mapping without a scale, so the earlier one stays.
    if (cx == 0 || cy == 0) return;
    if (viewport)
      SetViewportExtEx(dc, cx, cy, nullptr);
    else
      SetWindowExtEx(dc, cx, cy, nullptr);
  }

  // Byte offsets count from the start of the record, so the fields begin at 8, after type and
  // length. Reading one further on here means raising that type's size in emf_fixed_size too.
  // Types without a case are skipped.
  void play(const emf_record& r) {
    switch (r.type) {
      case EMR_SETMAPMODE: SetMapMode(dc, r.i32(8)); break;
      case EMR_SETWINDOWEXTEX: SetWindowExtEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETWINDOWORGEX: SetWindowOrgEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETVIEWPORTEXTEX: SetViewportExtEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETVIEWPORTORGEX: SetViewportOrgEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SCALEVIEWPORTEXTEX: scale_extent(r, true); break;
      case EMR_SCALEWINDOWEXTEX: scale_extent(r, false); break;
      // The result may be ignored: a refused transform leaves `xf` as it was.
      case EMR_SETWORLDTRANSFORM: read_xform(r, 8, xf); break;
      case EMR_MODIFYWORLDTRANSFORM: {
        xform given;
        const uint32_t mode = r.u32(32);
        // A reset doesn't look at the matrix, so it works even when the record's six values are
        // unusable.
        if (mode == 1) {
          xf = xform{};
        } else if (read_xform(r, 8, given)) {
          // Mode 2 applies the given transform before the current one, mode 3 after it; mode 4
          // replaces the current one, and other modes change nothing.
          if (mode == 2) xf = given.then(xf);
          else if (mode == 3) xf = xf.then(given);
          else if (mode == 4) xf = given;
        }
        break;
      }
      case EMR_SETBKMODE: SetBkMode(dc, r.i32(8)); break;
      case EMR_SETPOLYFILLMODE: SetPolyFillMode(dc, r.i32(8)); break;
      case EMR_SETROP2: SetROP2(dc, r.i32(8)); break;
      case EMR_SETTEXTALIGN: SetTextAlign(dc, r.u32(8)); break;
      // The top byte of a colour can select a palette entry instead of a plain RGB value, so just
      // the lower 24 bits are kept.
      case EMR_SETTEXTCOLOR: SetTextColor(dc, r.u32(8) & 0xFFFFFF); break;
      case EMR_SETBKCOLOR: SetBkColor(dc, r.u32(8) & 0xFFFFFF); break;
      case EMR_SAVEDC:
        // Pushed only if the context really saved, or a later restore would pair the wrong states.
        if (SaveDC(dc)) saves.push_back(saved_state{xf, at});
        break;
      case EMR_RESTOREDC:
        // Only the states this picture saved, one at a time.
        if (r.i32(8) == -1 && !saves.empty() && RestoreDC(dc, -1)) {
          xf = saves.back().xf;
          at = saves.back().at;
          saves.pop_back();
        }
        break;
      case EMR_INTERSECTCLIPRECT:
      case EMR_EXCLUDECLIPRECT: {
        // The clip calls take upright boxes, so a turned rectangle clips to its bounds.
        const RECT b = t_bounds(r.c32(8), r.c32(12), r.c32(16), r.c32(20));
        if (r.type == EMR_INTERSECTCLIPRECT)
          IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
        else
          ExcludeClipRect(dc, b.left, b.top, b.right, b.bottom);
        break;
      }
      case EMR_OFFSETCLIPRGN: OffsetClipRgn(dc, r.c32(8), r.c32(12)); break;
      case EMR_EXTSELECTCLIPRGN: select_clip_region(r); break;
      case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN: paint_region(r); break;
      case EMR_SELECTOBJECT: select(r.u32(8)); break;
      case EMR_DELETEOBJECT: remove(r.u32(8)); break;
      // The width is stored as a point whose x counts; the y at byte 20 is ignored, and the colour
      // follows at 24.
      case EMR_CREATEPEN: put(r.u32(8), object(CreatePen(r.c32(12), r.c32(16), r.u32(24) & 0xFFFFFF))); break;
      case EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb{};
        lb.lbStyle = r.u32(12);
        lb.lbColor = r.u32(16) & 0xFFFFFF;
        lb.lbHatch = r.u32(20);
        // Other styles need a bitmap that this record doesn't carry, so they are painted in the
        // plain colour.
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
        put(r.u32(8), object(CreateBrushIndirect(&lb)));
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        LOGFONTW f{};
        const size_t a = 12;
        f.lfHeight = std::clamp(r.i32(a), -32767, 32767), f.lfWidth = std::clamp(r.i32(a + 4), 0, 32767);
        // Angles are tenths of a degree, so whole turns drop out: 4500 becomes 900.
        f.lfEscapement = r.i32(a + 8) % 3600;
        f.lfOrientation = r.i32(a + 12) % 3600, f.lfWeight = std::clamp(r.i32(a + 16), 0, 1000);
        f.lfItalic = r.p[a + 20], f.lfUnderline = r.p[a + 21], f.lfStrikeOut = r.p[a + 22], f.lfCharSet = r.p[a + 23];
        f.lfOutPrecision = r.p[a + 24], f.lfClipPrecision = r.p[a + 25], f.lfQuality = r.p[a + 26];
        f.lfPitchAndFamily = r.p[a + 27];
        // The last unit of the name is left at zero, so a name that fills the whole field still
        // ends.
        for (int i = 0; i < LF_FACESIZE - 1; ++i) f.lfFaceName[i] = WCHAR(uint16_t(r.i16(a + 28 + size_t(i) * 2)));
        put(r.u32(8), object(CreateFontIndirectW(&f)));
        break;
      }
      // The low four bits of the style hold the dash pattern; the bits for the geometric type,
      // caps and joins above them are masked off.
      case EMR_EXTCREATEPEN:
        // Geometric pens draw as cosmetic ones of their style, width and colour.
        put(r.u32(8), object(CreatePen(r.c32(28) & 0xF, r.c32(32), r.u32(40) & 0xFFFFFF)));
        break;
      case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(dc, r.i32(8)); break;
      case EMR_SETARCDIRECTION: SetArcDirection(dc, r.i32(8)); break;

      case EMR_BEGINPATH:
        // A new path discards an unused earlier one, which would otherwise be filled or stroked
        // along with it.
        end_path();
        in_path = true;
        break;
      // Later shapes are drawn directly again, but the figures stay for the record that uses them.
      case EMR_ENDPATH: in_path = false; break;
      case EMR_ABORTPATH: end_path(); break;
      case EMR_CLOSEFIGURE:
        // Marks the figure without adding a point; the closing edge is made when the path is
        // stroked or filled.
        if (!path.empty()) path.back().closed = true;
        break;
      case EMR_FLATTENPATH: case EMR_WIDENPATH: break;  // figures are kept flat already
      case EMR_FILLPATH:
        // A path must be ended before it is used. If it is still open nothing is drawn, but the
        // path is dropped all the same.
        if (!in_path) fill_path();
        end_path();
        break;
      case EMR_STROKEPATH:
        if (!in_path) stroke_path();
        end_path();
        break;
      case EMR_STROKEANDFILLPATH:
        if (!in_path) {
          // Filled first, so that the outline lies on top of the interior.
          fill_path();
          stroke_path();
        }
        end_path();
        break;
      case EMR_SELECTCLIPPATH:
        if (!in_path) clip_to_path(r.i32(8));
        end_path();
        break;

      case EMR_MOVETOEX: move_to(POINT{r.c32(8), r.c32(12)}); break;
      case EMR_LINETO: segments_to({POINT{r.c32(8), r.c32(12)}}, false); break;
      case EMR_POLYLINETO: case EMR_POLYLINETO16: case EMR_POLYBEZIERTO: case EMR_POLYBEZIERTO16: {
        // The wide types hold 32-bit coordinates and the others 16-bit ones; both put the count at
        // 24 and the points at 28.
        const bool wide = r.type == EMR_POLYLINETO || r.type == EMR_POLYBEZIERTO;
        segments_to(read_points(r, 28, r.u32(24), wide), r.type == EMR_POLYBEZIERTO || r.type == EMR_POLYBEZIERTO16);
        break;
      }
      case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYLINE16: {
        const bool wide = r.type == EMR_POLYGON || r.type == EMR_POLYLINE;
        const uint32_t n = r.u32(24);
        if (n == 0) break;
        lines(read_points(r, 28, n, wide), r.type == EMR_POLYGON || r.type == EMR_POLYGON16);
        break;
      }
      case EMR_ARC: case EMR_CHORD: case EMR_PIE:
        arc_shape(r.type, r.rect(8), POINT{r.c32(24), r.c32(28)}, POINT{r.c32(32), r.c32(36)});
        break;
      case EMR_POLYBEZIER: case EMR_POLYBEZIER16:
        // The control points are transformed before flattening, which gives the same curve since
        // the transform is affine. lines_done then takes the result without transforming it a
        // second time.
        lines_done(flatten_beziers(t(read_points(r, 28, r.u32(24), r.type == EMR_POLYBEZIER))), false);
        break;
      case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        const bool wide = r.type == EMR_POLYPOLYLINE || r.type == EMR_POLYPOLYGON;
        const bool filled = r.type == EMR_POLYPOLYGON || r.type == EMR_POLYPOLYGON16;
        const uint32_t polys = r.u32(24);
        std::vector<INT> counts(polys);
        // The array of counts comes before the points, so the points start at 32 + 4 per ring:
        // with two rings, at byte 40.
        for (uint32_t i = 0; i < polys; ++i) counts[i] = INT(r.u32(32 + size_t(i) * 4));
        rings_of(read_points(r, 32 + size_t(polys) * 4, r.u32(28), wide), counts, filled);
        break;
      }
      case EMR_STRETCHBLT: {
        const int x = r.c32(24), y = r.c32(28), w = r.c32(32), h = r.c32(36);
        const DWORD rop = r.u32(40);
        // No bitmap header means no source, so the transfer uses just the current brush.
        if (r.u32(88) == 0)
          pattern(x, y, w, h, rop);
        else
          dib(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), x, y, w, h, r.c32(44), r.c32(48), r.c32(100), r.c32(104),
              rop);
        break;
      }
      case EMR_RECTANGLE: case EMR_ELLIPSE: box_shape(r.type, r.rect(8)); break;
      case EMR_ROUNDRECT: box_shape(r.type, r.rect(8), r.c32(24), r.c32(28)); break;
      case EMR_SETPIXELV: {
        if (in_path) break;
        const POINT p = t(POINT{r.c32(8), r.c32(12)});
        SetPixel(dc, p.x, p.y, r.u32(16) & 0xFFFFFF);
        break;
      }
      case EMR_EXTTEXTOUTW: text(r); break;
      case EMR_BITBLT: {
        const int x = r.c32(24), y = r.c32(28), w = r.c32(32), h = r.c32(36);
        const DWORD rop = r.u32(40);
        const uint32_t bmi_at = r.u32(84), bmi_bytes = r.u32(88), bits_at = r.u32(92), bits_bytes = r.u32(96);
        if (bmi_bytes == 0)
          pattern(x, y, w, h, rop);
        else
          dib(r, bmi_at, bmi_bytes, bits_at, bits_bytes, x, y, w, h, r.c32(44), r.c32(48), w, h, rop);
        break;
      }
      case EMR_STRETCHDIBITS:
        // The bitmap's offsets and sizes stand at 48 to 60, the source box at 32 to 44 and the
        // destination's size at 72 and 76, matching what write_image produces.
        dib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.c32(24), r.c32(28), r.c32(72), r.c32(76), r.c32(32),
            r.c32(36), r.c32(40), r.c32(44), r.u32(68));
        break;
      default: break;
    }
  }
};

// Dividing the room rather than multiplying the count avoids overflow. A 60-byte record has 32
// bytes after its fields: four points of 8 bytes or eight of 4. The record must already be at
// least 28 bytes long.
bool points_fit(const emf_record& r, size_t wide_each) { return r.u32(24) <= (r.size - 28) / wide_each; }

}  // namespace

// The least length at which each type's fixed fields can be read, in bytes including type and
// length. The arrays, text and bitmaps that follow are left to emf_record_fits.
size_t emf_fixed_size(uint32_t type) {
  switch (type) {
    case EMR_SAVEDC: case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_CLOSEFIGURE: case EMR_FLATTENPATH:
    case EMR_WIDENPATH: case EMR_ABORTPATH: return 8;
    case EMR_SETSTRETCHBLTMODE: case EMR_SETARCDIRECTION:
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: case EMR_RESTOREDC: case EMR_SELECTOBJECT: case EMR_DELETEOBJECT:
    case EMR_SELECTCLIPPATH:
      return 12;
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_MOVETOEX: case EMR_LINETO: case EMR_OFFSETCLIPRGN: case EMR_EXTSELECTCLIPRGN: return 16;
    case EMR_SETPIXELV: return 20;
    case EMR_EOF: return 20;
    case EMR_CREATEBRUSHINDIRECT: return 24;
    case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: case EMR_RECTANGLE: case EMR_ELLIPSE: return 24;
    case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: return 24;
    case EMR_FILLPATH: case EMR_STROKEPATH: case EMR_STROKEANDFILLPATH: return 24;
    case EMR_SETWORLDTRANSFORM: return 32;
    case EMR_MODIFYWORLDTRANSFORM: return 36;
    case EMR_INVERTRGN: case EMR_PAINTRGN: return 28;
    case EMR_FILLRGN: return 32;
    case EMR_FRAMERGN: return 40;
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: return 40;
    case EMR_POLYBEZIER: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO: case EMR_POLYBEZIERTO16: return 28;
    case EMR_POLYLINETO: case EMR_POLYLINETO16: return 28;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: return 32;
    case EMR_EXTCREATEPEN: return 52;
    case EMR_STRETCHBLT: return 108;
    case EMR_CREATEPEN: return 28;
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYLINE16: return 28;
    case EMR_ROUNDRECT: return 32;
    case EMR_EXTTEXTOUTW: return 76;
    case EMR_STRETCHDIBITS: return 80;
    case EMR_BITBLT: return 100;
    case EMR_EXTCREATEFONTINDIRECTW: return 12 + EMF_LOGFONT_BYTES;
    // Types without an entry need just their type and length.
    default: return 8;
  }
}

// Checks the variable parts against the record's length. It reads fixed fields itself, so the
// record must first have reached its emf_fixed_size.
bool emf_record_fits(const emf_record& r) {
  switch (r.type) {
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIER: case EMR_POLYLINETO: case EMR_POLYBEZIERTO:
      return points_fit(r, 8);
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIER16: case EMR_POLYLINETO16: case EMR_POLYBEZIERTO16:
      return points_fit(r, 4);
    case EMR_EXTTEXTOUTW: {
      const uint32_t n = r.u32(44), dx_at = r.u32(72);
      // Two bytes a character, so a count above half the record can't be right, wherever the text
      // starts.
      if (n > r.size / 2 || !r.has(r.u32(48), size_t(n) * 2)) return false;
      // A zero offset means the text has no advances of its own; otherwise there must be one for
      // every character.
      return dx_at == 0 || n == 0 || r.has(dx_at, size_t(n) * 4);
    }
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
      const size_t each = r.type == EMR_POLYPOLYLINE || r.type == EMR_POLYPOLYGON ? 8 : 4;
      // Held in 64 bits so that neither the products nor the sum of the counts can wrap.
      const uint64_t polys = r.u32(24), points = r.u32(28);
      // The rings are checked first, which keeps the subtraction in the second test from going
      // below zero.
      if (polys > (r.size - 32) / 4 || points > (r.size - 32 - polys * 4) / each) return false;
      uint64_t sum = 0;
      for (uint64_t i = 0; i < polys; ++i) sum += r.u32(32 + size_t(i) * 4);
      // rings_of cuts the point list by these counts, so a larger sum would run past its end.
      // Equality also keeps each single count within what the record can hold.
      return sum == points;
    }
    case EMR_FILLRGN: return region_fits(r, 32, r.u32(24));
    case EMR_FRAMERGN: return region_fits(r, 40, r.u32(24));
    case EMR_INVERTRGN: case EMR_PAINTRGN: return region_fits(r, 28, r.u32(24));
    // A zero length is a valid request without a region, which select_clip_region handles by mode.
    case EMR_EXTSELECTCLIPRGN: return r.u32(8) == 0 || region_fits(r, 16, r.u32(8));
    case EMR_STRETCHBLT: return r.u32(88) == 0 || (r.has(r.u32(84), r.u32(88)) && r.has(r.u32(92), r.u32(96)));
    // Unlike the two block transfers, this type has no form without a source, so both ranges are
    // checked in every case.
    case EMR_STRETCHDIBITS: return r.has(r.u32(48), r.u32(52)) && r.has(r.u32(56), r.u32(60));
    case EMR_BITBLT: return r.u32(88) == 0 || (r.has(r.u32(84), r.u32(88)) && r.has(r.u32(92), r.u32(96)));
    default: return true;
  }
}

// The records must already be checked. Afterwards the context has the stock pen, brush and font
// selected and none of the picture's saved states, but mapping and colours set outside a save stay
// as the picture left them.
void play_emf_records(HDC dc, uint32_t handles, const std::vector<emf_record>& records) {
  emf_player player(dc, handles);
  for (const emf_record& r : records) player.play(r);
  player.finish();
}

}  // namespace metafile

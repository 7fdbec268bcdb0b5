// Arrow geometry: the points where an arrow leaves its start object and
// reaches its end object, the arrowhead's base, the circle of an arc and its
// direction, and the rerouting of flow pipes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/settings.h"
#include "engine/windows/sketch_arrow.h"
#include "engine/windows/sketch_resources.h"

namespace {

// Turns an arrow's end objects and stored points into the geometry that the drawing reads, and
// writes it back into the arrow's record. layout_sketch_arrow chooses by kind: polylines are
// clipped at the objects' edges, pipes are rerouted and then joined to the edges, and the rest
// become an arc through the first point or, when no circle fits, a straight line. Each way fills a
// geometry and ends in store. The records count y downwards while the arc code works with y
// upwards about the circle's centre, so it flips y on the way in and out.
constexpr double TWO_PI = 6.283185307179586;

// The centre and half extents of an end object. A null record gives an empty box at the origin.
struct node_box {
  double x = 0, y = 0, hw = 0, hh = 0;
  int shape = 0;
  uint8_t type = 0;
};

node_box box_of(const uint8_t* r) {
  node_box b;
  if (!r) return b;
  b.x = sk16(r, 8);
  b.y = sk16(r, 10);
  b.hw = sk16(r, 12);
  b.hh = sk16(r, 14);
  b.shape = r[16] & 31;
  b.type = r[2];
  return b;
}

bool round_shape(int shape) { return shape == 2 || shape == 6; }
bool round_shape_polyline(int shape) { return shape == 2 || shape == 4 || shape == 5 || shape == 6 || shape == 11; }
bool box_shape(int shape) { return shape == 0 || shape == 3 || shape == 8; }

// How far along (dx, dy) from the centre the box's edge lies.
double box_exit_factor(const node_box& b, double dx, double dy) {
  // The smaller factor belongs to the side that is reached first. With half extents 20 and 10 and
  // a direction of (40, 10), fx is 0.5 and fy is 1, so the edge lies half way. A zero component
  // cannot be divided by; its 1 leaves the choice to the other axis.
  double fx = dx == 0 ? 1 : b.hw / std::fabs(dx);
  double fy = dy == 0 ? 1 : b.hh / std::fabs(dy);
  return std::min(fx, fy);
}

// Halves move away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
double round_half_away(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Angle in [0, 2π).
double wrap(double a) {
  // fmod keeps the sign of its argument, so a negative rest needs a full turn added: -2 becomes
  // about 4.28.
  a = std::fmod(a, TWO_PI);
  return a < 0 ? a + TWO_PI : a;
}
// From angle a to angle b going the given way (1 counter-clockwise), in [0, 2π).
double turn(double a, double b, int ccw) { return ccw ? wrap(b - a) : wrap(a - b); }

void put_float(uint8_t* p, uint32_t at, double v) {
  float f = static_cast<float>(v);
  std::memcpy(p + at, &f, 4);
}

// The result of one layout. `arc` holds left, top, width and height and stays zero for anything
// but an arc; store writes the zeros too, so an arrow that was an arc before loses its circle, and
// the drawing takes a width of 0 as no arc.
struct geometry {
  double base_x, base_y;
  int32_t arc[4] = {0, 0, 0, 0};
  int32_t start_x, start_y;
  int32_t direction = 0;
  int32_t tip_x, tip_y;
};

void store(uint8_t* a, const geometry& g) {
  put_float(a, SA_BASE_X, g.base_x);
  put_float(a, SA_BASE_Y, g.base_y);
  for (int i = 0; i < 4; ++i) sk_put32(a, SA_ARC_LEFT + 4 * i, g.arc[i]);
  sk_put32(a, SA_START_X, g.start_x);
  sk_put32(a, SA_START_Y, g.start_y);
  sk_put32(a, SA_DIRECTION, g.direction);
  sk_put16(a, SA_TIP_X, g.tip_x);
  sk_put16(a, SA_TIP_Y, g.tip_y);
}

int point_count(const uint8_t* a) { return std::max(1, static_cast<int>(a[13])); }
int16_t point(const uint8_t* a, int i, int axis) { return sk16(a, SA_POINTS + 4 * i + 2 * axis); }
void set_point(uint8_t* a, int i, int32_t x, int32_t y) {
  sk_put16(a, SA_POINTS + 4 * i, x);
  sk_put16(a, SA_POINTS + 4 * i + 2, y);
}

// The base lies `length` back from the tip towards (fx, fy).
void base_towards(geometry* g, double fx, double fy, double length, bool head) {
  g->base_x = g->tip_x;
  g->base_y = g->tip_y;
  if (!head) return;
  // The step back is a fraction of the whole distance: a tip at (100, 0) seen from the origin with
  // length 10 gives f = 0.1 and a base at (90, 0). When both points coincide, the differences are
  // zero and the base stays on the tip.
  double dx = g->tip_x - fx, dy = g->tip_y - fy;
  double d = std::hypot(dx, dy);
  double f = d == 0 ? 1 : length / d;
  g->base_x = g->tip_x - dx * f;
  g->base_y = g->tip_y - dy * f;
}

void layout_straight_arrow(uint8_t* a, const node_box& f, const node_box& t, const sketch_head_size& head, bool has_head) {
  geometry g;
  double dx = t.x - f.x, dy = t.y - f.y;
  // Centres closer than a head's length count as that far apart, which keeps the quotients below
  // bounded.
  double o = std::max(std::hypot(dx, dy), head.length);
  double s = o == 0 ? 0 : round_shape(f.shape) ? f.hw / o : box_exit_factor(f, dx, dy);
  g.start_x = static_cast<int32_t>(f.x + std::trunc(dx * s));
  g.start_y = static_cast<int32_t>(f.y + std::trunc(dy * s));
  // s and e are fractions of the way between the centres. For round objects 100 apart with half
  // widths 20 and 30, s is 0.2 and e is 0.7, so the line runs from 20 to 70.
  double e = o == 0 ? 0 : round_shape(t.shape) ? 1 - t.hw / o : 1 - box_exit_factor(t, dx, dy);
  g.tip_x = static_cast<int32_t>(std::trunc(f.x + e * dx));
  g.tip_y = static_cast<int32_t>(std::trunc(f.y + e * dy));
  if (!has_head) {
    g.base_x = g.tip_x;
    g.base_y = g.tip_y;
  } else if (e >= s) {
    base_towards(&g, g.start_x, g.start_y, head.length, true);
  } else {
    // Here the objects overlap and the start lies beyond the tip. A base taken towards the start
    // would turn the head round, so the direction between the centres is used.
    g.base_x = g.tip_x - head.length * dx / o;
    g.base_y = g.tip_y - head.length * dy / o;
  }
  store(a, g);
  // A straight arrow keeps one point, set to the middle of its line; delay marks and labels are
  // placed there.
  a[13] = 1;
  set_point(a, 0, static_cast<int32_t>(std::trunc((g.start_x + g.base_x) * 0.5)),
            static_cast<int32_t>(std::trunc((g.start_y + g.base_y) * 0.5)));
}

void clip_arrow_to_box_edge(uint8_t* a, const node_box& f, const node_box& t, const sketch_head_size& head, bool has_head) {
  geometry g;
  int n = point_count(a);
  double px = point(a, 0, 0), py = point(a, 0, 1);
  // The start is clipped on the line to the first point and the tip on the line from the last one.
  // With a single point both lines meet in it.
  double dx = px - f.x, dy = py - f.y, d = std::hypot(dx, dy);
  double s = d == 0 ? 0 : round_shape_polyline(f.shape) ? f.hw / d : box_exit_factor(f, dx, dy);
  g.start_x = static_cast<int32_t>(f.x + std::trunc(dx * s));
  g.start_y = static_cast<int32_t>(f.y + std::trunc(dy * s));
  double lx = point(a, n - 1, 0), ly = point(a, n - 1, 1);
  dx = t.x - lx;
  dy = t.y - ly;
  d = std::hypot(dx, dy);
  double o = d == 0 ? 0 : round_shape_polyline(t.shape) ? t.hw / d : box_exit_factor(t, dx, dy);
  // `o` is measured back from the end object's centre, hence 1 - o from the last point: with that
  // point at 0, the centre at 100 and a half width of 25, the tip lands at 75.
  g.tip_x = static_cast<int32_t>(std::trunc(lx + dx * (1 - o)));
  g.tip_y = static_cast<int32_t>(std::trunc(ly + dy * (1 - o)));
  base_towards(&g, lx, ly, head.length, has_head);
  store(a, g);
}

// Where a pipe meets an end object, towards the point (px, py).
void pipe_end(const node_box& b, bool at_centre, double px, double py, int32_t* x, int32_t* y) {
  double ex = b.x, ey = b.y;
  if (!at_centre) {
    // The end slides along the box to line up with the point, so the pipe meets the edge at a
    // right angle. For a box at (100, 100) with half extents 20 and 10 and a point at (200, 105),
    // y becomes 105 and the end lies at (120, 105).
    if (box_shape(b.shape) && b.x != px && b.y != py) {
      if (px < b.x - b.hw || px > b.x + b.hw)
        ey = py;
      else
        ex = px;
    }
    // An end in the same column as the point goes to the upper or lower edge, and any other to the
    // left or right one.
    if (ex == px)
      ey += py < ey ? -b.hh : b.hh;
    else
      ex += px < ex ? -b.hw : b.hw;
  }
  *x = static_cast<int32_t>(ex);
  *y = static_cast<int32_t>(ey);
}

void route_pipe_ends(uint8_t* a, const node_box& f, const node_box& t, const sketch_head_size& head, bool has_head) {
  geometry g;
  int n = point_count(a);
  // A pipe runs to the centre of a valve, except for shape 5, where it stops at the edge like at
  // any other object.
  bool f_centre = f.type == SK_VALVE && f.shape != 5;
  pipe_end(f, f_centre, point(a, 0, 0), point(a, 0, 1), &g.start_x, &g.start_y);
  node_box end = t;
  if (end.type == SK_VALVE && end.shape == 5) end.shape = 2;
  bool t_centre = t.type == SK_VALVE && t.shape != 5;
  double lx = point(a, n - 1, 0), ly = point(a, n - 1, 1);
  pipe_end(end, t_centre, lx, ly, &g.tip_x, &g.tip_y);
  base_towards(&g, lx, ly, head.length, has_head);
  store(a, g);
}

// The first crossing of the circle (radius r about the origin, y up) with
// the box's sides, walking from angle `from` the given way; false when the
// circle misses the box.
bool arc_exit_point(const node_box& b, double cx, double cy, double r, double from, int ccw, double* angle) {
  // The box's sides as seen from the circle's centre, with y turned upwards: cy = 100, a box at y
  // = 80 and a half height of 10 give a bottom of 10 and a top of 30.
  double left = b.x - b.hw - cx, right = b.x + b.hw - cx;
  double bottom = cy - b.y - b.hh, top = cy - b.y + b.hh;
  double best = -1, best_angle = 0;
  auto consider = [&](double x, double y) {
    double th = std::atan2(y, x);
    // The crossing with the smallest turn from the starting angle is the one met first on the
    // walk.
    double d = turn(from, th, ccw);
    if (best < 0 || d < best) best = d, best_angle = th;
  };
  for (double y : {bottom, top}) {
    // A negative q means that the side's line misses the circle. With r = 10 and y = 6, q is 0.64
    // and x is 8 or -8; a crossing counts only where it lies within the side itself.
    double q = 1 - y * y / (r * r);
    if (q < 0) continue;
    double x = r * std::sqrt(q);
    for (double sx : {x, -x})
      if (sx >= left && sx <= right) consider(sx, y);
  }
  for (double x : {left, right}) {
    double q = 1 - x * x / (r * r);
    if (q < 0) continue;
    double y = r * std::sqrt(q);
    for (double sy : {y, -y})
      if (sy >= bottom && sy <= top) consider(x, sy);
  }
  if (best < 0) return false;
  *angle = best_angle;
  return true;
}

bool layout_arc(uint8_t* a, const node_box& f, const node_box& t, const sketch_head_size& head, bool has_head) {
  int32_t cx = 0, cy = 0, r = 0;
  double qx = point(a, 0, 0), qy = point(a, 0, 1);
  if (!circle_through_points(f.x, f.y, qx, qy, t.x, t.y, &cx, &cy, &r) || r <= 0) return false;
  double A = std::atan2(cy - f.y, f.x - cx);
  double Q = std::atan2(cy - qy, qx - cx);
  double E = std::atan2(cy - t.y, t.x - cx);
  // The arc goes counter-clockwise when that walk from A to E passes Q. If A is not below E, the
  // walk crosses the jump from π to -π, so Q may lie after A or before E: A = 3, Q = 3.1 and E =
  // -3 give 1.
  int ccw = A < E ? (A < Q && Q < E) : (Q >= A || Q <= E);
  geometry g;
  // Leaving the start object, walking from A the arc's way.
  double sx, sy, s_angle;
  if (round_shape(f.shape)) {
    double R = std::hypot(f.x - cx, f.y - cy);
    // A chord of length c on a circle of radius R spans 2 * asin(c / 2R), so the arc leaves a
    // round object one half width from its centre: 20 on a radius of 100 is about 0.2 radians. The
    // cap at 1 keeps asin defined when the object is larger than the circle.
    double half = R == 0 ? 1 : std::min(1.0, f.hw / (2 * R));
    s_angle = A + (ccw ? 2 : -2) * std::asin(half);
    sx = std::trunc(R * std::cos(s_angle) + 0.5);
    sy = std::trunc(R * std::sin(s_angle) + 0.5);
  } else if (arc_exit_point(f, cx, cy, r, A, ccw, &s_angle)) {
    sx = round_half_away(r * std::cos(s_angle));
    sy = round_half_away(r * std::sin(s_angle));
  } else {
    // The circle does not cross the box's edge, so the arc starts at the object's centre.
    s_angle = A;
    sx = f.x - cx;
    sy = cy - f.y;
  }
  // Reaching the end object, walking back from E.
  double tx, ty, t_angle, bx, by;
  // Walking back from E goes against the arc, so angles grow for a clockwise arc and shrink for a
  // counter-clockwise one.
  int back = !ccw;
  double step_sign = back ? 1 : -1;
  if (round_shape(t.shape)) {
    double R = std::hypot(t.x - cx, t.y - cy);
    double half = R == 0 ? 1 : std::min(1.0, t.hw / (2 * R));
    t_angle = E + step_sign * 2 * std::asin(half);
    tx = std::trunc(R * std::cos(t_angle) + 0.5);
    ty = std::trunc(R * std::sin(t_angle) + 0.5);
    // The base lies a further chord of the head's length back along the circle, so that the head
    // follows the curve.
    double b_angle = t_angle + step_sign * 2 * std::asin(std::min(1.0, R == 0 ? 1 : head.length / R * 0.5));
    bx = has_head ? R * std::cos(b_angle) + 0.5 : tx;
    by = has_head ? R * std::sin(b_angle) - 0.5 : ty;
  } else {
    if (arc_exit_point(t, cx, cy, r, E, back, &t_angle)) {
      tx = round_half_away(r * std::cos(t_angle));
      ty = round_half_away(r * std::sin(t_angle));
    } else {
      t_angle = E;
      tx = t.x - cx;
      ty = cy - t.y;
    }
    double b_angle = t_angle + step_sign * 2 * std::asin(std::min(1.0, head.length / r * 0.5));
    bx = has_head ? r * std::cos(b_angle) : tx;
    by = has_head ? r * std::sin(b_angle) : ty;
  }
  // The objects may cover the whole arc: then only the head is drawn.
  double S = turn(A, s_angle, ccw), U = turn(t_angle, E, ccw), span = turn(A, E, ccw);
  // S and U are the parts of the arc inside the start and end objects. When they add up to more
  // than the whole, as 1.0 and 0.8 do against 1.5, no line is left between them, and -1 tells the
  // drawing to leave it out.
  g.direction = S + U > span ? -1 : ccw;
  g.start_x = static_cast<int32_t>(cx + sx);
  g.start_y = static_cast<int32_t>(cy - sy);
  g.tip_x = static_cast<int32_t>(cx + tx);
  g.tip_y = static_cast<int32_t>(cy - ty);
  g.base_x = cx + bx;
  g.base_y = cy - by;
  // The square around the circle as left, top, width and height, the form in which Arc's rectangle
  // is rebuilt when drawing.
  g.arc[0] = cx - r;
  g.arc[1] = cy - r;
  g.arc[2] = 2 * r;
  g.arc[3] = 2 * r;
  store(a, g);
  return true;
}

}  // namespace

sketch_head_size sketch_arrow_head(int style) {
  sketch_head_size h;
  h.width = engine_settings.arrowhead_size[1] > 0 ? engine_settings.arrowhead_size[1] : DEFAULT_ARROWHEAD_WIDTH;
  h.length = engine_settings.arrowhead_size[0] > 0 ? engine_settings.arrowhead_size[0] : DEFAULT_ARROWHEAD_LENGTH;
  // The ratio is fixed when the sketch's pictures load.
  h.ratio = sketch_head_ratio > 0 ? sketch_head_ratio : h.width / h.length * 0.5;
  // Thick lines and pipes get wider heads of the same proportions.
  if (style > 20)
    h.width += 2 * style - 40;
  else if (style > 10)
    h.width += style - 10;
  // The length follows the widened head so that its proportions hold. Style 24 adds 2 * 24 - 40 =
  // 8 to the width, twice the pipe's distance of 4; a width of 8 thus becomes 16, and with a ratio
  // of 0.5 the length is 16 as well.
  if (style > 10) h.length = std::trunc(h.width / h.ratio * 0.5);
  return h;
}

int circle_through_points(double x1, double y1, double x2, double y2, double x3, double y3, int32_t* cx, int32_t* cy,
                          int32_t* radius) {
  // The centre is where the perpendicular bisectors of points 1-2 and 1-3 cross. The y differences
  // are taken the other way round from the x ones, so (dy13, dx13) is at right angles to 1-3, and
  // u is how far to go along it from that pair's midpoint. For (0, 0), (50, 50) and (100, 0), u is
  // 0 and the centre is (50, 0) with radius 50.
  double dx12 = x1 - x2, dx13 = x1 - x3, dy12 = y2 - y1, dy13 = y3 - y1;
  double m12x = std::trunc((x1 + x2) / 2), m12y = (y1 + y2) * 0.5;
  double m13x = std::trunc((x1 + x3) / 2), m13y = (y1 + y3) * 0.5;
  double u;
  if (std::fabs(dx12) > 0.0001) {
    double d = dy13 - dx13 * dy12 / dx12;
    // A divisor near zero means that the bisectors are parallel, so the points lie in one line.
    if (std::fabs(d) <= 0.0001) return 0;
    u = ((m12x - m13x) + (m13y - m12y) * dy12 / dx12) / d;
  } else {
    // This branch serves points 1 and 2 in one column, where dividing by dx12 is not possible. If
    // dy12 is tiny as well, the two points coincide and no circle is fixed.
    if (std::fabs(dy12) <= 0.001) return 0;
    double d = dx13 - dy13 * dx12 / dy12;
    if (std::fabs(d) <= 0.0001) return 0;
    u = ((m12y - m13y) + (m13x - m12x) * dx12 / dy12) / d;
  }
  double ccx = round_half_away(m13x + u * dy13), ccy = round_half_away(m13y + u * dx13);
  double r = std::hypot(x1 - ccx, y1 - ccy);
  // Written as a negation so that a radius that is not a number fails too. The caller then lays
  // the arrow out as a straight line.
  if (!(r < 2500)) return 0;
  *cx = static_cast<int32_t>(ccx);
  *cy = static_cast<int32_t>(ccy);
  *radius = static_cast<int32_t>(r + 0.5);
  return 1;
}

void reroute_pipe(uint8_t* a, const uint8_t* from, const uint8_t* to) {
  node_box s = box_of(from), e = box_of(to);
  // Objects of other shapes count as bare points, so the pipe is aimed at their centres.
  if (!box_shape(s.shape)) s.hw = s.hh = 0;
  if (!box_shape(e.shape)) e.hw = e.hh = 0;
  int n = point_count(a);
  if (n == 1) {
    double c = s.x, av = s.y, f = s.hw, g = s.hh, ex = e.x, d = e.y, h = e.hw, l = e.hh;
    double ox = point(a, 0, 0), oy = point(a, 0, 1), px, py;
    // The objects share a range of heights, so one horizontal pipe can join them. Its y is the
    // start's centre, held within the end object's span: a start at 100 and an end spanning 70 to
    // 90 give 90. The point goes to the middle of the gap between them, or half way between the
    // centres if there is no gap.
    if (av - g < d + l && d - l < av + g) {
      py = d + l < av ? d + l : av < d - l ? d - l : av;
      const node_box& left = s.x <= e.x ? s : e;
      const node_box& right = s.x <= e.x ? e : s;
      px = left.x + left.hw < right.x - right.hw ? std::trunc((left.x + left.hw + right.x - right.hw) / 2)
                                                 : std::trunc((c + ex) / 2);
    } else if (c - f < ex + h && ex - h < c + f) {
      // The same for objects that share a range of columns, with a vertical pipe.
      px = ex + h < c ? ex + h : c < ex - h ? ex - h : c;
      const node_box& upper = s.y <= e.y ? s : e;
      const node_box& lower = s.y <= e.y ? e : s;
      py = upper.y + upper.hh < lower.y - lower.hh ? std::trunc((upper.y + upper.hh + lower.y - lower.hh) / 2)
                                                   : std::trunc((av + d) / 2);
    } else {
      // With no shared range the pipe needs one corner, and two places are possible: (c, d) and
      // (ex, av). The one nearer to the old point wins, so the old point decides which way the
      // pipe bends.
      double d1 = std::hypot(ox - c, oy - d), d2 = std::hypot(ox - ex, oy - av);
      if (d1 < d2)
        px = c, py = d;
      else
        px = ex, py = av;
    }
    set_point(a, 0, static_cast<int32_t>(px), static_cast<int32_t>(py));
    return;
  }
  // The end segments leave their objects at right angles.
  auto square = [&](const node_box& b, int moved, int next) {
    double nx = point(a, next, 0), ny = point(a, next, 1);
    bool in_x = nx >= b.x - b.hw && nx <= b.x + b.hw, in_y = ny >= b.y - b.hh && ny <= b.y + b.hh;
    bool boxed = b.hw > 0 || b.hh > 0;
    // The next point lies level with the box or straight above or below it, so the pipe leaves
    // from the side that faces it and the moved point goes half way between the two. A side at y =
    // 110 and a next point at 150 give 130.
    if (boxed && (in_x || in_y)) {
      if (ny < b.y - b.hh || ny > b.y + b.hh) {
        double side = ny < b.y ? b.y - b.hh : b.y + b.hh;
        set_point(a, moved, static_cast<int32_t>(nx), static_cast<int32_t>(std::trunc((side + ny) / 2)));
      } else {
        double side = nx < b.x ? b.x - b.hw : b.x + b.hw;
        set_point(a, moved, static_cast<int32_t>(std::trunc((side + nx) / 2)), static_cast<int32_t>(ny));
      }
    } else if (ny < b.y - b.hh || ny > b.y + b.hh) {
      // The next point is off to a corner, or the object counts as a bare point. The moved point
      // becomes a bend straight above or below the object's centre, level with the next point.
      set_point(a, moved, static_cast<int32_t>(b.x), static_cast<int32_t>(ny));
    } else {
      set_point(a, moved, static_cast<int32_t>(nx), static_cast<int32_t>(b.y));
    }
  };
  // The order matters with two points: the end is squared against the first point after that one
  // has been moved. A single point has returned above, so n - 2 is a valid index.
  square(s, 0, 1);
  square(e, n - 1, n - 2);
}

void layout_sketch_arrow(sketch_fields* sketch, uint8_t* a) {
  const uint8_t* from = sketch_object(sketch->view, static_cast<uint16_t>(sk16(a, 4)));
  const uint8_t* to = sketch_object(sketch->view, static_cast<uint16_t>(sk16(a, 6)));
  if (!from || !to || from[2] < SK_VARIABLE || to[2] < SK_VARIABLE) {
    a[5] = a[4] = 0;  // an arrow that lost an end is not drawn
    return;
  }
  node_box f = box_of(from), t = box_of(to);
  sketch_head_size head = sketch_arrow_head(a[11]);
  bool has_head = !(a[8] & 0x20);
  int kind = a[8] & 0x9F;
  if (kind == 3) {
    clip_arrow_to_box_edge(a, f, t, head, has_head);
  } else if (kind == 4) {
    // Rerouting comes first, because the pipe's ends are then joined to the points it has moved.
    reroute_pipe(a, from, to);
    route_pipe_ends(a, f, t, head, has_head);
  } else if (kind == 0 || !layout_arc(a, f, t, head, has_head)) {
    // Reached for kind 0 and when no circle fits. layout_arc gives up before it stores anything,
    // so the record holds no half of an arc.
    layout_straight_arrow(a, f, t, head, has_head);
  }
}

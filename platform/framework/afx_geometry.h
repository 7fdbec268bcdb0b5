/*
 * Gives the plain Win32 point, size and rectangle records constructors, operators and in-place
 * edits, adding no fields of their own. Points and sizes combine into new points, and both can
 * shift a rectangle. Most rectangle operators copy the object and reuse the in-place methods, so
 * the rules for overlap and empty rectangles sit in IntersectRect and UnionRect. Edges are kept as
 * given, and a rectangle may be inverted until NormalizeRect is called.
 */
#pragma once
// CPoint, CSize and CRect: the Win32 records with arithmetic. They derive
// from POINT, SIZE and RECT, so they pass wherever those are taken. Right and
// bottom edges are exclusive.
#include <algorithm>

#include "platform/win32/visual_types.h"

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int x, int y) : SIZE{x, y} {}
  CSize(SIZE s) : SIZE(s) {}
  // Explicit, as is the CPoint constructor from a SIZE, so a position and an extent are never
  // exchanged by accident.
  explicit CSize(POINT p) : SIZE{p.x, p.y} {}
  bool operator==(SIZE o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(SIZE o) const { return !(*this == o); }
  CSize& operator+=(SIZE o) { cx += o.cx; cy += o.cy; return *this; }
  CSize& operator-=(SIZE o) { cx -= o.cx; cy -= o.cy; return *this; }
  CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
  CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  void SetSize(int x, int y) { cx = x; cy = y; }
};

// The constructor from a packed word sign-extends both halves, which keeps coordinates left of or
// above the origin negative: 0xFFFE0003 gives x 3 and y -2.
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  CPoint(POINT p) : POINT(p) {}
  explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
  // The low and high 16 bits (signed) of a message's point word.
  explicit CPoint(DWORD packed)
      : POINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)} {}
  void SetPoint(int x_, int y_) { x = x_; y = y_; }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  bool operator==(POINT o) const { return x == o.x && y == o.y; }
  bool operator!=(POINT o) const { return !(*this == o); }
  CPoint& operator+=(SIZE s) { Offset(s); return *this; }
  CPoint& operator-=(SIZE s) { Offset(-s.cx, -s.cy); return *this; }
  CPoint& operator+=(POINT p) { Offset(p); return *this; }
  // Stays a point, unlike the binary minus between two points, which gives a CSize.
  CPoint& operator-=(POINT p) { Offset(-p.x, -p.y); return *this; }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  // The difference of two points is a size.
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  // A null pointer gives the zero rectangle, which UnionRect relies on to treat a null argument as
  // empty.
  CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT top_left, POINT bottom_right) : RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y} {}

  // Lets a CRect be passed without "&" where an API takes a RECT pointer.
  operator RECT*() { return this; }
  operator const RECT*() const { return this; }

  // Negative when left lies beyond right; call NormalizeRect first if the edges may be swapped.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division drops the half towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Inverted rectangles count as empty too. (5, 5, 5, 5) is empty but not null, as IsRectNull
  // wants all four edges at zero.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // With edges 0 and 10, 0 is inside and 10 is not, so adjoining rectangles never share a point.
  // An inverted rectangle contains nothing.
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool EqualRect(const RECT* r) const { return r && *this == *r; }

  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(const RECT* r) { if (r) *static_cast<RECT*>(this) = *r; }
  // Moves only this corner, so the size changes; MoveToXY shifts the whole rectangle.
  void SetTopLeft(POINT p) { left = p.x; top = p.y; }
  void SetBottomRight(POINT p) { right = p.x; bottom = p.y; }

  // Both sides move, so the width grows by twice dx: edges 10 and 20 with dx 3 become 7 and 23,
  // width 16.
  void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  // The argument is read as four margins, not as a position.
  void InflateRect(const RECT& r) { left -= r.left; top -= r.top; right += r.right; bottom += r.bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Nothing stops the edges from crossing: 10 and 14 deflated by 3 become 13 and 11, an empty
  // rectangle.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(const RECT& r) { left += r.left; top += r.top; right -= r.right; bottom -= r.bottom; }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // The right edge is moved first because the shift is measured from the old left: edges 10 and 30
  // moved to 50 become 50 and 70.
  void MoveToX(int x) { right += x - left; left = x; }
  void MoveToY(int y) { bottom += y - top; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // FALSE (and an empty rectangle) when they do not overlap.
  bool IntersectRect(const RECT* a, const RECT* b) {
    // Built in a local because operator&= passes this object as one of the inputs. Edges 0 to 10
    // and 5 to 15 give 5 to 10; 0 to 10 and 10 to 20 only touch and count as no overlap.
    const CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                  std::min(a->bottom, b->bottom));
    if (r.IsRectEmpty()) {
      SetRectEmpty();
      return false;
    }
    *this = r;
    return true;
  }
  // Empty rectangles take no part; FALSE when both are empty.
  bool UnionRect(const RECT* a, const RECT* b) {
    // Without this test an empty rectangle at the origin would stretch the result to (0, 0).
    const bool ea = CRect(a).IsRectEmpty(), eb = CRect(b).IsRectEmpty();
    if (ea && eb) {
      SetRectEmpty();
      return false;
    }
    if (ea) return (*this = *b), true;
    if (eb) return (*this = *a), true;
    // The result is the bounding box, gaps included: 0 to 10 with 20 to 30 gives 0 to 30. All four
    // values are computed before SetRect stores them, so either input may be this object.
    SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom));
    return true;
  }

  // Compares edges, not areas: two empty rectangles at different places are unequal.
  bool operator==(const RECT& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  CRect& operator+=(POINT p) { OffsetRect(p); return *this; }
  CRect& operator+=(SIZE s) { OffsetRect(s); return *this; }
  CRect& operator-=(POINT p) { OffsetRect(-p.x, -p.y); return *this; }
  CRect& operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); return *this; }
  // The returned flag is dropped here; without an overlap the object becomes (0, 0, 0, 0), which
  // IsRectEmpty detects.
  CRect& operator&=(const RECT& r) { IntersectRect(this, &r); return *this; }
  CRect& operator|=(const RECT& r) { UnionRect(this, &r); return *this; }
  CRect operator+(POINT p) const { CRect r(*this); r += p; return r; }
  CRect operator-(POINT p) const { CRect r(*this); r -= p; return r; }
  CRect operator+(SIZE s) const { CRect r(*this); r += s; return r; }
  CRect operator-(SIZE s) const { CRect r(*this); r -= s; return r; }
  CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(this, &o); return r; }
  CRect operator|(const RECT& o) const { CRect r; r.UnionRect(this, &o); return r; }
};

/*
 * Draws, hit-tests, resizes and stores the shapes of a screen, and keeps the list that owns them.
 * Edge and corner handles are computed from the stored rectangle; a drag changes its edges through
 * MoveHandleTo, and MoveTo decides whether the result is taken. The rectangle is kept as dragged,
 * possibly inverted, and is normalized just where an ordered one is needed. Loading builds a list
 * aside and hands it over once every shape has been read.
 */
#include "ui/screens/draw_objects.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <unordered_set>

#include "ui/controls/design_state.h"
#include "ui/core/delvo_app.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/screen_view.h"

IMPLEMENT_SERIAL(CDrawObj, CObject, 1)

CDrawObj::CDrawObj(const CRect& rect) : m_position(rect) {}

CDrawObj::~CDrawObj() {
  // The editing state never points at a shape that is gone.
  draw_edit_state& state = DrawEditState();
  if (state.selected == this) {
    state.selected = nullptr;
    state.drag_mode = 0;
    state.drag_handle = 0;
  }
}

void CDrawObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int(1) << m_bFilled << m_nPenWidth << DWORD(m_clrFill) << DWORD(m_clrPen) << m_nShape;
    ar << int(m_position.left) << int(m_position.top) << int(m_position.right) << int(m_position.bottom);
    if (m_nShape == DRAW_ROUND_RECTANGLE) ar << int(m_corner.cx) << int(m_corner.cy);
    return;
  }
  int version = 0, shape = 0;
  DWORD fill = 0, pen = 0;
  ar >> version >> m_bFilled >> m_nPenWidth >> fill >> pen >> shape;
  m_clrFill = fill;
  m_clrPen = pen;
  // An unknown shape code keeps the shape the object had.
  if (shape >= DRAW_RECTANGLE && shape <= DRAW_LINE) m_nShape = shape;
  int l = 0, t = 0, r = 0, b = 0;
  ar >> l >> t >> r >> b;
  m_position = CRect(l, t, r, b);
  // The shape code taken above decides whether two more integers follow. The storing side tests
  // the same field, so both must change together.
  if (m_nShape == DRAW_ROUND_RECTANGLE) {
    int w = 0, h = 0;
    ar >> w >> h;
    m_corner = CSize(w, h);
  }
}

CRect CDrawObj::Normalized() const {
  CRect r = m_position;
  r.NormalizeRect();
  return r;
}

void CDrawObj::Draw(CDC* dc) {
  if (!dc) return;
  HDC h = dc->GetSafeHdc();
  HPEN pen = ::CreatePen(PS_SOLID, m_nPenWidth, m_clrPen);
  HBRUSH brush = m_bFilled ? ::CreateSolidBrush(m_clrFill) : nullptr;
  HGDIOBJ old_pen = ::SelectObject(h, pen);
  // Without a fill the stock null brush leaves the inside untouched; the brush already in the
  // device context would fill it.
  HGDIOBJ old_brush = ::SelectObject(h, brush ? reinterpret_cast<HGDIOBJ>(brush) : ::GetStockObject(NULL_BRUSH));
  const CRect& r = m_position;
  switch (m_nShape) {
    case DRAW_ROUND_RECTANGLE: ::RoundRect(h, r.left, r.top, r.right, r.bottom, m_corner.cx, m_corner.cy); break;
    case DRAW_ELLIPSE: ::Ellipse(h, r.left, r.top, r.right, r.bottom); break;
    case DRAW_LINE:
      ::MoveToEx(h, r.left, r.top, nullptr);
      ::LineTo(h, r.right, r.bottom);
      break;
    default: ::Rectangle(h, r.left, r.top, r.right, r.bottom); break;
  }
  ::SelectObject(h, old_pen);
  ::SelectObject(h, old_brush);
  ::DeleteObject(pen);
  // Both objects are deleted after the old ones are back in the device context, since GDI objects
  // must not be deleted while selected.
  if (brush) ::DeleteObject(brush);
}

int CDrawObj::HandleCount() const {
  switch (m_nShape) {
    case DRAW_LINE: return 2;
    case DRAW_ROUND_RECTANGLE: return 9;
    default: return 8;
  }
}

// Handles 1 to 8 follow the stored edges, not what is on screen: in a fully inverted rectangle
// handle 1 lies at the lower right. A drag can thus cross the opposite edge and keep its handle.
CPoint CDrawObj::HandlePoint(int handle) const {
  const CRect& r = m_position;
  // A line's second handle is its end.
  if (m_nShape == DRAW_LINE && handle == 2) handle = 5;
  const int cx = (r.right - r.left) / 2 + r.left;
  const int cy = (r.bottom - r.top) / 2 + r.top;
  switch (handle) {
    case 1: return CPoint(r.left, r.top);
    case 2: return CPoint(cx, r.top);
    case 3: return CPoint(r.right, r.top);
    case 4: return CPoint(r.right, cy);
    case 5: return CPoint(r.right, r.bottom);
    case 6: return CPoint(cx, r.bottom);
    case 7: return CPoint(r.left, r.bottom);
    case 8: return CPoint(r.left, cy);
    case 9: {
      // The corner handle lies half a corner in from the lower right of the ordered rectangle:
      // right 100, bottom 60 and a 16 x 16 corner give (92, 52).
      const CRect n = Normalized();
      return CPoint(n.right - m_corner.cx / 2, n.bottom - m_corner.cy / 2);
    }
    default: return CPoint(0, 0);
  }
}

void CDrawObj::DrawHandles(CDC* dc) {
  if (!dc) return;
  for (int i = 1; i <= HandleCount(); ++i) {
    const CPoint p = HandlePoint(i);
    ::PatBlt(dc->GetSafeHdc(), p.x - 3, p.y - 3, 7, 7, DSTINVERT);
  }
}

int CDrawObj::HandleAt(int x, int y) const {
  for (int i = 1; i <= HandleCount(); ++i) {
    const CPoint p = HandlePoint(i);
    // PtInRect leaves out the right and bottom edges, so a handle at x = 20 takes 15 to 24. A
    // line's second handle is reported as 5, the number MoveHandleTo needs to move its end.
    if (CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5).PtInRect(CPoint(x, y))) return m_nShape == DRAW_LINE && i == 2 ? 5 : i;
  }
  return 0;
}

HCURSOR CDrawObj::GetHandleCursor(int handle) {
  LPCWSTR shape;
  switch (handle) {
    case 1: case 5: shape = IDC_SIZENWSE; break;
    case 2: case 6: shape = IDC_SIZENS; break;
    case 3: case 7: shape = IDC_SIZENESW; break;
    case 4: case 8: shape = IDC_SIZEWE; break;
    case 9: shape = IDC_SIZEALL; break;
    default: shape = IDC_ARROW; break;
  }
  return ::LoadCursorW(nullptr, shape);
}

void CDrawObj::Invalidate(CScreenView* view) {
  if (!view || !view->GetSafeHwnd()) return;
  CRect r = Normalized();
  r.InflateRect(m_nPenWidth + 5, m_nPenWidth + 5);
  ::InvalidateRect(view->GetSafeHwnd(), &r, FALSE);
}

void CDrawObj::MoveTo(const CRect& rect, CScreenView* view) {
  if (rect == m_position) return;
  // Both sides must be small to refuse: a line of 200 x 0 is accepted, 5 x 4 is not. A shape being
  // drawn keeps its empty rectangle until then, which lets CRectTool tell a click from a drag.
  if (std::abs(rect.Width()) <= 5 && std::abs(rect.Height()) <= 5) return;
  // Called before and after the assignment because Invalidate works from m_position; one call
  // alone would miss the old or the new area.
  Invalidate(view);
  m_position = rect;
  Invalidate(view);
  if (view) view->GetScreenDoc()->SetModifiedFlag(TRUE);
}

void CDrawObj::MoveHandleTo(int handle, int x, int y, CScreenView* view) {
  if (m_nShape == DRAW_ROUND_RECTANGLE && handle == 9) {
    const CRect n = Normalized();
    const int cx = n.left + (n.right - n.left) / 2;
    const int cy = n.top + (n.bottom - n.top) / 2;
    // The point is held between the centre and one pixel inside the edge, and the corner is twice
    // its distance from the edge. For a rectangle from 0 to 100, x = 90 gives a width of 20, x =
    // 30 is held at 50 and gives 100, and x = 200 is held at 99 and gives 2.
    const int px = std::max(cx, std::min(x, n.right - 1));
    const int py = std::max(cy, std::min(y, n.bottom - 1));
    m_corner = CSize(2 * (n.right - px), 2 * (n.bottom - py));
    Invalidate(view);
    return;
  }
  CRect r = m_position;
  switch (handle) {
    case 1: r.left = x, r.top = y; break;
    case 2: r.top = y; break;
    case 3: r.right = x, r.top = y; break;
    case 4: r.right = x; break;
    case 5: r.right = x, r.bottom = y; break;
    case 6: r.bottom = y; break;
    case 7: r.bottom = y, r.left = x; break;
    case 8: r.left = x; break;
    default: break;
  }
  MoveTo(r, view);
}

int CDrawObj::EditProperties(CScreenView* view) {
  if (!GetDesignState()) return -1;
  const int result = DelvoSetDrawObject(&m_bFilled, &m_clrFill, &m_clrPen, &m_nPenWidth);
  if (result != IDOK) return result;
  Invalidate(view);
  if (view) view->GetScreenDoc()->SetModifiedFlag(TRUE);
  return 0;
}

// m_bFromTemplate stays 0 whatever the source has, so a copy of a template shape is written once
// it is in a list. The caller owns the new object.
CDrawObj* CDrawObj::Clone() const {
  auto* copy = new CDrawObj(m_position);
  copy->m_bFilled = m_bFilled;
  copy->m_nPenWidth = m_nPenWidth;
  copy->m_clrFill = m_clrFill;
  copy->m_clrPen = m_clrPen;
  copy->m_corner = m_corner;
  copy->m_nShape = m_nShape;
  return copy;
}

CDrawObjsArray::~CDrawObjsArray() { DeleteAll(); }

void CDrawObjsArray::DeleteAll() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
  RemoveAll();
}

void CDrawObjsArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Counted first because the stored number must match the objects that follow: five shapes with
    // two from the template store 3.
    DWORD_PTR kept = 0;
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (!GetAt(i)->m_bFromTemplate) ++kept;
    ar.WriteCount(kept);
    for (INT_PTR i = 0; i < GetSize(); ++i)
      if (!GetAt(i)->m_bFromTemplate) ar.WriteObject(GetAt(i));
    return;
  }
  const DWORD_PTR count = ar.ReadCount();
  ar.CheckRemaining(count, 2);  // every object takes at least its tag
  // Owns the shapes while reading: if a later one throws, its destructor deletes those read so far
  // and this list is unchanged.
  CDrawObjsArray loaded;
  // A shape named twice (a reference back to one already read) would be
  // deleted twice.
  std::unordered_set<CObject*> seen;
  for (DWORD_PTR i = 0; i < count; ++i) {
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CDrawObj));
    if (!object) continue;
    if (!seen.insert(object).second) throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    loaded.Add(static_cast<CDrawObj*>(object));
  }
  for (INT_PTR i = 0; i < loaded.GetSize(); ++i) Add(loaded[i]);
  // The pointers now belong to this list; emptying without deleting keeps the destructor of
  // `loaded` from deleting them.
  loaded.RemoveAll();
}

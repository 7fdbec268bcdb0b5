#pragma once
// The drawn shapes of a screen (rectangles, rounded rectangles, ellipses
// and lines) and the list a screen keeps them in, first = bottom. The list
// is part of the screen file: a count, then each shape as an archive object
// of class "CDrawObj", schema 1. Shapes copied from the template screen are
// shown but never written.
#include "platform/framework/afxwin.h"

class CScreenView;

// The shapes a drawn object can take (its stored code).
enum draw_shape : int {
  DRAW_RECTANGLE = 0,
  DRAW_ROUND_RECTANGLE = 1,
  DRAW_ELLIPSE = 2,
  DRAW_LINE = 3,
};

class CDrawObj : public CObject {
  DECLARE_SERIAL(CDrawObj)

 public:
  // For loading: everything else comes from the file.
  CDrawObj() = default;
  // A new shape over `rect` with the default look.
  explicit CDrawObj(const CRect& rect);
  ~CDrawObj() override;

  // Stored: version 1, filled, pen width, fill colour, pen colour, shape,
  // the rectangle, and the corner size of a round rectangle.
  void Serialize(CArchive& ar) override;

  // The shape with its pen and brush.
  virtual void Draw(CDC* dc);
  // Moves handle `handle` to (x, y); handle 9 of a round rectangle sizes
  // its corners.
  virtual void MoveHandleTo(int handle, int x, int y, CScreenView* view);
  // Takes `rect` unless it is the same or at most 5 x 5 pixels; the old and
  // new areas are repainted and the screen marked changed.
  virtual void MoveTo(const CRect& rect, CScreenView* view);
  // The property editor's dialog on the fill, colours and pen width: 0
  // after OK, else the editor's answer, -1 without an editor.
  virtual int EditProperties(CScreenView* view);

  // Inverts a 7 x 7 square at each handle.
  void DrawHandles(CDC* dc);
  // How many handles the shape has (a line: 2, numbered 1 and 5).
  int HandleCount() const;
  // The point of a handle (1-9); (0, 0) for any other number.
  CPoint HandlePoint(int handle) const;
  // The first handle within 5 pixels of (x, y), else 0.
  int HandleAt(int x, int y) const;
  // The cursor shown while dragging a handle.
  static HCURSOR GetHandleCursor(int handle);
  // Repaints the shape's area (grown by the pen and 5 pixels), without
  // erasing; nothing without a view.
  void Invalidate(CScreenView* view);
  // The rectangle with left <= right and top <= bottom.
  CRect Normalized() const;
  // The same look and place in a new object (not from the template).
  CDrawObj* Clone() const;

  int m_bFilled = 1;
  int m_nPenWidth = 5;
  COLORREF m_clrFill = 0xFFFFFF;
  COLORREF m_clrPen = 0;
  CSize m_corner{16, 16};
  // A copy from the template screen: never written, never moved or sized.
  BOOL m_bFromTemplate = 0;
  // May be inverted (left > right or top > bottom): that is how a line
  // keeps its direction.
  CRect m_position;
  int m_nShape = DRAW_RECTANGLE;
};

class CDrawObjsArray : public CArray<CDrawObj*, CDrawObj*> {
 public:
  CDrawObjsArray() = default;
  ~CDrawObjsArray() override;
  // Deletes every shape and empties the list.
  void DeleteAll();
  // Storing: the count of the shapes not from the template, then each of
  // them. Loading: the count (checked against the bytes left), then each
  // shape; a damaged list raises the archive's exception and adds nothing.
  void Serialize(CArchive& ar) override;
};

#pragma once
// The drawing tools of design mode: the select tool, which picks, moves and
// sizes one drawn shape, and the four shape tools, which draw a new shape
// from the press to the release. One instance of each lives with the
// library; the screen view hands the current tool its mouse events.
#include "platform/framework/afxwin.h"

class CDrawObj;
class CScreenView;

// The tool types (the view's drawing commands choose them).
enum draw_tool_type : int {
  TOOL_SELECT = 0,
  TOOL_ELLIPSE = 1,
  TOOL_LINE = 2,
  TOOL_RECTANGLE = 3,
  TOOL_ROUND_RECTANGLE = 4,
};

// The editing state the tools and the views share (one for the library).
struct draw_edit_state {
  int tool = TOOL_SELECT;
  // The selected (or last created) shape; null for none.
  CDrawObj* selected = nullptr;
  // The handle being dragged, 0 for none.
  int drag_handle = 0;
  // 0 none, 1 moving the selected shape, 2 sizing it by the drag handle.
  int drag_mode = 0;
  // The pointer at the last press or move.
  CPoint last;
};
draw_edit_state& DrawEditState();

class CDrawTool {
 public:
  explicit CDrawTool(int type);
  virtual ~CDrawTool();
  CDrawTool(const CDrawTool&) = delete;
  CDrawTool& operator=(const CDrawTool&) = delete;

  virtual void OnLButtonDblClk(CScreenView*, UINT, const CPoint&) {}
  // Captures the mouse for the view.
  virtual void OnLButtonDown(CScreenView* view, UINT flags, const CPoint& point);
  // Releases the capture.
  virtual void OnLButtonUp(CScreenView* view, UINT flags, const CPoint& point);
  // The arrow cursor.
  virtual void OnMouseMove(CScreenView* view, UINT flags, const CPoint& point);

  // The first tool of that type, or null.
  static CDrawTool* FindTool(int type);

  int m_nType;
};

class CSelectTool : public CDrawTool {
 public:
  CSelectTool() : CDrawTool(TOOL_SELECT) {}
  // A handle of the selected shape starts sizing; else the shape under the
  // point is selected (or none) and starts moving.
  void OnLButtonDown(CScreenView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CScreenView* view, UINT flags, const CPoint& point) override;
};

class CRectTool : public CDrawTool {
 public:
  explicit CRectTool(int type) : CDrawTool(type) {}
  // A new shape at the point, sized from its first corner while the button
  // is down.
  void OnLButtonDown(CScreenView* view, UINT flags, const CPoint& point) override;
  // A shape still at most 5 x 5 pixels is dropped and the press taken as a
  // select-tool press; the select tool becomes current again.
  void OnLButtonUp(CScreenView* view, UINT flags, const CPoint& point) override;
  void OnMouseMove(CScreenView* view, UINT flags, const CPoint& point) override;
};

// The current tool (the select tool when the type has none).
CDrawTool* CurrentDrawTool();

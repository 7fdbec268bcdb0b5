/*
 * Turns the mouse events of the screen view into selecting, moving, sizing and creating drawn
 * shapes. Tools enter themselves in a list on construction and are found there by type; the
 * progress of a drag is held in the one shared editing state, not in the tools. A press sets the
 * drag mode and captures the mouse, moves change the shape while the capture lasts, and the
 * release ends it. A shape tool creates the shape but leaves its sizing to the select tool.
 */
#include "ui/screens/draw_tools.h"

#include <cstdlib>
#include <vector>

#include "ui/controls/control.h"  // whole: its lists of controls are instantiated here
#include "ui/screens/draw_objects.h"
#include "ui/screens/screen_view.h"

namespace {

// A static inside a function exists as soon as the first tool registers, whatever the order of
// global constructors. It is finished before that tool is, so it is destroyed later and the tools
// can still take themselves out.
std::vector<CDrawTool*>& tool_list() {
  static std::vector<CDrawTool*> tools;
  return tools;
}

// The shape each shape tool draws.
int shape_of_tool(int type) {
  // Tool and shape codes are numbered differently, so a cast will not do: TOOL_ELLIPSE is 1 but
  // DRAW_ELLIPSE is 2.
  switch (type) {
    case TOOL_ELLIPSE: return DRAW_ELLIPSE;
    case TOOL_LINE: return DRAW_LINE;
    case TOOL_ROUND_RECTANGLE: return DRAW_ROUND_RECTANGLE;
    default: return DRAW_RECTANGLE;
  }
}

}  // namespace

draw_edit_state& DrawEditState() {
  static draw_edit_state state;
  return state;
}

CDrawTool::CDrawTool(int type) : m_nType(type) { tool_list().push_back(this); }

CDrawTool::~CDrawTool() {
  auto& tools = tool_list();
  for (auto it = tools.begin(); it != tools.end(); ++it)
    if (*it == this) {
      tools.erase(it);
      break;
    }
}

CDrawTool* CDrawTool::FindTool(int type) {
  for (CDrawTool* tool : tool_list())
    if (tool->m_nType == type) return tool;
  return nullptr;
}

void CDrawTool::OnLButtonDown(CScreenView* view, UINT, const CPoint&) {
  // The capture keeps moves and the release coming when the pointer leaves the window;
  // CSelectTool::OnMouseMove also takes it as the sign of a drag.
  if (view && view->GetSafeHwnd()) ::SetCapture(view->GetSafeHwnd());
}

void CDrawTool::OnLButtonUp(CScreenView* view, UINT, const CPoint&) {
  if (view && ::GetCapture() == view->GetSafeHwnd()) ::ReleaseCapture();
}

void CDrawTool::OnMouseMove(CScreenView*, UINT, const CPoint&) { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

void CSelectTool::OnLButtonDown(CScreenView* view, UINT flags, const CPoint& point) {
  draw_edit_state& state = DrawEditState();
  state.drag_mode = 0;
  // Handles are tested before shapes, since they reach past the edge and another shape may lie
  // over them.
  int handle = state.selected ? state.selected->HandleAt(point.x, point.y) : 0;
  if (handle != 0) {
    state.drag_handle = handle;
    state.drag_mode = 2;
  } else {
    CDrawObj* before = state.selected;
    CDrawObj* hit = view ? view->GetScreenDoc()->DrawObjectAt(point) : nullptr;
    state.selected = hit;
    if (before) before->Invalidate(view);
    if (hit) {
      hit->Invalidate(view);
      state.drag_mode = 1;
    }
  }
  state.last = point;
  // A template shape can be selected but takes no capture here, so this press starts no drag of
  // it.
  if (state.selected && !state.selected->m_bFromTemplate) CDrawTool::OnLButtonDown(view, flags, point);
}

void CSelectTool::OnMouseMove(CScreenView* view, UINT flags, const CPoint& point) {
  draw_edit_state& state = DrawEditState();
  if (view && view->GetSafeHwnd() && ::GetCapture() == view->GetSafeHwnd()) {
    const CSize delta(point.x - state.last.x, point.y - state.last.y);
    state.last = point;
    if (CDrawObj* shape = state.selected) {
      // The mode is tested first because drag_handle may still hold the number from an earlier
      // sizing.
      if (state.drag_mode == 1) {
        CRect r = shape->m_position;
        r.OffsetRect(delta);
        shape->MoveTo(r, view);
      } else if (state.drag_handle != 0) {
        shape->MoveHandleTo(state.drag_handle, point.x, point.y, view);
      }
    }
    if (state.drag_mode == 2 && state.tool == TOOL_SELECT) ::SetCursor(CDrawObj::GetHandleCursor(state.drag_handle));
    else CDrawTool::OnMouseMove(view, flags, point);
    return;
  }
  if (state.tool != TOOL_SELECT) return;
  CDrawTool::OnMouseMove(view, flags, point);
}

void CRectTool::OnLButtonDown(CScreenView* view, UINT flags, const CPoint& point) {
  if (!view) return;
  CDrawTool::OnLButtonDown(view, flags, point);
  auto* shape = new CDrawObj(CRect(point.x, point.y, point.x, point.y));
  shape->m_nShape = shape_of_tool(m_nType);
  draw_edit_state& state = DrawEditState();
  if (state.selected) state.selected->Invalidate(view);
  view->GetScreenDoc()->AddDrawObject(shape);
  state.selected = shape;
  // Handle 1 moves left and top, so the press point stays as right and bottom: a press at (100,
  // 100) dragged to (160, 140) gives left 160, top 140, right 100, bottom 100.
  state.drag_handle = 1;
  state.drag_mode = 2;
  state.last = point;
}

void CRectTool::OnLButtonUp(CScreenView* view, UINT flags, const CPoint& point) {
  draw_edit_state& state = DrawEditState();
  if (CDrawObj* shape = state.selected; shape && std::abs(shape->m_position.Width()) <= 5 &&
                                        std::abs(shape->m_position.Height()) <= 5) {
    // A click without a drag draws nothing: it picks what lies there.
    state.selected = nullptr;
    // The shape is used before it is removed. The selection is already null, so the press passed
    // on below looks for a shape and not for this one's handles.
    shape->Invalidate(view);
    if (view) view->GetScreenDoc()->RemoveDrawObject(shape);
    if (CDrawTool* select = FindTool(TOOL_SELECT)) select->OnLButtonDown(view, flags, point);
  }
  // Needed after a click too, since the press just passed on may have taken the capture again.
  if (CDrawTool* select = FindTool(TOOL_SELECT)) select->OnLButtonUp(view, flags, point);
  state.tool = TOOL_SELECT;
}

void CRectTool::OnMouseMove(CScreenView* view, UINT flags, const CPoint& point) {
  ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
  if (CDrawTool* select = FindTool(TOOL_SELECT)) select->OnMouseMove(view, flags, point);
}

CDrawTool* CurrentDrawTool() {
  CDrawTool* tool = CDrawTool::FindTool(DrawEditState().tool);
  return tool ? tool : CDrawTool::FindTool(TOOL_SELECT);
}

namespace {
// The library's tools.
CSelectTool g_selectTool;
// Construction alone makes a tool available: it registers under its type, which shape_of_tool
// later turns into the shape to draw.
CRectTool g_ellipseTool(TOOL_ELLIPSE);
CRectTool g_lineTool(TOOL_LINE);
CRectTool g_rectTool(TOOL_RECTANGLE);
CRectTool g_roundRectTool(TOOL_ROUND_RECTANGLE);
}  // namespace

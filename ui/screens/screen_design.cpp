// Design-mode editing in the screen view: the selection of controls, drawn
// shapes and embedded items, placing a new control, the mouse, the
// context menus, the cursor and the keys. The editing commands themselves
// are in screen_design_edit.cpp.
#include <cstdlib>

#include "platform/win32/input.h"
#include "platform/win32/menus.h"
#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/core/delvo_resources.h"
#include "ui/screens/draw_objects.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/insert_menu.h"
#include "ui/screens/mini_frame.h"
#include "ui/screens/rect_item.h"
#include "ui/screens/screen_design.h"
#include "ui/screens/screen_view.h"

namespace {

// Normalising first makes a positive `by` grow the rectangle even if its corners were swapped. A
// negative `by` shrinks it and may turn a small one inside out, so callers must check the result.
CRect grown(CRect r, int by) {
  r.NormalizeRect();
  r.InflateRect(by, by);
  return r;
}

}  // namespace

// Null documents and documents whose view is not a CScreenView are left out. With a null `except`
// no view is excluded.
std::vector<CScreenView*> DesignMiniViews(CScreenView* except) {
  std::vector<CScreenView*> views;
  for (CControlDocument* doc : MiniScreenDocs())
    if (auto* v = dynamic_cast<CScreenView*>(doc ? doc->m_pView : nullptr))
      if (v != except) views.push_back(v);
  return views;
}

// The tracker is made on first use and only while a design state exists, so callers must be ready
// for null.
CCtrlTracker* CScreenView::GetTracker() {
  if (!m_pTracker && GetDesignState()) m_pTracker = std::make_unique<CCtrlTracker>();
  return m_pTracker.get();
}

void CScreenView::SelectControl(CControl* control, UINT flags, BOOL track) {
  // This comes before the checks, so a selected embedded item is dropped even when the control is
  // then refused.
  DeselectItem();
  CCtrlTracker* tracker = GetTracker();
  if (!tracker || !control || control->IsTemporary()) return;
  const bool keep = (flags & (MK_SHIFT | MK_CONTROL)) != 0;
  // Shift or Ctrl adds to the selection. Without them the old selection goes, unless this control
  // is already the only one selected: a plain press on one of three selected controls leaves just
  // that one.
  if (!keep && !(tracker->GetCount() == 1 && tracker->IsSelected(control))) {
    // The old handles are invalidated before the list is cleared, because afterwards it no longer
    // tells where they were.
    tracker->InvalidateSelection(this);
    tracker->ClearSelection();
  }
  tracker->Select(control);
  if (GetSafeHwnd()) {
    // The area is grown by the handle size so that handles outside the control's edge are painted
    // too, and UpdateWindow paints them before any tracking starts.
    const CRect r = grown(control->GetControlRect(), tracker->m_nHandleSize);
    ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
    UpdateWindow();
  }
  if (!track || !GetSafeHwnd()) return;
  // The tracker follows the press being handled, seen from this view.
  const DWORD pos = ::GetMessagePos();
  // The casts to short keep the sign: screen coordinates are negative on a monitor to the left of
  // or above the primary one.
  POINT p{short(LOWORD(pos)), short(HIWORD(pos))};
  ::ScreenToClient(GetSafeHwnd(), &p);
  std::vector<CRect> before;
  for (int i = 0; i < tracker->GetCount(); ++i) before.push_back(tracker->GetAt(i)->GetControlRect());
  tracker->OnLButtonDown(this, CPoint(p.x, p.y), FALSE, nullptr);
  // A different count already means a change, and it also stops the loop below from indexing
  // `before` with a count that no longer fits. A press that moves nothing leaves the documents
  // unmarked.
  bool changed = before.size() != size_t(tracker->GetCount());
  for (int i = 0; !changed && i < tracker->GetCount(); ++i) changed = before[size_t(i)] != tracker->GetAt(i)->GetControlRect();
  if (changed)
    for (int i = 0; i < tracker->GetCount(); ++i) tracker->GetAt(i)->MarkDocumentModified();
}

// With `keep_draw_object` the selected shape survives while controls and item are dropped; the
// mouse handler uses this when the draw tool has just selected a shape.
void CScreenView::ClearSelection(BOOL keep_draw_object) {
  if (CCtrlTracker* tracker = GetTracker()) {
    tracker->InvalidateSelection(this);
    tracker->ClearSelection();
  }
  if (!keep_draw_object) {
    draw_edit_state& state = DrawEditState();
    if (CDrawObj* shape = state.selected) {
      // Cleared before the invalidation, so that the repaint finds the shape unselected.
      state.selected = nullptr;
      shape->Invalidate(this);
    }
  }
  DeselectItem();
}

CRect CScreenView::ItemMarkArea(CRect item) const {
  // The tracker is drawn 4 pixels out with its handles outside that.
  const int handles = m_doc.m_pItemTracker ? m_doc.m_pItemTracker->m_nHandleSize : 15;
  // With the fallback handle size of 15 this is 20 pixels on each side: an item at 100 to 200 gets
  // an area from 80 to 220. The last pixel is a margin.
  return grown(item, 4 + handles + 1);
}

void CScreenView::DeselectItem() {
  CRectItem* item = m_pSelectedItem;
  if (!item) return;
  // The pointer is reset before the area is invalidated, so the next paint no longer sees the item
  // as selected.
  m_pSelectedItem = nullptr;
  if (!GetSafeHwnd()) return;
  // Only the frame round the item repaints.
  const CRect outer = ItemMarkArea(item->GetRect());
  ::InvalidateRect(GetSafeHwnd(), &outer, TRUE);
  // The inside of the item, 15 pixels in from each edge, is taken out of the repaint again. An
  // item 30 pixels wide or high, or smaller, has no such inside and repaints whole.
  const CRect inner = grown(item->GetRect(), -15);
  if (inner.Width() > 0 && inner.Height() > 0) ::ValidateRect(GetSafeHwnd(), &inner);
}

// The first item in document order that contains the point is selected. A point on no item clears
// the whole selection, controls and shape included.
void CScreenView::SelectItemAt(CPoint point) {
  CRectItem* hit = nullptr;
  POSITION pos = m_doc.GetStartPosition();
  while (pos) {
    auto* item = dynamic_cast<CRectItem*>(m_doc.GetNextItem(pos));
    if (!item) continue;
    CRect r = item->GetRect();
    // The selected item also answers 10 pixels outside its edge, so a press on its handles does
    // not deselect it.
    if (item == m_pSelectedItem) r = grown(r, 10);
    if (r.PtInRect(point)) {
      hit = item;
      break;
    }
  }
  if (hit && hit == m_pSelectedItem) return;
  ClearSelection();
  if (!hit) return;
  m_pSelectedItem = hit;
  if (GetSafeHwnd()) {
    const CRect outer = ItemMarkArea(hit->GetRect());
    ::InvalidateRect(GetSafeHwnd(), &outer, TRUE);
  }
}

// Replaces the selection with the controls whose top-left corner lies in the rectangle; the rest
// of the control may stick out. PtInRect leaves out the right and bottom edges: in a band from 0
// to 100, a control starting at 90, 90 is taken and one starting at 100, 50 is not.
void CScreenView::SelectInRect(const CRect& rect) {
  ClearSelection();
  CCtrlTracker* tracker = GetTracker();
  if (!tracker) return;
  CRect band = rect;
  // A band dragged up or to the left has swapped corners, and PtInRect would find nothing in it.
  band.NormalizeRect();
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    CControl* c = list[i];
    const CRect r = c->GetControlRect();
    if (!c->IsTemporary() && band.PtInRect(r.TopLeft())) tracker->Select(c);
  }
  if (!tracker->IsEmpty()) tracker->InvalidateSelection(this);
}

// The main view also clears the selections of the mini screens, while a mini screen clears only
// its own. The pending insertion and the draw tool are reset in either case.
void CScreenView::CancelTools() {
  ClearSelection();
  if (CControlView::GetMainView() == this)
    for (CScreenView* v : DesignMiniViews(this)) v->ClearSelection();
  if (CDesignState* state = GetDesignState()) state->nPendingInsert = 0;
  DrawEditState().tool = TOOL_SELECT;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

// Answers 1 when a control was placed, else 0. The control joins the document only after its
// window exists, so a failed one can simply be deleted.
int CScreenView::InsertControl(CPoint point) {
  CDesignState* state = GetDesignState();
  if (!state) return 0;
  const UINT command = UINT(state->nPendingInsert);
  // The pending command is used up before any check, so each return below leaves insertion mode.
  state->nPendingInsert = 0;
  if (command == ID_INSERT_RETIRED) {
    ControlServices().MessageBox(u"Not currently available.", u"", MB_OK);
    return 0;
  }
  const insert_row* row = FindInsertRow(command);
  if (!IsInsertAvailable(row) || !row->make) return 0;
  CControl* control = row->make(point);
  if (!control) return 0;
  // The document and the design mode are set before the window is made, so both are in place while
  // it is being created.
  control->m_pDocument = &m_doc;
  control->SetDesignMode(IsDesignMode());
  // A control whose window cannot be made is dropped without a word.
  if (!GetSafeHwnd() || control->CreateControlWindow(this, nullptr) != TRUE || !control->GetSafeHwnd()) {
    // The window has to go before the object it belongs to is deleted.
    if (control->GetSafeHwnd()) control->DestroyWindow();
    delete control;
    m_doc.SetModifiedFlag(TRUE);
    return 0;
  }
  control->EnableControlWindow(TRUE);
  m_doc.AddControl(control);
  // Stacked as the screen will be when it is opened again.
  StackControls();
  AddToolTipFor(control);
  const int type = control->GetControlType();
  if (type == CTL_GROUPBOX || type == CTL_STATICTEXT) {
    // The background paints under it.
    const CRect r = control->GetControlRect();
    ::InvalidateRect(GetSafeHwnd(), &r, TRUE);
  }
  // What was just placed is what the designer works on next: it alone
  // carries the handles and the property editor shows it, as after a
  // click on it.
  SelectControl(control, 0, FALSE);
  SendToPropertyEditor(control, UINT(type));
  m_doc.SetModifiedFlag(TRUE);
  return 1;
}

// The press goes to the first taker in a fixed order: a pending insertion, the draw tool, a
// control that accepts presses at the point, the handles of selected controls, an embedded item,
// and last a rubber band.
void CScreenView::OnDesignLButtonDown(UINT flags, CPoint point) {
  CDesignState* state = GetDesignState();
  if (!state) return;
  if (state->nPendingInsert != 0) {
    InsertControl(point);
    return;
  }
  CurrentDrawTool()->OnLButtonDown(this, flags, point);
  if (DrawEditState().selected) {
    // TRUE keeps the shape the draw tool has just selected and drops only controls and item.
    ClearSelection(TRUE);
    return;
  }
  // A control drawn without a window of its own at the point takes the
  // press (and reports itself back).
  if (CControl* control = ControlTakingPressAt(point)) {
    control->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  CCtrlTracker* tracker = GetTracker();
  if (!tracker) return;
  // A negative hit test means that the point is on no selected control or handle.
  if (tracker->HitTest(point) < 0) {
    SelectItemAt(point);
    CRectTracker* items = m_doc.m_pItemTracker;
    bool on_item = false;
    if (items && m_pSelectedItem) {
      // The tracker holds a single rectangle for whichever item is selected, so it is set again
      // before each hit test.
      items->m_rect = m_pSelectedItem->GetRect();
      on_item = items->HitTest(point) >= 0;
    }
    if (!on_item) {
      CRectTracker band;
      // This runs until the button is released. A band that catches no control falls through and
      // counts as a click on the empty screen: the property editor shows the screen and the
      // selection is cleared.
      if (band.TrackRubberBand(this, point, TRUE)) {
        CRect r = band.m_rect;
        r.NormalizeRect();
        if (r.Width() > 0 && r.Height() > 0) {
          SelectInRect(r);
          if (!tracker->IsEmpty()) return;
        }
      }
      SetFocus();
      SendToPropertyEditor(this, CTL_SCREEN);
      ClearSelection();
    } else {
      // Taken before tracking, because the item has its new place afterwards; both the old and the
      // new area need repainting.
      const CRect old = ItemMarkArea(m_pSelectedItem->GetRect());
      if (items->Track(this, point, FALSE, nullptr)) {
        CRect r = items->m_rect;
        r.NormalizeRect();
        r.DeflateRect(4, 4);
        r.InflateRect(4, 4);
        m_pSelectedItem->SetRectAndUpdate(r);
        const CRect now = ItemMarkArea(r);
        ::InvalidateRect(GetSafeHwnd(), &old, TRUE);
        ::InvalidateRect(GetSafeHwnd(), &now, TRUE);
      }
    }
  } else {
    tracker->OnLButtonDown(this, point, FALSE, nullptr);
  }
  m_doc.SetModifiedFlag(TRUE);
}

CControl* CScreenView::ControlTakingPressAt(CPoint point) {
  // Windows answers with the view itself when no child lies at the point, which counts as no
  // control here.
  HWND child = ::ChildWindowFromPoint(GetSafeHwnd(), POINT{point.x, point.y});
  if (!child || child == GetSafeHwnd()) return nullptr;
  CRect place;
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
  // IsSelectableAt expects the point relative to the child's corner: with the child at 50, 40 a
  // press at 60, 45 becomes 10, 5.
  const CPoint local(point.x - place.left, point.y - place.top);
  CControl* control = ControlOfWindow(child);
  return control && control->IsSelectableAt(local) ? control : nullptr;
}

void CScreenView::OnDesignDoubleClick(UINT flags, CPoint point) {
  // The control the press went to opens its own sheet, not the screen's.
  if (CControl* control = ControlTakingPressAt(point)) {
    control->SendMessage(WM_LBUTTONDBLCLK, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  SelectItemAt(point);
  if (m_pSelectedItem) {
    // Ctrl asks for the open verb, otherwise the primary one runs. The result is not needed, as
    // RunRectItemVerb reports a failure itself.
    RunRectItemVerb(m_pSelectedItem, (flags & MK_CONTROL) ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, this);
    return;
  }
  SetFocus();
  OnEditProperties(FALSE);
}

BOOL CScreenView::OnDesignContextMenu(CWnd*, CPoint screen_point) {
  // From the keyboard (no point) the menu is for what is selected, at the
  // view's top-left corner.
  const bool keyboard = screen_point.x == -1 && screen_point.y == -1;
  if (keyboard) {
    POINT corner{0, 0};
    ::ClientToScreen(GetSafeHwnd(), &corner);
    screen_point = CPoint(corner.x, corner.y);
  }
  POINT client{screen_point.x, screen_point.y};
  ::ScreenToClient(GetSafeHwnd(), &client);
  if (HWND child = keyboard ? nullptr : ::ChildWindowFromPoint(GetSafeHwnd(), client); child && child != GetSafeHwnd()) {
    if (CControl* control = ControlOfWindow(child)) {
      // The control has the focus before its menu's command runs.
      control->SetFocus();
      control->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child), MAKELPARAM(screen_point.x, screen_point.y));
      return TRUE;
    }
  }
  const CPoint point(client.x, client.y);
  if (!keyboard)
    if (CDrawTool* select = CDrawTool::FindTool(TOOL_SELECT)) {
      // A press and release of the select tool, without modifier flags, updates the selected shape
      // to the one under the pointer before the menu is chosen.
      select->OnLButtonDown(this, 0, point);
      select->OnLButtonUp(this, 0, point);
    }
  CDrawObj* shape = DrawEditState().selected;
  if (!shape && !keyboard) SelectItemAt(point);
  int menu_id = 0;
  // A shape from a template does not get the shape menu; it leads to the item's menu or the
  // screen's.
  if (shape && !shape->m_bFromTemplate) menu_id = 131;
  else if (m_pSelectedItem) menu_id = 133;
  const bool screen_menu = menu_id == 0;
  if (screen_menu) {
    menu_id = 130;
    CControlView::SetMenuCommandView(this);
  }
  HMENU menu = LoadMenuW(DelvoResourceModule(), MAKEINTRESOURCEW(menu_id));
  if (!menu) return TRUE;
  CWnd* main = ControlServices().MainWindow();
  HWND owner = main ? main->GetSafeHwnd() : GetSafeHwnd();
  // TPM_RETURNCMD makes the call return the chosen id instead of posting it to the owner, and 0
  // when the menu is dismissed. The command is then sent to this view, although the main window
  // owns the menu.
  const UINT command = static_cast<UINT>(
      TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_RETURNCMD, screen_point.x, screen_point.y, 0, owner, nullptr));
  DestroyMenu(menu);
  // The view takes the focus back before the command runs, so that a window
  // the command shows (the property sheet) keeps it.
  if (screen_menu && GetSafeHwnd()) SetFocus();
  // The window is checked again, since it may have been destroyed while the menu was open.
  if (command && GetSafeHwnd()) SendMessage(WM_COMMAND, command, 0);
  return TRUE;
}

BOOL CScreenView::OnDesignKey(UINT message, UINT key, LPARAM flags) {
  if (!IsDesignMode()) return FALSE;
  CCtrlTracker* tracker = GetTracker();
  if (message == WM_KEYDOWN && (::GetKeyState(VK_CONTROL) & 0x8000)) {
    // Ctrl with a letter acts as the letter goes down, while Ctrl is held
    // for certain: a quick chord may let Ctrl go before the letter. A key
    // held down acts once.
    const bool repeat = (flags & (LPARAM(1) << 30)) != 0;
    switch (key) {
      case 'C':
        if (!repeat) CopySelection();
        return TRUE;
      case 'V':
        if (!repeat) PasteClipboard();
        return TRUE;
      case 'X':
        if (!repeat) CutSelection(FALSE);
        return TRUE;
      case 'S':
        if (repeat) return TRUE;
        // Ctrl+S in the main view saves the open mini screens as well, except views that show an
        // external link; in a mini screen it saves only that one.
        m_doc.SaveOuterDocument();
        if (CControlView::GetMainView() == this)
          for (CScreenView* v : DesignMiniViews(this))
            if (!v->m_pExternal) v->GetScreenDoc()->SaveOuterDocument();
        return TRUE;
      default: break;
    }
  }
  // A Ctrl combination not handled above also comes here, so the arrows move the selection with
  // Ctrl held too.
  if (message == WM_KEYDOWN) {
    int dx = 0, dy = 0;
    switch (key) {
      case VK_LEFT: dx = -1; break;
      case VK_UP: dy = -1; break;
      case VK_RIGHT: dx = 1; break;
      case VK_DOWN: dy = 1; break;
      default: return FALSE;
    }
    // One pixel, never snapped to the grid.
    for (int i = 0; tracker && i < tracker->GetCount(); ++i) {
      CControl* c = tracker->GetAt(i);
      CRect r = c->GetControlRect();
      r.OffsetRect(dx, dy);
      c->MoveControl(r, FALSE);
    }
    // The arrow keys count as handled even when nothing is selected.
    return TRUE;
  }
  // Escape and Delete act on release, so holding the key down does not repeat them.
  if (message != WM_KEYUP) return FALSE;
  switch (key) {
    case VK_ESCAPE: CancelTools(); return TRUE;
    case VK_DELETE:
      CutSelection(FALSE);
      DeleteSelection(TRUE);
      return TRUE;
    default: return FALSE;
  }
}

// The handles of a selected item or control decide the cursor before the insertion cross does.
// FALSE leaves the cursor to the caller.
BOOL CScreenView::OnDesignSetCursor() {
  if (m_pSelectedItem && m_doc.m_pItemTracker) {
    m_doc.m_pItemTracker->m_rect = m_pSelectedItem->GetRect();
    if (m_doc.m_pItemTracker->SetCursor(this, HTCLIENT)) return TRUE;
  }
  if (CCtrlTracker* tracker = GetTracker(); tracker && tracker->SetCursor(this, HTCLIENT)) return TRUE;
  if (CDesignState* state = GetDesignState(); state && state->nPendingInsert != 0) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
    return TRUE;
  }
  return FALSE;
}

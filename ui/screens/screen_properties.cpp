// The screen view and the property editor: the properties command finds the
// object (in design mode the selected control, else the focused control or
// the screen itself) and hands it with its type to the editor's sheet.
#include <algorithm>

#include "ui/controls/control.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/core/delvo_app.h"
#include "ui/screens/draw_tools.h"
#include "ui/screens/mini_screen_manager.h"
#include "ui/screens/screen_design.h"
#include "ui/screens/screen_view.h"

namespace {

// The control whose window is (or holds) `window` on `doc`'s screen.
CControl* control_of(CControlDocument* doc, HWND window) {
  if (!doc || !window) return nullptr;
  CControlsArray& list = doc->Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i) {
    HWND own = list[i]->GetSafeHwnd();
    if (own && (own == window || ::IsChild(own, window))) return list[i];
  }
  return nullptr;
}

// The window of the object the sheet was last given (one sheet a process):
// its window, not its address, which may be freed before it is asked about.
HWND shown_object = nullptr;

}  // namespace

CControl* CScreenView::PropertiesTarget(CScreenView** owner) {
  // The views whose selections count: the main screen's and the mini
  // screens' (a tab page's controls are selected in their page's view).
  std::vector<CScreenView*> views;
  if (auto* main = dynamic_cast<CScreenView*>(CControlView::GetMainView())) views.push_back(main);
  for (CScreenView* v : DesignMiniViews(views.empty() ? nullptr : views.front())) views.push_back(v);
  if (std::find(views.begin(), views.end(), this) == views.end()) views.push_back(this);
  const HWND focus = ::GetFocus();
  CControl* newest = nullptr;
  CScreenView* newest_view = nullptr;
  for (CScreenView* v : views) {
    CCtrlTracker* tracker = v->m_pTracker.get();
    for (int i = 0; tracker && i < tracker->GetCount(); ++i) {
      CControl* c = tracker->GetAt(i);
      const HWND own = c->GetSafeHwnd();
      if (own && focus && (own == focus || ::IsChild(own, focus))) {
        if (owner) *owner = v;
        return c;
      }
      if (!newest) {
        newest = c;
        newest_view = v;
      }
    }
  }
  if (owner) *owner = newest_view;
  return newest;
}

void CScreenView::OnEditProperties(BOOL by_selection) {
  // In design mode the current drawn shape has a dialog of its own (not a
  // template's copy, which cannot change).
  if (CDrawObj* shape = DrawEditState().selected; IsDesignMode() && shape && !shape->m_bFromTemplate) {
    shape->EditProperties(this);
    return;
  }
  // Edit > Properties edits what carries the selection handles, wherever
  // the focus was left (a control just placed, or caught by a rubber band,
  // takes no focus). A menu opened on a control or on the screen, and a
  // double click, edit what they were opened on, which has the focus.
  if (by_selection && IsDesignMode())
    if (CControl* selected = PropertiesTarget(nullptr)) {
      ShowPropertySheet(selected, UINT(selected->GetControlType()));
      return;
    }
  HWND focus = ::GetFocus();
  CWnd* object = nullptr;
  UINT kind = 0;
  auto* focused_view = dynamic_cast<CScreenView*>(CWnd::FromHandlePermanent(focus));
  if (focus == GetSafeHwnd() || focused_view) {
    object = focused_view ? focused_view : this;
    kind = 1;
  } else {
    CControl* control = control_of(&m_doc, focus);
    CScreenView* owner = control ? this : nullptr;
    for (CControlDocument* doc : MiniScreenDocs())
      if (!control && (control = control_of(doc, focus)) != nullptr) owner = dynamic_cast<CScreenView*>(doc->m_pView);
    if (control) {
      kind = UINT(control->GetControlType());
      object = control->IsTemporary() ? nullptr : control;
      // The control the sheet shows carries the handles, so that what is
      // edited is what is seen selected.
      if (owner && IsDesignMode() && !control->IsTemporary()) owner->SelectControl(control, 0, FALSE);
    }
  }
  ShowPropertySheet(object, kind);
}

void CScreenView::ShowPropertySheet(CWnd* object, UINT kind) {
  const int type = ControlServices().GetAppType();
  if (IsDesignerHost(type)) {
    DelvoShowProperties(CControlView::GetMainView(), 1, IsDesignMode() ? 0 : 1);
    SendToPropertyEditor(object, kind);
  } else if (kind == 6 || kind == 21) {
    DelvoShowProperties(CControlView::GetMainView(), 1, 1);
    SendToPropertyEditor(object, kind);
  }
}

int CScreenView::SelectControlById(int id) {
  CControl* control = m_doc.FindControl(id);
  if (!control) return 0;
  // Chosen from the sheet, not by a press on the view: no tracking, or the
  // tracker would follow a mouse that is over the sheet.
  SelectControl(control, 0, FALSE);
  ShowPropertySheet(control->IsTemporary() ? nullptr : control, UINT(control->GetControlType()));
  return 1;
}

void CScreenView::SendToPropertyEditor(CWnd* object, UINT kind) {
  if (!DelvoHasPropertyEditor()) return;
  UINT type = kind;
  DelvoSetProperties(object, &type);
  shown_object = object && type != 0 ? object->GetSafeHwnd() : nullptr;
}

void CScreenView::ForgetPropertyObject() {
  // An object still alive outside this view keeps its record: only what
  // goes with this view (itself, its controls) or is already gone is let go.
  HWND own = GetSafeHwnd();
  if (shown_object && ::IsWindow(shown_object) && own && shown_object != own && !::IsChild(own, shown_object)) return;
  UINT none = 0;
  DelvoSetProperties(this, &none);
  shown_object = nullptr;
}

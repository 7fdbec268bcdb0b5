/*
 * Holds a screen's controls and connects them with the window that shows them. The document owns
 * the controls it is given and finds them by ID, source ID or Tab position. The view creates their
 * windows and passes button clicks, colour requests and item drawing to the control whose handle
 * matches. Adding a control sets its back pointer, which GetControlDocument follows first. Two
 * shared pointers name the main view and the menu view, and a view clears those that point to it
 * when it is destroyed.
 */
#include "ui/controls/screen_doc.h"

#include <algorithm>

#include "platform/win32/controls.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control.h"

namespace {
CControlScreenView* g_mainView = nullptr;
CControlScreenView* g_menuView = nullptr;
}  // namespace

std::vector<CScreenDoc*>& MiniScreenDocs() {
  static std::vector<CScreenDoc*> docs;
  return docs;
}

CScreenDoc::~CScreenDoc() {
  // Cleared first, so that nothing running while the controls are deleted can reach a dead one
  // through the focus.
  m_focus = nullptr;
  m_controls.DeleteAll();
}

void CScreenDoc::AddControl(CControl* control) {
  control->m_pDocument = this;
  m_controls.Add(control);
}

// The control leaves the list and the focus before its window is destroyed, so messages sent
// during the destruction no longer find it here. bClosing is set ahead of DestroyWindow for the
// same stretch. A control that is not in this list is neither destroyed nor deleted.
void CScreenDoc::RemoveControl(CControl* control) {
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i) {
    if (m_controls[i] != control) continue;
    m_controls.RemoveAt(i);
    if (m_focus == control) m_focus = nullptr;
    if (control->GetSafeHwnd()) {
      control->bClosing = TRUE;
      control->DestroyWindow();
    }
    delete control;
    return;
  }
}

CControl* CScreenDoc::FindControl(int id, int type, BOOL by_source) {
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i) {
    CControl* c = m_controls[i];
    if ((by_source ? c->nSourceID : c->nControlID) != id) continue;
    if (type == 0 || c->GetControlType() == type) return c;
  }
  return nullptr;
}

CControl* CScreenDoc::FindControlOnAnyScreen(int id, int type, BOOL by_source) {
  if (CControl* c = FindControl(id, type, by_source)) return c;
  for (CScreenDoc* doc : MiniScreenDocs())
    if (doc != this)
      if (CControl* c = doc->FindControl(id, type, by_source)) return c;
  return nullptr;
}

CControl* CScreenDoc::FindControlByIdOrSource(int id) {
  if (CControl* c = FindControlOnAnyScreen(id, 0, FALSE)) return c;
  return FindControlOnAnyScreen(id, 0, TRUE);
}

std::vector<CControl*> CScreenDoc::TabOrder() {
  std::vector<CControl*> order;
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]->m_prop.nClipboardIndex >= 0) order.push_back(m_controls[i]);
  std::stable_sort(order.begin(), order.end(), [](const CControl* a, const CControl* b) {
    return a->m_prop.nClipboardIndex < b->m_prop.nClipboardIndex;
  });
  return order;
}

CControl* CScreenDoc::NextInTabOrder(CControl* from, bool backwards) {
  const std::vector<CControl*> order = TabOrder();
  if (order.empty()) return nullptr;
  const auto it = std::find(order.begin(), order.end(), from);
  // A control outside the order, such as null or one with a negative number, leads to the first
  // control, or to the last when going backwards.
  if (it == order.end()) return backwards ? order.back() : order.front();
  const size_t at = static_cast<size_t>(it - order.begin());
  if (backwards) return order[at == 0 ? order.size() - 1 : at - 1];
  return order[(at + 1) % order.size()];
}

void CScreenDoc::SetDesignState(bool exists, bool active) {
  m_designExists = exists;
  m_designActive = active;
  // Controls get the combined state, so `active` without `exists` leaves them out of design mode.
  for (INT_PTR i = 0; i < m_controls.GetSize(); ++i) m_controls[i]->SetDesignMode(DesignActive() ? TRUE : FALSE);
}

void CScreenDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    m_controls.Serialize(ar);
    return;
  }
  // Loading goes into a separate list, so an archive that fails halfway leaves the document as it
  // was and the controls read so far are deleted. Loaded controls are added to those already
  // present.
  CControlsArray loaded;
  try {
    loaded.Serialize(ar);
  } catch (...) {
    loaded.DeleteAll();
    throw;
  }
  for (INT_PTR i = 0; i < loaded.GetSize(); ++i) AddControl(loaded[i]);
  // Emptied without deleting, since the document owns these controls now.
  loaded.RemoveAll();
}

CControlScreenView::CControlScreenView() {
  m_doc.m_pView = this;
  if (!g_mainView) g_mainView = this;
}

CControlScreenView::~CControlScreenView() {
  if (g_mainView == this) g_mainView = nullptr;
  if (g_menuView == this) g_menuView = nullptr;
  // The controls go while their parent window still exists; destroying the view first would take
  // their child windows away under live control objects. The window is then destroyed here, while
  // m_doc, which WindowProc uses, is still alive.
  m_doc.Controls().DeleteAll();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CControlScreenView::CreateView(CWnd* parent, const RECT& rect, UINT id) {
  const char16_t* cls = AfxRegisterWndClass(0);
  return CreateEx(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

// Controls that already have a window are skipped, so this can be called again after more controls
// were added.
void CControlScreenView::CreateScreenControls() {
  CControlsArray& list = m_doc.Controls();
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (!list[i]->GetSafeHwnd()) list[i]->CreateControlWindow(this, nullptr);
}

LRESULT CControlScreenView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // A zero lparam marks a menu or accelerator command; notifications from a control carry its
  // window handle there.
  if (message == WM_COMMAND && lparam == 0) {
    // The control menu's commands: the screen editor carries them out on
    // the focus control.
    const UINT command = LOWORD(wparam);
    if (command == 57635 || command == 57634 || command == 57637 || command == 32828 || command == 32819) {
      m_nLastMenuCommand = command;
      // The focus control may be null. Apart from 32828, which resizes it at once, the commands
      // are only recorded here.
      m_pLastMenuControl = m_doc.GetFocusControl();
      if (command == 32828 && m_pLastMenuControl) m_pLastMenuControl->SizeToContent();
      return 0;
    }
  }
  if (message == WM_COMMAND && lparam != 0 && HIWORD(wparam) == BN_CLICKED) {
    // The button's click runs its list (the notification is reflected to
    // the button that sent it).
    CControlsArray& list = m_doc.Controls();
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      if (list[i]->GetSafeHwnd() != reinterpret_cast<HWND>(lparam)) continue;
      // A click from a control of another type is consumed without effect.
      if (auto* button = dynamic_cast<CCommandBtn*>(list[i])) button->OnClicked();
      return 0;
    }
  }
  if (message == WM_CTLCOLORBTN || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT ||
      message == WM_CTLCOLORLISTBOX) {
    // Each control answers for its own colours.
    CControlsArray& list = m_doc.Controls();
    // The handle in lparam names the child that is about to paint and wparam is its device
    // context; the brush returned fills its background. A handle not in the list falls through to
    // the default handling.
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
      if (list[i]->GetSafeHwnd() == reinterpret_cast<HWND>(lparam))
        return reinterpret_cast<LRESULT>(list[i]->OnControlColor(CDC::FromHandle(reinterpret_cast<HDC>(wparam))));
  }
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
    CControlsArray& list = m_doc.Controls();
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
      if (list[i]->GetSafeHwnd() == item->hwndItem) {
        list[i]->DrawControlItem(item);
        return TRUE;
      }
    }
  }
  return CWnd::WindowProc(message, wparam, lparam);
}

CControlScreenView* CControlScreenView::GetMainView() { return g_mainView; }
void CControlScreenView::SetMainView(CControlScreenView* view) { g_mainView = view; }
CControlScreenView* CControlScreenView::GetMenuCommandView() { return g_menuView; }
void CControlScreenView::SetMenuCommandView(CControlScreenView* view) { g_menuView = view; }

// Tries the control's own back pointer, then the view that is the window's parent, and last the
// main view. A null or unrelated window therefore gets the main screen's document, and the answer
// is null only when there is no main view either.
CScreenDoc* GetControlDocument(CWnd* window) {
  if (auto* control = dynamic_cast<CControl*>(window))
    if (control->m_pDocument) return control->m_pDocument;
  if (window && window->GetSafeHwnd())
    if (auto* view = dynamic_cast<CControlScreenView*>(window->GetParent())) return view->GetScreenDoc();
  CControlScreenView* main = CControlScreenView::GetMainView();
  return main ? main->GetScreenDoc() : nullptr;
}

/*
 * Sorts the messages that reach the parent window and hands each to the control it concerns.
 * Notifications name their sender by window handle, which ControlOfWindow turns into a control of
 * the screen document; menu commands go to the focus control instead. What finds no control falls
 * through to the base view. Two static pointers to views are shared by the whole program and
 * cleared when their view is destroyed.
 */
#include "ui/controls/control_view.h"

#include "platform/win32/controls.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control.h"
#include "ui/controls/control_document.h"

namespace {
CControlView* g_mainView = nullptr;
CControlView* g_menuView = nullptr;
}  // namespace

CControlView::CControlView() = default;

// Clears the shared pointers only if they name this view, so destroying one view does not
// unregister another.
CControlView::~CControlView() {
  if (g_mainView == this) g_mainView = nullptr;
  if (g_menuView == this) g_menuView = nullptr;
}

CControl* CControlView::ControlOfWindow(HWND window) {
  CControlDocument* doc = GetScreenDoc();
  if (!doc || !window) return nullptr;
  CControlsArray& list = doc->Controls();
  // A linear search in screen order; controls without a window cannot match, as a null handle was
  // turned away above.
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i]->GetSafeHwnd() == window) return list[i];
  return nullptr;
}

LRESULT CControlView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // A zero lparam marks a menu or accelerator command; a control's notification carries its window
  // there.
  if (message == WM_COMMAND && lparam == 0) {
    // The control menu's commands: the screen editor carries them out on
    // the focus control.
    const UINT command = LOWORD(wparam);
    if (command == 57635 || command == 57634 || command == 57637 || command == 32828 || command == 32819) {
      m_nLastMenuCommand = command;
      // Both fields are set before the call, so an override of OnMenuCommand can already read
      // them. The control is null without a document or focus control, and the command still
      // counts as handled.
      m_pLastMenuControl = GetScreenDoc() ? GetScreenDoc()->GetFocusControl() : nullptr;
      OnMenuCommand(command, m_pLastMenuControl);
      return 0;
    }
  }
  if (message == WM_COMMAND && lparam != 0 && HIWORD(wparam) == BN_CLICKED) {
    // The button's click runs its list (the notification is reflected to
    // the button that sent it).
    if (CControl* control = ControlOfWindow(reinterpret_cast<HWND>(lparam))) {
      if (auto* button = dynamic_cast<CCommandBtn*>(control)) button->OnClicked();
      // A click from another kind of control is also consumed here, without action.
      return 0;
    }
  }
  if (message == WM_CTLCOLORBTN || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT ||
      message == WM_CTLCOLORLISTBOX) {
    // Each control answers for its own colours.
    if (CControl* control = ControlOfWindow(reinterpret_cast<HWND>(lparam)))
      return reinterpret_cast<LRESULT>(control->OnControlColor(CDC::FromHandle(reinterpret_cast<HDC>(wparam))));
  }
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
    if (CControl* control = ControlOfWindow(item->hwndItem)) {
      control->DrawControlItem(item);
      return TRUE;
    }
  }
  return CScreenViewBase::WindowProc(message, wparam, lparam);
}

void CControlView::OnMenuCommand(UINT command, CControl* control) {
  if (command == 32828 && control) control->SizeToContent();
}

CControlView* CControlView::GetMainView() { return g_mainView; }
void CControlView::SetMainView(CControlView* view) { g_mainView = view; }
CControlView* CControlView::GetMenuCommandView() { return g_menuView; }
void CControlView::SetMenuCommandView(CControlView* view) { g_menuView = view; }

#pragma once
// CControlView: the screen view as the controls see it: the parent window
// of their own windows, holding their screen document. It reflects what a
// control's window tells its parent (a button's click, colour and
// owner-draw requests) back to the control, and carries the commands of
// the control menu out on the focus control. The screen view stands above
// the controls and derives from it.
#include "platform/framework/afxwin.h"
#include "ui/core/screen_view_base.h"

class CControl;
class CControlDocument;

class CControlView : public CScreenViewBase {
 public:
  CControlView();
  ~CControlView() override;

  virtual CControlDocument* GetScreenDoc() = 0;
  // The control of this screen whose window is `window`; null when none.
  CControl* ControlOfWindow(HWND window);

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The main screen view (the one the host shows), until destroyed.
  static CControlView* GetMainView();
  static void SetMainView(CControlView* view);
  // The view that receives the control menu's commands.
  static CControlView* GetMenuCommandView();
  static void SetMenuCommandView(CControlView* view);

  // Carries out a command of the control menu (cut, copy, paste, size to
  // content, properties) chosen over `control`; the plain view sizes the
  // control to its content and does nothing else.
  virtual void OnMenuCommand(UINT command, CControl* control);

  // Commands of the control menu as last carried out (cut, copy, paste,
  // size to content, properties) and the control they acted on.
  UINT m_nLastMenuCommand = 0;
  CControl* m_pLastMenuControl = nullptr;
};

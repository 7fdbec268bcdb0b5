#pragma once
// The least screen that the controls need until the screen editor exists:
// a document holding a screen's controls with the focus control, the
// design state and the Tab order, and a view window that shows them. Mini
// screens are further documents registered beside the main one.
#include <vector>

#include "platform/framework/afxwin.h"
#include "ui/controls/controls_array.h"

class CControl;
class CControlScreenView;

class CScreenDoc : public CObject {
 public:
  CScreenDoc() = default;
  ~CScreenDoc() override;

  CControlsArray& Controls() { return m_controls; }
  // Adds a control (the document owns it from then on).
  void AddControl(CControl* control);
  // Removes and deletes one control.
  void RemoveControl(CControl* control);
  // The control with `id` (by nSourceID when `by_source`) and of `type`
  // (0 any) on this screen; null when none.
  CControl* FindControl(int id, int type = 0, BOOL by_source = FALSE);
  // The same on this screen, then on the mini screens.
  CControl* FindControlOnAnyScreen(int id, int type = 0, BOOL by_source = FALSE);
  // By ID first, then by source ID, on any screen.
  CControl* FindControlByIdOrSource(int id);
  // The controls sorted by nClipboardIndex (stable: equal numbers keep the
  // screen's order); negative numbers are left out.
  std::vector<CControl*> TabOrder();
  // The next control in Tab order after `from` (backwards: before it),
  // wrapping at both ends; null when the order is empty.
  CControl* NextInTabOrder(CControl* from, bool backwards);

  CControl* GetFocusControl() const { return m_focus; }
  void SetFocusControl(CControl* control) { m_focus = control; }
  // The design state: it exists while the screen editor works on this
  // screen, and is active while the editor is in design mode.
  bool DesignStateExists() const { return m_designExists; }
  bool DesignActive() const { return m_designExists && m_designActive; }
  void SetDesignState(bool exists, bool active);
  void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
  BOOL IsModified() const { return m_modified; }
  // Serialises the control list (the controls' part of the screen file).
  void Serialize(CArchive& ar) override;

  // The view that shows this document (null for a document alone).
  CControlScreenView* m_pView = nullptr;
  // The screen's own fill colour and its default-colour flag.
  COLORREF m_clrFill = 0xFFFFFF;
  BOOL m_bDefaultFill = TRUE;

 private:
  CControlsArray m_controls;
  CControl* m_focus = nullptr;
  bool m_designExists = false;
  bool m_designActive = false;
  BOOL m_modified = FALSE;
};

// The view of a screen's controls: a child window holding its screen
// document. The host's screen view (ui/core) does not hold documents yet;
// until it does, this window is the main screen the controls work on.
class CControlScreenView : public CWnd {
 public:
  CControlScreenView();
  ~CControlScreenView() override;
  BOOL CreateView(CWnd* parent, const RECT& rect, UINT id = 0xE900);
  CScreenDoc* GetScreenDoc() { return &m_doc; }
  // Creates the windows of every control of the document.
  void CreateScreenControls();
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The main screen view (the first one created, until destroyed).
  static CControlScreenView* GetMainView();
  static void SetMainView(CControlScreenView* view);
  // The view that receives the control menu's commands.
  static CControlScreenView* GetMenuCommandView();
  static void SetMenuCommandView(CControlScreenView* view);

  // Commands of the control menu as last carried out (cut, copy, paste,
  // size to content, properties) and the control they acted on.
  UINT m_nLastMenuCommand = 0;
  CControl* m_pLastMenuControl = nullptr;

 private:
  CScreenDoc m_doc;
};

// The open mini screens' documents (the mini-screen manager's list).
std::vector<CScreenDoc*>& MiniScreenDocs();
// The screen document of a control window: its own view's document.
CScreenDoc* GetControlDocument(CWnd* window);

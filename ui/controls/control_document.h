#pragma once
// CControlDocument: the part of a screen document that the controls work
// with. The screen document itself stands above the controls (it reads and
// writes whole screen files); it derives from this base, so the controls
// reach their screen's list, focus, lookups, Tab order, fill and modified
// state without knowing it. Mini screens and tab pages are further
// documents in one list beside the main screen's.
#include <vector>

#include "platform/framework/afxwin.h"
#include "ui/controls/controls_array.h"

class CControl;
class CControlView;

class CControlDocument {
 public:
  CControlDocument() = default;
  virtual ~CControlDocument();
  CControlDocument(const CControlDocument&) = delete;
  CControlDocument& operator=(const CControlDocument&) = delete;

  CControlsArray& Controls() { return m_controls; }
  // Adds a control (the document owns it from then on) and marks the
  // screen changed.
  void AddControl(CControl* control);
  // Removes and deletes one control.
  void RemoveControl(CControl* control);
  // The first control in list order with `id` (by nSourceID when
  // `by_source`) and of `type` (0 any) on this screen; null when none.
  CControl* FindControl(int id, int type = 0, BOOL by_source = FALSE);
  // The same on this screen, then on the mini screens and tab pages.
  CControl* FindControlOnAnyScreen(int id, int type = 0, BOOL by_source = FALSE);
  // By ID first, then by source ID, on any screen.
  CControl* FindControlByIdOrSource(int id);
  // Index of the control whose window is `window`, or -1.
  int IndexOfControl(CWnd* window);
  // The controls sorted by nClipboardIndex (stable: equal numbers keep the
  // screen's order); negative numbers are left out.
  std::vector<CControl*> TabOrder();
  // The next control in Tab order after `from` (backwards: before it),
  // wrapping at both ends; null when the order is empty.
  CControl* NextInTabOrder(CControl* from, bool backwards);

  // The control list's part of the screen file. A damaged list raises the
  // archive's exception and adds no control.
  void SerializeControls(CArchive& ar);

  CControl* GetFocusControl() const { return m_focus; }
  void SetFocusControl(CControl* control) { m_focus = control; }

  // The screen's modified state.
  virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
  virtual BOOL IsModified() const = 0;
  // The screen's fill colour and whether the system's button face is used
  // in its place.
  virtual COLORREF GetScreenFillColour() const = 0;
  virtual BOOL UsesDefaultFill() const = 0;
  // The screen's string-table flag (texts through the string table).
  virtual BOOL UsesStringTable() const { return FALSE; }

  // The view that shows this document (null for a document alone).
  CControlView* m_pView = nullptr;

 protected:
  // Deletes every control (their windows destroyed first) and forgets the
  // focus.
  void DeleteAllControls();

 private:
  CControlsArray m_controls;
  CControl* m_focus = nullptr;
};

// The open mini screens' and tab pages' documents, in the order every
// broadcast visits them (the mini-screen manager keeps the list).
std::vector<CControlDocument*>& MiniScreenDocs();
// The screen document of a control window: its own, else its parent
// view's, else the main view's.
CControlDocument* GetControlDocument(CWnd* window);

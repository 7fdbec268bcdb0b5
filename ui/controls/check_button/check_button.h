#pragma once
// The check button: an owner-drawn check box that toggles a model constant
// between 0 and 1 (or the project's work-in-progress flag) and shows the
// constant's value after every change.
#include "common/value_control_records.h"
#include "ui/controls/control_text.h"

class CCheckButton : public CControlText {
  DECLARE_SERIAL(CCheckButton)

 public:
  CCheckButton();
  ~CCheckButton() override;

  // A new button placed by the screen editor at `point`: 95 x 17 and the
  // user's default look for check buttons.
  void PlaceAt(CPoint point);
  // A click: the state flips and goes to the model (or the flag).
  void Toggle();
  // The constant in use: the game constant while a game runs and it is set.
  CString ActiveParameter();

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"CheckButton"; }
  int GetControlType() override { return CTL_CHECKBUTTON; }
  int OnControlProc(int, void*) override { return 0; }
  void OnRectChanged() override {}
  int PrepareBackground() override { return 0; }
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void RegisterInGroup() override;
  void DrawControlItem(DRAWITEMSTRUCT* item) override;
  void SizeToContent() override;
  int UpdateOthers(int code) override;
  int SetControlProperty(GENERALCONTAINER* container) override;
  BOOL GetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  void WriteXml(std::ostream& out) override;
  void SerializeLegacy(CArchive& ar) override;
  void Serialize(CArchive& ar) override;
  void ResetDefaults() override;
  CString GetBoundVariable() override { return m_check.strParameter; }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_CHECKBUTTON m_check;
};

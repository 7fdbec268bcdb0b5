#pragma once
// The radio button: checked while its model variable equals its value;
// a click sets the variable to that value. Buttons sharing a variable form
// a group: after one is clicked the others read the variable at the update
// that follows and uncheck themselves. During a game a second variable
// takes the place of the first when one is given.
#include "common/display_control_records.h"
#include "ui/controls/control_text.h"

class CRadioButton : public CControlText {
  DECLARE_SERIAL(CRadioButton)

 public:
  CRadioButton();
  ~CRadioButton() override;

  // A new radio button placed by the screen editor at `point`: 90 x 17.
  void PlaceAt(CPoint point);
  // The click: checks the button, sets the variable and tells the others.
  void Select();
  // The variable read and set now: the game variable during a game (when
  // one is given), else the variable.
  CString ActiveVariable();
  BOOL IsChecked() const { return m_nChecked == 1; }

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"RadioButton"; }
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void DrawControlItem(DRAWITEMSTRUCT* item) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_RADIOBUTTON; }
  void SizeToContent() override;
  void SetDesignMode(BOOL) override {}
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  CString GetBoundVariable() override { return m_radio.strVariable; }

  int m_nChecked = 0;
  PROP_RADIOBTN m_radio;
};

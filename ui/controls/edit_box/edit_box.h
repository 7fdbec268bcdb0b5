#pragma once
// The edit box: a text field bound to one model quantity. By its kind it
// sets a constant from a typed number, shows a variable, a value some
// steps back or a stored run's value, sets the game interval or the
// special time, drives a graph or model view, or collects the screen's
// messages; string variables take the typed text instead. It can carry a
// spin button that steps its value.
#include "common/value_control_records.h"
#include "ui/controls/control_text.h"
#include "ui/controls/run_data.h"

class CSpinButton;

class CEditBox : public CControlText {
  DECLARE_SERIAL(CEditBox)

 public:
  CEditBox();
  // A box inserted on a screen at `point`: 60 x 15 and the user's default
  // look for edit boxes.
  explicit CEditBox(CPoint point);
  ~CEditBox() override;

  // Sets `name` to *value (the other controls are told) and answers the
  // setter's result.
  virtual int SetValue(const CString& name, float* value, BOOL no_balance);

  bool IsStringType() const { return m_edit.nVarType == 3 || m_edit.nVarType == 4; }
  // Kinds that only show a value: no typed text reaches the model.
  bool IsReadOnlyKind() const;
  CString ActiveParameter();
  // The value as the box shows it (separators, grouping, the scientific
  // form when the text would not fit).
  CString FormatValue(float value);
  void ShowValue();
  void ShowNotAvailable();
  // A typed text to the model: only a text the user edited since the box
  // last showed its value is taken.
  void CommitText();
  float LimitValue(float value, BOOL warn);
  void UpdateSpinButton();
  void PlaceSpinButton();
  void DeleteSpinButton();
  void OnSpinDelta(int steps);
  void AppendMessage(const CString& text);
  CSpinButton* SpinButton() { return m_pSpin; }
  bool IsEdited() const { return m_bEdited; }

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL OnVariableChanged(const CString& name) override;
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"EditBox"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_EDITBOX; }
  void SizeToContent() override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  CString GetBoundVariable() override { return m_edit.strParameter; }
  // What the box shows: its window's text while it has one.
  CString GetControlText() override;
  HBRUSH OnControlColor(CDC* dc) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  PROP_EDITBOX m_edit;

 private:
  // The window text set by the box itself (not an edit of the user's).
  void ShowText(const CString& text);
  // A value the model holds that lies outside the limits: warned about once
  // for that value, not at every refresh.
  void WarnOutsideLimits(float value);
  void StoreStringText();
  LRESULT OnChar(WPARAM ch, LPARAM lparam);

  CSpinButton* m_pSpin = nullptr;
  bool m_bEdited = false;
  // The model's value outside the limits last warned about (NA none).
  float m_fWarnedValue = CONTROL_NA;
};

// Library-wide: limits are applied and warned about until a user ticks
// "Do not show this warning again".
bool& EditBoxRangeCheck();

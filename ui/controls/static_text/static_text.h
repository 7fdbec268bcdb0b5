#pragma once
// The static text: a text control that shows its caption with the macros
// and equation terms in it expanded from current model values after every
// run or notification. Sliders and drop lists make one as their label.
#include "ui/controls/control_text.h"

class CStaticText : public CControlText {
  DECLARE_SERIAL(CStaticText)

 public:
  CStaticText();
  ~CStaticText() override;

  // A new static text placed by the screen editor at `point`: 1 x 1 (it
  // grows to its text when painted), transparent, "Text".
  void PlaceAt(CPoint point);
  // The shown text becomes `text` (repainted when it changed): 1 when it
  // changed, else 0.
  int SetShownText(const CString& text);
  const CString& GetShownText() const { return m_strShown; }
  // A slider's label sits right of `rect`, as high as it.
  void PlaceLabel(const CRect& rect);
  // 0 an ordinary text, 1 a drop list's label, 2 a slider's label.
  void SetLabelMode(int mode) { m_nLabelMode = mode; }
  int GetLabelMode() const { return m_nLabelMode; }
  // Paints the text into `dc` (the window's own context).
  void PaintText(CDC* dc);

  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"StaticText"; }
  int SetControlProperty(GENERALCONTAINER* container) override;
  BOOL GetControlProperty(GENERALCONTAINER* container) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  void WriteXml(std::ostream& out) override;
  int GetControlType() override { return CTL_STATICTEXT; }
  void SizeToContent() override;
  void SetDesignMode(BOOL design) override;
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive& ar) override;
  void RegisterInGroup() override;
  void OnRectChanged() override {}
  void ApplyStyles(BOOL quiet) override;
  int PrepareBackground() override { return 0; }
  int UpdateOthers(int code) override;
  void ResetDefaults() override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  DWORD m_dwTextAlign = 0;
  CStringArray m_tokens;
  CString m_strShown;
  int m_nLabelMode = 0;

 private:
  // The text the expansion starts from: the caption, or its string-table
  // entry when the caption is one.
  CString SourceText();
  // Width and height of the shown text in the normal font, each + 4.
  CSize MeasureShown();
  void RepaintMarks();
};

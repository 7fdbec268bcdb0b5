#pragma once
// CControlFill: a control with a fill colour for each of three looks
// (normal, with the focus, last clicked in its group) and the brush it
// paints with.
#include "ui/controls/control.h"

class CControlFill : public CControl {
  DECLARE_DYNAMIC(CControlFill)

 public:
  CControlFill();
  ~CControlFill() override;

  // The fill colour of the current look (last clicked tested first); the
  // button face when that look uses the default colour.
  virtual COLORREF GetFillColor();
  virtual BOOL SetControlFont(CFont*, BOOL) { return FALSE; }

  HBRUSH OnControlColor(CDC* dc) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  BOOL CreatePlainWindow(CWnd* parent, const char16_t* cls) override;
  void ApplyStyles(BOOL quiet) override;
  int SetControlProperty(GENERALCONTAINER* container) override;
  void WriteXml(std::ostream& out) override;
  void Serialize(CArchive& ar) override;

  // Fills with the current brush unless the control is transparent.
  void FillBackground(CDC* dc, const CRect& rect);
  // 0 normal, 1 focus, 2 last clicked: the look of the fill colour.
  int FillLook();
  bool IsLastClicked();
  bool HasFocusLook();
  void RecreateBrush();
  // The main screen's fill colour.
  static COLORREF ScreenFillColour();
  // Old records: a normal colour with a non-zero top byte flips the top
  // byte of all three and sets their default flags.
  void ConvertLegacyColours();
  // "255-0-0" or "16711680" as a colour.
  static COLORREF ParseColourArgument(const CString& text);

  PROP_FILL m_fill[3];
  CBrush m_brush;

 protected:
  void SerializeFill(CArchive& ar);
  void WriteXmlFill(std::ostream& out);
};

#pragma once
// CControlText: a filled control with a font and a text colour for each of
// the three looks, and unscaled copies of them for scaled screens.
#include "ui/controls/control_fill.h"

class CControlText : public CControlFill {
  DECLARE_DYNAMIC(CControlText)

 public:
  CControlText();
  ~CControlText() override;

  virtual void ScaleFonts(float fx, float fy);

  BOOL SetControlFont(CFont* font, BOOL redraw) override;
  HBRUSH OnControlColor(CDC* dc) override;
  void CopyProperties(CControl* target, BOOL offset, int dx, int dy) override;
  BOOL CreateControlWindow(CWnd* parent, const char16_t* cls) override;
  BOOL CreatePlainWindow(CWnd* parent, const char16_t* cls) override;
  void ApplyStyles(BOOL quiet) override;
  void ScaleControl(float fx, float fy) override;
  void WriteXml(std::ostream& out) override;
  void Serialize(CArchive& ar) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The font of the current look (focus tested first).
  BOOL RecreateFont();
  COLORREF GetTextColour();
  PROP_FONT* GetLookFont();
  void SetNormalFont(COLORREF colour, const LOGFONTW& font);
  // The caption as shown (string table, string variables, mapping).
  CString GetDisplayText(int flag);
  // The user's default look for a newly placed control of this kind
  // ("<prefix>bDefault", "clrFill", "font", "clrFont" of "Controls").
  void ApplyPlacementDefaults(const char16_t* prefix, bool fill, bool font);

  PROP_FONT m_font[3];
  PROP_FONT m_unscaled[3];
  CFont m_cfont;

 protected:
  void SerializeText(CArchive& ar);
  void WriteXmlFont(std::ostream& out);
};
